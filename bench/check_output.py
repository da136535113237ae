#!/usr/bin/env python3
"""Checks kolvanta's output for one benchmark input.

  check_output.py INPUT.csv OUTPUT.txt [--separator ;] [--full] [--width display]

Always checks the shape: one CR LF line per stored record, every line of the
same length (with --width display: of the same number of terminal columns, as
KOLVANTA_WIDTH=display lays them out). With --full it also builds the expected
aligned table from the input with a slow, independent model of the conversion
and compares the two byte for byte, printing the first difference. The model
covers what the unquoted generated files hold (no double quotes, widths in
bytes); absent values of a short record are taken as empty, and the column
count is the last record's number of values.
Exit status 0 when everything matches, 1 otherwise.
"""

import argparse
import re
import sys
import unicodedata

BLANKS = set(range(0x00, 0x21)) | {0x7F} | set(range(0x80, 0xA0))
BLANKS |= {0xA0, 0x2007, 0x200E, 0x200F, 0x2026, 0xFEFF}

INTEGER = re.compile(rb"[ \t]*([+-]?)(\$|[xX]|0[xX]|&|%)?([0-9A-Za-z]+)")
BASES = {None: 10, b"$": 16, b"x": 16, b"X": 16, b"0x": 16, b"0X": 16, b"&": 8, b"%": 2}


def trim(value):
    text = value.decode("utf-8", "surrogateescape")
    start, end = 0, len(text)
    while start < end and ord(text[start]) in BLANKS:
        start += 1
    while end > start and ord(text[end - 1]) in BLANKS:
        end -= 1
    return text[start:end].encode("utf-8", "surrogateescape")


def is_integer(value):
    if len(value) > 255:
        return False
    value = value.split(b"\0", 1)[0]
    match = INTEGER.fullmatch(value)
    if match is None:
        return False
    sign, prefix, digits = match.groups()
    try:
        number = int(digits, BASES[prefix])
    except ValueError:
        return False
    if BASES[prefix] != 10:
        return number <= 2**64 - 1
    return number <= (2**63 if sign == b"-" else 2**63 - 1)


def split_line(line, separator):
    values = []
    rest = line
    while True:
        at = rest.find(separator)
        if at < 0:
            values.append(trim(rest))
            return values
        values.append(trim(rest[:at]))
        rest = rest[at + 1 :]
        if not rest:
            return values


def read_records(data, separator):
    data = data.split(b"\x1a", 1)[0]
    lines = re.split(rb"\r\n|\r|\n", data)
    if lines and lines[-1] == b"":
        lines.pop()
    records = []
    for line in lines:
        line = trim(line)
        if line:
            records.append(split_line(line, separator))
    return records


def expected_output(data, separator):
    records = read_records(data, separator)
    if not records:
        return b"", 0
    columns = len(records[-1])
    widths = [0] * columns
    numeric = [False] * columns
    for record in records:
        for c in range(min(columns, len(record))):
            widths[c] = max(widths[c], len(record[c]))
            numeric[c] = numeric[c] or is_integer(record[c])
    lines = []
    for record in records:
        cells = []
        for c in range(columns):
            value = record[c] if c < len(record) else b""
            fill = b" " * (widths[c] - len(value))
            cells.append(fill + value if numeric[c] else value + fill)
            cells.append(b"  ")
        lines.append(b"".join(cells) + b"\r\n")
    return b"".join(lines), len(records)


# Characters of no width besides the combining marks.
ZERO_WIDTH = {0x200B, 0x2060, 0xFEFF} | set(range(0xFE00, 0xFE10))
NON_ASCII = re.compile(r"[^\x00-\x7f]")


def character_width(ch, cache={}):
    width = cache.get(ch)
    if width is None:
        if unicodedata.east_asian_width(ch) in ("W", "F"):
            width = 2
        elif unicodedata.category(ch) in ("Mn", "Me") or ord(ch) in ZERO_WIDTH:
            width = 0
        else:
            width = 1  # also a byte outside any UTF-8 character (a surrogate escape)
        cache[ch] = width
    return width


def display_width(line):
    """Terminal columns of a line: only its non-ASCII characters are looked up."""
    if line.isascii():
        return len(line)
    text = line.decode("utf-8", "surrogateescape")
    others = NON_ASCII.findall(text)
    return len(text) - len(others) + sum(map(character_width, others))


def check_shape(path, records, measure=len):
    """Reads the output a line at a time, so that a large one fits in memory."""
    problems = []
    lengths = set()
    line_count = 0
    last = b""
    with open(path, "rb") as f:
        for line in f:
            last = line
            line_count += 1
            if not line.endswith(b"\r\n"):
                if line.endswith(b"\n"):
                    problems.append("line %d ends in a bare LF" % line_count)
                break
            if b"\r" in line[:-2]:
                problems.append("line %d holds a CR" % line_count)
                break
            lengths.add(measure(line[:-2]))
    if last and not last.endswith(b"\r\n"):
        problems.append("the output does not end in CR LF")
    if records is not None and line_count != records:
        problems.append("%d output lines for %d records" % (line_count, records))
    if len(lengths) > 1:
        problems.append("line lengths differ: %s" % sorted(lengths)[:5])
    return problems, line_count, (lengths.pop() if len(lengths) == 1 else None)


def first_difference(got, want):
    at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b), min(len(got), len(want)))
    line = want.count(b"\r\n", 0, at) + 1
    start = max(0, at - 60)
    return "first difference at byte %d (line %d):\n  got  %r\n  want %r" % (
        at,
        line,
        got[start : at + 60],
        want[start : at + 60],
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("input")
    parser.add_argument("output")
    parser.add_argument("--separator", default=";")
    parser.add_argument("--records", type=int, help="records the run reported")
    parser.add_argument("--full", action="store_true")
    parser.add_argument("--width", choices=("bytes", "display"), default="bytes")
    args = parser.parse_args()
    measure = display_width if args.width == "display" else len
    problems, line_count, width = check_shape(args.output, args.records, measure)
    if args.full:
        with open(args.input, "rb") as f:
            want, _ = expected_output(f.read(), args.separator.encode())
        with open(args.output, "rb") as f:
            got = f.read()
        if got != want:
            problems.append(first_difference(got, want))
        else:
            print("byte for byte the same as the model's output")
    unit = "terminal columns" if args.width == "display" else "bytes"
    print("%d lines%s" % (line_count, ", each %d %s" % (width, unit) if width is not None else ""))
    for problem in problems:
        print("PROBLEM: " + problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
