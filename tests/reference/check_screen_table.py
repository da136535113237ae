"""Runs the built program with KOLVANTA_WIDTH=display and checks its table on
a terminal's terms, counted here with Python's own Unicode data: every line
takes the same number of terminal columns, and every column begins at the
same screen column in every line.

  check_screen_table.py LAUNCHER PROGRAM iso3166 [TABLE]
      tzdata's country table (/usr/share/zoneinfo/iso3166.tab unless TABLE
      names another), its two columns swapped so that the names, of Latin
      letters with accents, come first; cut at a tab (-S: and a tab).
      Skipped (77) where the table is missing.
  check_screen_table.py LAUNCHER PROGRAM mixed
      a table of Latin with combining marks, Greek, Cyrillic, CJK, Hangul,
      fullwidth forms and emoji, a numeric column among them: the output is
      also held byte for byte against the table laid out here.

Natively, the output must also hold no disk beyond its bytes: what was set
aside ahead of the writing is given back at the end.

LAUNCHER is a ;-separated command put in front of PROGRAM, possibly empty
(an emulator when the program is built for another system).
"""
import os
import subprocess
import sys
import tempfile
import unicodedata

ZERO_WIDTH = {0x200B, 0x2060, 0xFEFF} | set(range(0xFE00, 0xFE10))


def width(text):
    """Terminal columns: 2 for a wide or fullwidth character, 0 for a
    combining mark and the zero-width characters, 1 for any other."""
    columns = 0
    for char in text:
        if unicodedata.category(char) in ("Mn", "Me") or ord(char) in ZERO_WIDTH:
            continue
        columns += 2 if unicodedata.east_asian_width(char) in ("W", "F") else 1
    return columns


def convert(launcher, program, rows, separator, options):
    """The program's table of rows, cut at separator, as lines of text."""
    with tempfile.TemporaryDirectory(prefix="kolvanta-screen-") as scratch:
        with open(os.path.join(scratch, "input.csv"), "wb") as table:
            for row in rows:
                table.write((separator.join(row) + "\n").encode("utf-8"))
        command = [part for part in launcher.split(";") if part]
        command += [program, "input", "*"] + options
        environment = dict(os.environ, KOLVANTA_WIDTH="display")
        run = subprocess.run(command, cwd=scratch, env=environment, capture_output=True)
        if run.returncode != 0:
            sys.exit("the program ended with status %d: %r" % (run.returncode, run.stderr))
        output_path = os.path.join(scratch, "input.txt")
        with open(output_path, "rb") as output:
            data = output.read()
        # The disk set aside ahead of the writing is given back at the end:
        # the file holds no more blocks than its bytes fill (a native run;
        # an emulator may set disk aside in its own way).
        held = getattr(os.stat(output_path), "st_blocks", None)
        if not launcher and held is not None and held * 512 > (len(data) + 4095) // 4096 * 4096:
            sys.exit("the output holds %d bytes of disk for %d bytes" % (held * 512, len(data)))
    if not data.endswith(b"\r\n"):
        sys.exit("the output does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    if len(lines) != len(rows):
        sys.exit("%d lines for %d records" % (len(lines), len(rows)))
    return [line.decode("utf-8") for line in lines]


def check_columns(lines, rows, numeric):
    """Every line as wide as the first, every value at its column's place:
    its first column for a text column, its last for a numeric one."""
    failures = 0
    places = {}
    for number, (line, row) in enumerate(zip(lines, rows), 1):
        if width(line) != width(lines[0]):
            print("line %d takes %d columns, line 1 takes %d: %r"
                  % (number, width(line), width(lines[0]), line))
            failures += 1
        at = 0
        for column, value in enumerate(row):
            found = line.find(value, at)
            if found < 0:
                print("line %d lacks %r: %r" % (number, value, line))
                failures += 1
                break
            place = width(line[:found]) + (width(value) if column in numeric else 0)
            if places.setdefault(column, place) != place:
                print("line %d: column %d at screen column %d, line 1 has it at %d: %r"
                      % (number, column + 1, place, places[column], line))
                failures += 1
            at = found + len(value)
    return failures


def lay_out(rows, numeric):
    """The lines of the table as the rules lay it out."""
    widths = [max(width(row[column]) for row in rows) for column in range(len(rows[0]))]
    lines = []
    for row in rows:
        cells = []
        for column, value in enumerate(row):
            fill = " " * (widths[column] - width(value))
            cells.append((fill + value if column in numeric else value + fill) + "  ")
        lines.append("".join(cells))
    return lines


MIXED = [
    ("City", "People", "Country"),
    ("Z\u00fcrich", "421878", "Schweiz"),
    ("Zu\u0308rich", "7", "Suisse, de\u0301compose\u0301"),
    ("S\u00e3o Paulo", "-12", "Brasil"),
    ("\u6771\u4eac", "13960000", "\u65e5\u672c"),
    ("\uc11c\uc6b8", "9", "\ub300\ud55c\ubbfc\uad6d"),
    ("\u0391\u03b8\u03ae\u03bd\u03b1", "664046", "\u0395\u03bb\u03bb\u03ac\u03b4\u03b1"),
    ("\u041c\u043e\u0441\u043a\u0432\u0430", "13010112", "\u0420\u043e\u0441\u0441\u0438\u044f"),
    ("\uff26\uff55\uff4c\uff4c", "0", "fullwidth \uff01"),
    ("Smile \U0001f600", "$FF", "emoji \u2764\ufe0f"),
    ("\u0915\u094d\u0937", "42", "\u0939\u093f\u0928\u094d\u0926\u0940"),
]


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    launcher, program, kind = sys.argv[1:4]
    if kind == "iso3166":
        path = sys.argv[4] if len(sys.argv) > 4 else "/usr/share/zoneinfo/iso3166.tab"
        if not os.path.exists(path):
            print("skipped: no %s" % path)
            sys.exit(77)
        with open(path, encoding="utf-8") as table:
            pairs = [line.rstrip("\n").split("\t") for line in table if not line.startswith("#")]
        rows = [(name, code) for code, name in pairs]
        lines = convert(launcher, program, rows, "\t", ["-S:\t"])
        failures = check_columns(lines, rows, set())
        if not any(max(map(ord, name)) > 0x7F for name, _ in rows):
            sys.exit("the table holds no name beyond ASCII")
    elif kind == "mixed":
        numeric = {1}
        lines = convert(launcher, program, MIXED, ";", [])
        failures = check_columns(lines, MIXED, numeric)
        for number, (line, expected) in enumerate(zip(lines, lay_out(MIXED, numeric)), 1):
            if line != expected:
                print("line %d: %r, laid out here %r" % (number, line, expected))
                failures += 1
    else:
        sys.exit("unknown table %r" % kind)
    if failures:
        sys.exit("%d failures" % failures)
    print("%d lines, each %d terminal columns" % (len(lines), width(lines[0])))


main()
