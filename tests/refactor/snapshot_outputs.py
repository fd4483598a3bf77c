#!/usr/bin/env python3
"""Runs a tambrix binary on every listing of the project and of the shared
example cases and writes what each run did into one folder: the TAP files,
standard output, standard error and the exit status. Two snapshots of two
builds compared with `diff -r` show whether a change of the code changed a
single byte of what the program does.

    python3 tests/refactor/snapshot_outputs.py BINARY OUTDIR [LISTER [CORPUS...]]

With LISTER (a tambrix-list binary), every TAP written is listed as well.
CORPUS: fuzz corpus folders (fuzz/run.sh keeps them in build-fuzz): the
listings of convert-corpus are converted with the switches their first byte
picks, the images of list-corpus are listed.
"""

import glob
import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
EXAMPLES = os.path.join(os.path.dirname(ROOT), "shared", "examples")


def cases():
    for path in sorted(glob.glob(os.path.join(ROOT, "**", "*.bas"), recursive=True)):
        rel = os.path.relpath(path, ROOT)
        if rel.startswith("build"):
            continue
        for args in (["-q"], ["-n", "-w"], ["-c"]):
            yield rel.replace("/", "_") + "_" + "".join(args), path, "prog.bas", args + ["prog.bas"], None
    for case_file in sorted(glob.glob(os.path.join(EXAMPLES, "*", "*.json"))):
        if case_file.endswith(".expect.json"):
            continue
        case = json.load(open(case_file))
        listing = case_file[: -len(".json")] + ".bas"
        name = os.path.relpath(case_file, EXAMPLES).replace("/", "_")[: -len(".json")]
        yield name, listing, case.get("src", "prog.bas"), case["args"], case.get("stdin")


SWITCHES = [(0x01, "-q"), (0x02, "-w"), (0x04, "-c"), (0x08, "-n"), (0x20, "-sFUZZ")]


def corpus_cases(folder):
    """Convert-corpus inputs as cases: two switch bytes, then the listing."""
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        data = open(path, "rb").read()
        if len(data) < 2:
            continue
        args = [flag for bit, flag in SWITCHES if data[0] & bit]
        if data[0] & 0x10:
            args.append("-a%d" % ((data[0] >> 5) * 1400))
        yield "corpus_" + os.path.basename(path), data[2:], args + ["prog.bas", "prog.tap"]


def run_corpus(binary, lister, outdir, folders):
    for folder in folders:
        if os.path.basename(os.path.normpath(folder)).startswith("list"):
            for path in sorted(glob.glob(os.path.join(folder, "*"))):
                done = subprocess.run([os.path.abspath(lister), path], capture_output=True)
                with open(os.path.join(outdir, "listed_" + os.path.basename(path)), "wb") as f:
                    f.write(done.stdout + done.stderr + b"\nstatus %d\n" % done.returncode)
            continue
        for name, listing, args in corpus_cases(folder):
            with tempfile.TemporaryDirectory() as work:
                with open(os.path.join(work, "prog.bas"), "wb") as f:
                    f.write(listing)
                done = subprocess.run([os.path.abspath(binary)] + args, cwd=work,
                                      stdin=subprocess.DEVNULL, capture_output=True)
                record = os.path.join(outdir, name)
                with open(record + ".run", "wb") as f:
                    f.write(done.stdout + b"\n--\n" + done.stderr +
                            b"\nstatus %d\n" % done.returncode)
                tap = os.path.join(work, "prog.tap")
                if os.path.exists(tap):
                    shutil.copyfile(tap, record + ".tap")


def run(binary, lister, outdir):
    binary = os.path.abspath(binary)
    os.makedirs(outdir, exist_ok=True)
    for name, listing, src, args, stdin in cases():
        with tempfile.TemporaryDirectory() as work:
            target = os.path.join(work, src)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            if os.path.exists(listing):
                shutil.copyfile(listing, target)
            stdin_file = open(os.path.join(work, stdin), "rb") if stdin else subprocess.DEVNULL
            done = subprocess.run([binary] + args, cwd=work, stdin=stdin_file,
                                  capture_output=True)
            record = os.path.join(outdir, name)
            with open(record + ".out", "wb") as f:
                f.write(done.stdout)
            with open(record + ".err", "wb") as f:
                f.write(done.stderr + b"\nstatus %d\n" % done.returncode)
            for left in sorted(glob.glob(os.path.join(work, "**", "*.tap"), recursive=True)):
                keep = record + "." + os.path.relpath(left, work).replace("/", "_")
                shutil.copyfile(left, keep)
                if lister:
                    listed = subprocess.run([os.path.abspath(lister),
                                             os.path.relpath(left, work)],
                                            cwd=work, capture_output=True)
                    with open(keep + ".list", "wb") as f:
                        f.write(listed.stdout + listed.stderr +
                                b"\nstatus %d\n" % listed.returncode)


if __name__ == "__main__":
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    lister = sys.argv[3] if len(sys.argv) > 3 else None
    run(sys.argv[1], lister, sys.argv[2])
    if len(sys.argv) > 4:
        run_corpus(sys.argv[1], lister, sys.argv[2], sys.argv[4:])
