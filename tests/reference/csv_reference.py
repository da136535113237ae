#!/usr/bin/env python3
"""Holds quoted values kept whole (KOLVANTA_QUOTES=csv) against Python's csv module.

  csv_reference.py LAUNCHER KOLVANTA [OUI_CSV]

On well-formed RFC 4180 input (quoted fields that open right after a
separator or a line start, values without blanks at their edges, no
separator at a line's end) the records and values are exactly those that
csv.reader reads (newline='', the default dialect with the separator as
delimiter). The inputs are made here with fixed seeds: several separators,
doubled quotes, CR LF, CR and LF inside quoted values, empty values, blank
lines, a first record left out; a few are large, with values longer than
the program's window, so that chunk and window edges fall inside quoted
values. Each is converted by KOLVANTA (run through LAUNCHER unless that is
empty) on one thread and on four, and the table and the result line must be
the ones the records give by the layout rules: a line break inside a value
written as one blank (CR LF once), every column as wide as its widest value
in bytes, a column of whole numbers aligned right, two blanks after every
cell, CR LF after every line. Text values always hold a letter and numbers
are plain digits, so that which columns are numeric is plain.

With OUI_CSV (a path to the IEEE's oui.csv), that file is converted too: as
many records as csv.reader reads, every line of the same length, and every
value that holds a comma or a line break (so was quoted) found whole in its
line. Status 0 when all holds, 1 on a difference, 77 when OUI_CSV was given
and is missing and nothing else ran.
"""

import csv
import os
import random
import re
import subprocess
import sys
import tempfile

# A build whose program runs slowly (under the sanitizers, or through an
# emulator) takes fewer of them: KOLVANTA_REFERENCE_SEEDS says how many.
SEED_COUNT = int(os.environ.get("KOLVANTA_REFERENCE_SEEDS", "160"))
SEEDS = range(1, 1 + SEED_COUNT)
LARGE_SEEDS = range(1001, 1004) if SEED_COUNT >= 160 else range(0)
SEPARATORS = [",", ";", "\t", "|"]
LETTERS = "abcdefghijklmnopqrstuvwyzABCDEFGHIJKLMNOPQRSTUVWYZ"
LINE_BREAK = re.compile(r"\r\n|\r|\n")
# A value longer than the program's window (256 KiB and 64 KiB more).
HUGE = 400_000


def text_value(rng, separator, huge=False):
    """A text value with a letter in it, and the specials that make it quoted."""
    size = HUGE if huge else rng.choice([1, 2, 3, 5, 8, 13, 40])
    specials = [separator, '"', "\r\n", "\r", "\n", " ", "\t" if separator != "\t" else " "]
    pieces = [rng.choice(LETTERS)]
    pieces += [rng.choice(specials) if rng.random() < 0.2 else rng.choice(LETTERS + "0123456789")
               for _ in range(size - 1)]
    rng.shuffle(pieces)
    return "".join(pieces)


def field(rng, column, separator, huge=False):
    """The value and how it is written."""
    if not huge and column % 2 == 1 and rng.random() < 0.8:
        value = "".join(rng.choice("0123456789") for _ in range(rng.randint(1, 12)))
    elif not huge and rng.random() < 0.1:
        value = ""
    else:
        value = text_value(rng, separator, huge)
    plain = (
        value
        and not any(c in value for c in (separator, '"', "\r", "\n"))
        and value == value.strip(" \t")
    )
    if (plain or value == "") and rng.random() < 0.6:
        return value, value
    return value, '"' + value.replace('"', '""') + '"'


def make_input(seed, large=False):
    rng = random.Random(seed)
    separator = SEPARATORS[seed % len(SEPARATORS)]
    records = rng.randint(1, 30) if not large else 4000
    huge_at = {rng.randrange(records) for _ in range(3)} if large else set()
    out = []
    for record in range(records):
        if rng.random() < 0.05:
            out.append(rng.choice(["\n", "\r\n"]))
        count = rng.randint(1, 6)
        written = []
        for column in range(count):
            value, text = field(rng, column, separator, record in huge_at and column == 0)
            # No separator at a line's end: the last value is never an
            # empty one left unquoted.
            if column == count - 1 and text == "":
                text = '""'
            written.append(text)
        out.append(separator.join(written))
        if record + 1 < records or rng.random() < 0.7:
            out.append(rng.choice(["\n", "\r\n"]))
    return separator, "".join(out), rng.random() < 0.2


def expected_table(rows):
    rows = [[LINE_BREAK.sub(" ", value) for value in row] for row in rows]
    columns = max((len(row) for row in rows), default=0)
    widths = [0] * columns
    numeric = [False] * columns
    for row in rows:
        for column, value in enumerate(row):
            widths[column] = max(widths[column], len(value.encode()))
            numeric[column] = numeric[column] or (value != "" and value.isdigit())
    lines = []
    for row in rows:
        cells = []
        for column in range(columns):
            value = row[column] if column < len(row) else ""
            fill = " " * (widths[column] - len(value.encode()))
            cells.append((fill + value if numeric[column] else value + fill) + "  ")
        lines.append("".join(cells) + "\r\n")
    return "".join(lines).encode()


def read_records(path, separator):
    with open(path, newline="", encoding="utf-8") as handle:
        return [row for row in csv.reader(handle, delimiter=separator) if row]


def convert(launcher, program, folder, separator, skip, threads):
    arguments = launcher + [program, "in", "out", "-S:" + separator] + (["-N"] if skip else [])
    environment = dict(os.environ, KOLVANTA_QUOTES="csv", KOLVANTA_THREADS=str(threads))
    environment.pop("KOLVANTA_PROGRESS", None)
    done = subprocess.run(arguments, cwd=folder, env=environment, capture_output=True)
    with open(os.path.join(folder, "out.txt"), "rb") as handle:
        return done, handle.read()


def check_input(launcher, program, seed, large):
    separator, text, skip = make_input(seed, large)
    with tempfile.TemporaryDirectory(prefix="kolvanta-csv-") as folder:
        path = os.path.join(folder, "in.csv")
        with open(path, "w", newline="", encoding="utf-8") as handle:
            handle.write(text)
        rows = read_records(path, separator)
        table = expected_table(rows[1:] if skip else rows)
        result = f"Successful conversion of {len(rows)} records to text lines.\r\n".encode()
        failures = []
        for threads in (1, 4):
            done, output = convert(launcher, program, folder, separator, skip, threads)
            where = f"seed {seed}, separator {separator!r}, -N {skip}, {threads} threads"
            if done.returncode != 0 or done.stderr:
                failures.append(f"{where}: status {done.returncode}, {done.stderr[:200]!r}")
            elif output != table:
                at = next((i for i in range(min(len(output), len(table))) if output[i] != table[i]),
                          min(len(output), len(table)))
                failures.append(f"{where}: table differs at byte {at}: "
                                f"{output[at:at + 60]!r} against {table[at:at + 60]!r}")
            elif not done.stdout.endswith(result) and rows:
                failures.append(f"{where}: {done.stdout[-80:]!r}")
        return failures


def check_oui(launcher, program, oui):
    with tempfile.TemporaryDirectory(prefix="kolvanta-oui-") as folder:
        with open(oui, "rb") as source, open(os.path.join(folder, "in.csv"), "wb") as copy:
            copy.write(source.read())
        rows = read_records(os.path.join(folder, "in.csv"), ",")
        failures = []
        for threads in (1, 4):
            done, output = convert(launcher, program, folder, ",", False, threads)
            lines = output.split(b"\r\n")[:-1]
            where = f"oui.csv, {threads} threads"
            if done.returncode != 0 or done.stderr:
                failures.append(f"{where}: status {done.returncode}, {done.stderr[:200]!r}")
            if len(lines) != len(rows):
                failures.append(f"{where}: {len(lines)} lines, csv reads {len(rows)} records")
                continue
            if len({len(line) for line in lines}) != 1:
                failures.append(f"{where}: lines of {len({len(line) for line in lines})} lengths")
            cut = [(number, value) for number, (row, line) in enumerate(zip(rows, lines))
                   for value in row if ("," in value or LINE_BREAK.search(value))
                   and LINE_BREAK.sub(" ", value).strip().encode() not in line]
            if cut:
                failures.append(f"{where}: {len(cut)} quoted values cut, first {cut[0]!r}")
        print(f"oui.csv: {len(rows)} records, {len(failures)} failures")
        return failures


def main():
    if len(sys.argv) not in (3, 4):
        print(__doc__, file=sys.stderr)
        return 2
    csv.field_size_limit(2**31 - 1)
    launcher = [sys.argv[1]] if sys.argv[1] else []
    program = os.path.abspath(sys.argv[2])
    failures = []
    if len(sys.argv) == 4:
        if not os.path.exists(sys.argv[3]):
            print(f"skipped: no {sys.argv[3]}")
            return 77
        failures += check_oui(launcher, program, sys.argv[3])
    else:
        for seed in SEEDS:
            failures += check_input(launcher, program, seed, False)
        for seed in LARGE_SEEDS:
            failures += check_input(launcher, program, seed, True)
        print(f"{len(SEEDS) + len(LARGE_SEEDS)} inputs at 1 and 4 threads, {len(failures)} failures")
    for failure in failures[:20]:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
