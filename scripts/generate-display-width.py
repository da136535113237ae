#!/usr/bin/env python3
"""Writes src/output/DisplayWidthTable.h, the character classes of the display width.

  generate-display-width.py [--unicode-dir DIR] [--output FILE | --check FILE]

Reads EastAsianWidth.txt and UnicodeData.txt from DIR (/usr/share/unicode,
Debian's unicode-data package) and writes two sorted lists of merged,
disjoint code point ranges:

  zero width: General Category Mn or Me, and U+200B, U+2060, U+FE00..U+FE0F,
              U+FEFF;
  wide:       East Asian Width W or F, less the zero-width ones (a combining
              mark such as U+3099 sits on the character before it even where
              EastAsianWidth.txt calls it wide).

EastAsianWidth.txt counts as written: its "@missing" defaults first, then
every listed range, reserved ones included (3400..4DBF, 20000..2FFFD,
30000..3FFFD and the like stay wide though unassigned). The Unicode version
comes from the header of EastAsianWidth.txt; UnicodeData.txt has none, so the
ReadMe.txt beside it must name the same version.

The output is the same bytes for the same data files. Its data lines lie
between clang-format off and on, in a fixed layout of their own; the rest is
written as clang-format would, so the file is format-clean as written.
--check FILE compares instead of writing: status 0 when FILE is what this
script writes, 1 when not, 77 when the data files are missing or of another
version than FILE.
"""

import argparse
import os
import re
import sys

ZERO_WIDTH_CATEGORIES = ("Mn", "Me")
ZERO_WIDTH_EXTRA = ((0x200B, 0x200B), (0x2060, 0x2060), (0xFE00, 0xFE0F), (0xFEFF, 0xFEFF))
# Short and long value names: "@missing" lines may use either.
WIDE_CLASSES = ("W", "F", "Wide", "Fullwidth")
CODE_POINTS = 0x110000
PAIRS_PER_LINE = 4
SKIP = 77

REPOSITORY = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_OUTPUT = os.path.join(REPOSITORY, "src", "output", "DisplayWidthTable.h")


class DataError(Exception):
    """The data files are missing or do not agree."""


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read().splitlines()
    except OSError as error:
        raise DataError(f"cannot read {path}: {error.strerror}") from error


def parse_range(text):
    first, _, last = text.strip().partition("..")
    return int(first, 16), int(last or first, 16)


def east_asian_version(lines):
    for line in lines[:5]:
        found = re.fullmatch(r"#\s*EastAsianWidth-(\d+\.\d+\.\d+)\.txt\s*", line)
        if found:
            return found.group(1)
    raise DataError("EastAsianWidth.txt names no version in its first line")


def readme_version(path):
    for line in read_lines(path):
        found = re.search(r"for Version (\d+\.\d+\.\d+) of the Unicode Standard", line)
        if found:
            return found.group(1)
    raise DataError(f"{path} names no version of the Unicode Standard")


def east_asian_ranges(lines):
    """(first, last, class) in file order: the @missing defaults, then the listed ranges."""
    defaults, listed = [], []
    for line in lines:
        missing = re.fullmatch(r"#\s*@missing:\s*([0-9A-Fa-f.]+)\s*;\s*(\w+)\s*", line)
        if missing:
            defaults.append((*parse_range(missing.group(1)), missing.group(2)))
            continue
        data = line.split("#", 1)[0].strip()
        if data:
            code_points, value = data.split(";")
            listed.append((*parse_range(code_points), value.strip()))
    return defaults + listed



def wide_flags(lines):
    """One byte a code point, 1 for W and F; a later entry overrides an earlier one."""
    flags = bytearray(CODE_POINTS)
    for first, last, value in east_asian_ranges(lines):
        flags[first : last + 1] = bytes([value in WIDE_CLASSES]) * (last + 1 - first)
    return flags


def zero_width_flags(lines):
    """One byte a code point, 1 for Mn, Me and the extra zero-width characters."""
    flags = bytearray(CODE_POINTS)
    first = None
    for line in lines:
        fields = line.split(";")
        code_point, name, category = int(fields[0], 16), fields[1], fields[2]
        if name.endswith(", First>"):
            first = code_point
            continue
        start = first if name.endswith(", Last>") else code_point
        first = None
        if category in ZERO_WIDTH_CATEGORIES:
            flags[start : code_point + 1] = b"\x01" * (code_point + 1 - start)
    for start, last in ZERO_WIDTH_EXTRA:
        flags[start : last + 1] = b"\x01" * (last + 1 - start)
    return flags


def flag_ranges(flags):
    """The runs of set flags as (first, last), in order."""
    return [(found.start(), found.end() - 1) for found in re.finditer(rb"\x01+", bytes(flags))]


def format_array(name, comment, ranges):
    lines = [
        f"// {comment}",
        f"inline constexpr TCodePointRange {name}[] = {{",
        "    // clang-format off",
    ]
    for start in range(0, len(ranges), PAIRS_PER_LINE):
        pairs = ranges[start : start + PAIRS_PER_LINE]
        lines.append("    " + " ".join(f"{{0x{a:05X}, 0x{b:05X}}}," for a, b in pairs))
    lines += ["    // clang-format on", "};"]
    return lines


def make_header(version, wide, zero):
    lines = [
        f"// Generated from Unicode {version} (EastAsianWidth.txt, UnicodeData.txt) by",
        "// scripts/generate-display-width.py: do not edit by hand, run the script.",
        "// The code points that do not count 1 in a display width: sorted, merged,",
        "// disjoint ranges, each from its first to its last code point.",
        "#pragma once",
        "#include <cstdint>",
        "#include <string_view>",
        "",
        "namespace kolvanta {",
        "struct TCodePointRange {",
        "    std::uint32_t First;",
        "    std::uint32_t Last;",
        "};",
        "",
        "// The version of the Unicode Character Database the ranges come from.",
        f'inline constexpr std::string_view DisplayWidthUnicodeVersion = "{version}";',
        "",
    ]
    lines += format_array(
        "ZeroWidthRanges",
        "Combining marks (Mn, Me) and U+200B, U+2060, U+FE00..U+FE0F, U+FEFF: 0.",
        zero,
    )
    lines.append("")
    lines += format_array(
        "WideRanges", "East Asian Width W or F, reserved code points included: 2.", wide
    )
    lines += ["} // namespace kolvanta", ""]
    return "\n".join(lines)


def generate(unicode_dir):
    """The header's text and its Unicode version."""
    east_asian = read_lines(os.path.join(unicode_dir, "EastAsianWidth.txt"))
    version = east_asian_version(east_asian)
    data_version = readme_version(os.path.join(unicode_dir, "ReadMe.txt"))
    if data_version != version:
        raise DataError(f"EastAsianWidth.txt is {version}, ReadMe.txt says {data_version}")
    zero = zero_width_flags(read_lines(os.path.join(unicode_dir, "UnicodeData.txt")))
    wide = wide_flags(east_asian)
    # A zero-width character counts 0 whatever its East Asian Width.
    wide_only = bytes(w & ~z & 1 for w, z in zip(wide, zero))
    return make_header(version, flag_ranges(wide_only), flag_ranges(zero)), version


def check(path, unicode_dir):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            current = f.read()
    except OSError as error:
        print(f"cannot read {path}: {error.strerror}")
        return 1
    try:
        text, version = generate(unicode_dir)
    except DataError as error:
        print(f"skipped: {error}")
        return SKIP
    made_from = re.search(r'DisplayWidthUnicodeVersion = "([^"]*)"', current)
    if made_from and made_from.group(1) != version:
        print(f"skipped: {path} comes from Unicode {made_from.group(1)}, this system has {version}")
        return SKIP
    if text != current:
        print(f"{path} is not what scripts/generate-display-width.py writes: run the script")
        return 1
    print(f"{path} is what the script writes from Unicode {version}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--unicode-dir", default="/usr/share/unicode")
    target = parser.add_mutually_exclusive_group()
    target.add_argument("--output", default=DEFAULT_OUTPUT)
    target.add_argument("--check", metavar="FILE")
    arguments = parser.parse_args()
    if arguments.check:
        return check(arguments.check, arguments.unicode_dir)
    try:
        text, _ = generate(arguments.unicode_dir)
    except DataError as error:
        print(f"generate-display-width.py: {error}", file=sys.stderr)
        return 1
    with open(arguments.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
