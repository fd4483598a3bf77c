#!/usr/bin/env python3
"""Runs a tambrix binary on every listing of the project and of the shared
example cases and writes what each run did into one folder: the TAP files,
standard output, standard error and the exit status. Two snapshots of two
builds compared with `diff -r` show whether a change of the code changed a
single byte of what the program does.

    python3 tests/refactor/snapshot_outputs.py BINARY OUTDIR [LISTER]

With LISTER (a tambrix-list binary), every TAP written is listed as well.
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
    for spec in sorted(glob.glob(os.path.join(EXAMPLES, "*", "*.json"))):
        if spec.endswith(".expect.json"):
            continue
        case = json.load(open(spec))
        listing = spec[: -len(".json")] + ".bas"
        name = os.path.relpath(spec, EXAMPLES).replace("/", "_")[: -len(".json")]
        yield name, listing, case.get("src", "prog.bas"), case["args"], case.get("stdin")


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
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    run(sys.argv[1], sys.argv[3] if len(sys.argv) == 4 else None, sys.argv[2])
