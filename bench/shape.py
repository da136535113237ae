#!/usr/bin/env python3
"""Prints what the memory bound of a benchmark input depends on.

  shape.py INPUT [--separator ;]

One line: the number of values of the widest line and the length in bytes of
the longest line, which stands in for the longest value: both are taken
before any trimming and the line holds its values, so they are at or above
what the program sees, never below (for the generated files a few KB at
most). Reads the file in blocks cut at line ends.
"""

import argparse
import itertools

BLOCK = 64 << 20


def measure(path, separator):
    columns = longest = 0
    rest = b""
    with open(path, "rb") as f:
        while True:
            block = f.read(BLOCK)
            if not block:
                block, rest = rest, b""
            else:
                block = rest + block
                end = block.rfind(b"\n") + 1
                if end == 0:
                    rest = block
                    continue
                block, rest = block[:end], block[end:]
            if not block:
                break
            lines = block.split(b"\n")
            columns = max(columns, max(map(bytes.count, lines, itertools.repeat(separator))) + 1)
            longest = max(longest, max(map(len, lines)))
    return columns, longest


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input")
    parser.add_argument("--separator", default=";")
    args = parser.parse_args()
    columns, longest = measure(args.input, args.separator.encode())
    print("%d %d" % (columns, longest))


if __name__ == "__main__":
    main()
