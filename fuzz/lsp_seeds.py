#!/usr/bin/env python3
"""Seeds for the language server's fuzz target: framed message streams
(first byte even) and edit sequences (first byte odd)."""
import json
import sys


def frame(message):
    body = json.dumps(message).encode()
    return b"Content-Length: %d\r\n\r\n" % len(body) + body


def main(folder):
    uri = "file:///f.bas"
    start = [
        {"jsonrpc": "2.0", "id": 0, "method": "initialize", "params": {"capabilities": {}}},
        {"jsonrpc": "2.0", "method": "initialized", "params": {}},
    ]
    listings = ["10 PRINT 1\n20 GO TO 10\n", "@a: PRINT 1\n  GO TO @a\n", "10 GOTO 20\r\n20 PRIN\r"]
    seeds = []
    for i, text in enumerate(listings):
        messages = start + [
            {"jsonrpc": "2.0", "method": "textDocument/didOpen",
             "params": {"textDocument": {"uri": uri, "version": 1, "text": text}}},
            {"jsonrpc": "2.0", "method": "textDocument/didChange",
             "params": {"textDocument": {"uri": uri, "version": 2},
                        "contentChanges": [{"range": {"start": {"line": 0, "character": 3},
                                                      "end": {"line": 0, "character": 5}},
                                            "text": "GO"}]}},
            {"jsonrpc": "2.0", "id": 1, "method": "textDocument/hover",
             "params": {"textDocument": {"uri": uri}, "position": {"line": 1, "character": 7}}},
            {"jsonrpc": "2.0", "id": 2, "method": "textDocument/codeAction",
             "params": {"textDocument": {"uri": uri},
                        "range": {"start": {"line": 0, "character": 0}, "end": {"line": 3, "character": 0}},
                        "context": {"diagnostics": []}}},
            {"jsonrpc": "2.0", "id": 3, "method": "shutdown"},
            {"jsonrpc": "2.0", "method": "exit"},
        ]
        seeds.append(b"\x00" + b"".join(frame(m) for m in messages))
    seeds.append(b"\x00Content-Length: 5\r\n\r\n{]}\x00\x00Content-Length: x\r\n\r\n")
    seeds.append(bytes([1, 0, 3, 0, 5, 1, 4, 0, 0, 2, 1, 0x81, 1, 2, 0, 3, 4, 4, 1, 2, 1, 1]))
    seeds.append(bytes([1, 2, 5, 8, 9, 1, 6, 2, 0x84, 0, 1, 0, 2, 3, 17, 4, 1, 1, 0, 0, 6]))
    for n, seed in enumerate(seeds):
        with open(f"{folder}/seed-{n}", "wb") as out:
            out.write(seed)


if __name__ == "__main__":
    main(sys.argv[1])
