#!/usr/bin/env python3
"""Compares the display width of every code point with the Unicode data.

  display_width_reference.py UNICODE_DIR LAUNCHER PRINTER

PRINTER (run through LAUNCHER unless that is empty) prints the Unicode
version of its table and one digit a code point from 0 to U+10FFFF, each
encoded alone in UTF-8. The expected widths follow the rule from the data
itself, read here on its own terms rather than through the generator:

  0  General Category Mn or Me, U+200B, U+2060, U+FE00..U+FE0F, U+FEFF
  2  East Asian Width W or F (as EastAsianWidth.txt lists it, reserved
     code points included)
  1  every other code point
  3  a surrogate: its three UTF-8 bytes are no character, 1 each

Two comparisons, each where its data has the table's version: with
EastAsianWidth.txt and UnicodeData.txt in UNICODE_DIR over every code point,
and with Python's unicodedata over the assigned ones (for an unassigned code
point it gives no true East Asian Width). Status 0 when all that ran agree,
1 on a difference, 77 when neither could run.
"""

import os
import re
import subprocess
import sys
import unicodedata

SKIP = 77
CODE_POINTS = 0x110000
SURROGATES = range(0xD800, 0xE000)
ZERO_WIDTH = {0x200B, 0x2060, 0xFEFF, *range(0xFE00, 0xFE10)}
SHOWN = 20


def rule_width(code_point, east_asian_width, category):
    if code_point in SURROGATES:
        return 3
    if category in ("Mn", "Me") or code_point in ZERO_WIDTH:
        return 0
    return 2 if east_asian_width in ("W", "F", "Wide", "Fullwidth") else 1


def code_points_of(field):
    first, _, last = field.strip().partition("..")
    return range(int(first, 16), int(last or first, 16) + 1)


def read_east_asian_width(path):
    """The file's version and the class of every code point."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    version = re.match(r"# EastAsianWidth-(\d+\.\d+\.\d+)\.txt", lines[0]).group(1)
    classes = ["N"] * CODE_POINTS
    # "@missing" lines give the defaults; the listed ranges come after them.
    defaults = [line.split(":", 1)[1] for line in lines if line.startswith("# @missing:")]
    listed = [line.split("#", 1)[0] for line in lines if not line.startswith("#")]
    for entry in defaults + listed:
        if entry.strip():
            field, value = entry.split(";")
            for code_point in code_points_of(field):
                classes[code_point] = value.strip()
    return version, classes


def read_categories(path):
    categories = ["Cn"] * CODE_POINTS
    range_start = None
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split(";")
            code_point = int(fields[0], 16)
            if fields[1].endswith("First>"):
                range_start = code_point
                continue
            start = range_start if fields[1].endswith("Last>") else code_point
            range_start = None
            for each in range(start, code_point + 1):
                categories[each] = fields[2]
    return categories


def run_printer(launcher, printer):
    command = ([launcher] if launcher else []) + [printer]
    result = subprocess.run(command, capture_output=True, check=True)
    version, widths = result.stdout.decode("ascii").split()
    if len(widths) != CODE_POINTS:
        sys.exit(f"the printer gave {len(widths)} widths, not {CODE_POINTS}")
    return version, widths


def count_differences(name, expected, actual, code_points):
    differences = [c for c in code_points if expected[c] != actual[c]]
    for code_point in differences[:SHOWN]:
        print(
            f"{name}: U+{code_point:04X} counts {actual[code_point]}, "
            f"the rule says {expected[code_point]}"
        )
    print(f"{name}: {len(differences)} of {len(code_points)} code points differ")
    return len(differences)


def compare_with_files(unicode_dir, version, widths):
    east_asian_path = os.path.join(unicode_dir, "EastAsianWidth.txt")
    data_path = os.path.join(unicode_dir, "UnicodeData.txt")
    if not (os.path.exists(east_asian_path) and os.path.exists(data_path)):
        print(f"skipped the data files: none in {unicode_dir}")
        return None
    file_version, classes = read_east_asian_width(east_asian_path)
    if file_version != version:
        print(f"skipped the data files: {unicode_dir} is {file_version}, the table {version}")
        return None
    categories = read_categories(data_path)
    expected = "".join(str(rule_width(c, classes[c], categories[c])) for c in range(CODE_POINTS))
    return count_differences(f"Unicode {version} files", expected, widths, range(CODE_POINTS))


def compare_with_unicodedata(version, widths):
    if unicodedata.unidata_version != version:
        print(f"skipped unicodedata: it is {unicodedata.unidata_version}, the table {version}")
        return None
    expected = []
    assigned = []
    for code_point in range(CODE_POINTS):
        character = chr(code_point)
        category = unicodedata.category(character)
        if category != "Cn":
            assigned.append(code_point)
        width = rule_width(code_point, unicodedata.east_asian_width(character), category)
        expected.append(str(width))
    return count_differences(f"unicodedata {version}", expected, widths, assigned)


def main():
    unicode_dir, launcher, printer = sys.argv[1:4]
    version, widths = run_printer(launcher, printer)
    results = [compare_with_files(unicode_dir, version, widths)]
    results.append(compare_with_unicodedata(version, widths))
    ran = [result for result in results if result is not None]
    if not ran:
        return SKIP
    return 1 if any(ran) else 0


if __name__ == "__main__":
    sys.exit(main())
