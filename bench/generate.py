#!/usr/bin/env python3
"""Writes a seeded, realistic semicolon-separated file for the benchmarks.

Shapes:
  ten     (default) ten columns, a header line and about 76 bytes a line:
          id; first name; last name; city (about a quarter multi-byte UTF-8,
          3 % empty); a small integer (some negative); an integer anywhere in
          the signed 64-bit range (a fifth negative, the two limits included);
          a price such as 8904.19; an ISO date; a status (23 % empty); a note
          (35 % empty).
  wide    400 columns of integers, words, prices, dates and empty values,
          about 3 KB a line.
  narrow  two columns, a key and a short word or number, about 15 bytes a line.
  quoted  the ten columns, where one value in nine of the nine drawn columns (a
          tenth of all values, the id never) is in double quotes and holds the
          separator; a fifth of those also hold a doubled quote.
  utf8    ten columns of non-ASCII text: Latin with diacritics, Cyrillic, CJK
          (wide), decomposed letters with combining marks, and six columns
          mixing them (one to three words, 5 % empty); about 150 bytes a line.

The file holds a header line and then as many whole data lines as fit in
--size bytes (or exactly --lines data lines); lines end in LF, and the last
line never ends in an empty value. The same seed, shape and size always give
the same bytes.

Speed: every column draws from a pool of prepared values and lines are put
together a chunk at a time with C-level joins, so a gigabyte takes well under a
minute. Only the standard library is used.
"""

import argparse
import random
import sys

CHUNK_LINES = 1 << 16
POOL_SIZE = 1 << 16

FIRST_NAMES = (
    "Anna Ben Carla David Eva Felix Greta Hugo Ida Jonas Karin Leon Maria Noah Olga Paul "
    "Rosa Samuel Tina Ulrich Vera Walter Xenia Yusuf Zoe Adrian Beatrix Christopher Dora "
    "Emil Frieda Gustav Helena Igor Julia Konstantin Lena Magnus Nina Oskar Petra Quentin "
    "Ruth Sebastian Theresa Valentina Wilhelm Amelie Bruno Clara Dominik Elisabeth Florian "
    "Hannah Jakob Katharina Lukas Miriam Nikolai Ole"
).split()

LAST_NAMES = (
    "Adams Berger Castillo Dumont Eriksson Fischer Garcia Hoffmann Ivanova Jensen Keller "
    "Lambert Moreau Nowak Olsen Petrov Quinn Rossi Schmidt Tanaka Ulrich Vogel Weber Young "
    "Zimmermann Andersson Bianchi Costa Dubois Engel Fontaine Gruber Hartmann Jansen Kowalski "
    "Lindqvist Martinez Nielsen Oliveira Pereira Richter Santos Schneider Takahashi "
    "Vandenberghe Wagner Yamamoto Abernathy Braun Christensen"
).split()

ASCII_CITIES = (
    "Berlin", "Paris", "London", "Madrid", "Rome", "Vienna", "Oslo", "Lisbon", "Dublin",
    "Prague", "Amsterdam", "Brussels", "Helsinki", "Athens", "Warsaw", "Budapest", "Geneva",
    "Hamburg", "Munich", "Milan", "Toronto", "Chicago", "New York", "Boston", "Seattle",
    "Sydney", "Melbourne", "Buenos Aires", "Cape Town", "Nairobi",
)
UTF8_CITIES = ("Zürich", "São Paulo", "Kraków", "Москва", "東京")

STATUSES = ("new", "open", "paid", "shipped", "delivered", "cancelled", "on hold", "returned")

NOTE_WORDS = (
    "call", "before", "delivery", "gift", "wrap", "leave", "at", "door", "urgent", "fragile",
    "second", "floor", "ring", "twice", "invoice", "by", "mail", "ask", "for", "Mr.", "Ms.",
    "backorder", "partial", "refund", "pending", "check", "stock", "VIP", "customer", "no",
)
NOTE_MAX = 32

# Non-ASCII words of the utf8 shape; none holds a byte or character the
# program trims.
LATIN_WORDS = (
    "Zürich", "Ångström", "façade", "naïve", "Čapek", "Łódź", "São Paulo", "Dvořák", "Øresund",
    "Ærø", "Málaga", "Göteborg", "Kraków", "Brașov", "Šibenik", "Ñandú", "crème brûlée", "Àlex",
    "Ísafjörður", "Þórshöfn", "Straße", "Besançon",
)
CYRILLIC_WORDS = (
    "Москва", "Санкт-Петербург", "Новосибирск", "улица", "книга", "Привет", "дом",
    "Екатеринбург", "Київ", "Беларусь", "счёт", "заказ", "Владивосток", "Ёж",
)
# Wide or fullwidth on a screen: two columns a character.
CJK_WORDS = (
    "東京", "北京", "大阪", "漢字", "日本語", "中文", "上海市", "京都", "한국어", "서울",
    "ひらがな", "カタカナ", "ＡＢＣ", "東京都新宿区", "広州",
)
# Letters followed by combining marks (no width of their own); the last one
# an enclosing mark.
COMBINING_WORDS = (
    "Cafe\u0301", "nai\u0308ve", "Ha\u0300 No\u0323i", "Vie\u0323\u0302t Nam",
    "man\u0303ana", "A\u030angstro\u0308m", "Sa\u0303o Tome\u0301", "Nguye\u0302\u0303n",
    "Zu\u0308rich", "Ame\u0301lie", "Ko\u0308ln", "x\u20dd",
)
UTF8_WORDS = LATIN_WORDS + CYRILLIC_WORDS + CJK_WORDS + COMBINING_WORDS

NARROW_WORDS = (
    "apple", "pear", "plum", "fig", "kiwi", "lime", "lemon", "melon", "mango", "grape",
    "peach", "cherry", "olive", "date", "quince", "papaya",
)


def pick(rng, share, value_fn, empty=""):
    return empty if rng.random() < share else value_fn()


def big_integer(rng):
    # Lengths spread over 1 to 19 digits, so the column holds short and long
    # values; now and then exactly one of the 64-bit limits.
    r = rng.random()
    if r < 0.01:
        return "9223372036854775807"
    if r < 0.02:
        return "-9223372036854775808"
    digits = rng.randint(1, 15) if rng.random() < 0.9 else rng.randint(16, 19)
    value = rng.randrange(10 ** (digits - 1), 10**digits) if digits > 1 else rng.randrange(10)
    value = min(value, 2**63 - 1)
    return ("-%d" % value) if rng.random() < 0.2 else str(value)


def small_integer(rng):
    return str(rng.randint(-40, 999)) if rng.random() < 0.9 else str(rng.randint(-99, -1))


def price(rng):
    return "%d.%02d" % (rng.randint(0, 9999), rng.randrange(100))


def iso_date(rng):
    return "%04d-%02d-%02d" % (rng.randint(1990, 2030), rng.randint(1, 12), rng.randint(1, 28))


def city(rng):
    r = rng.random()
    if r < 0.03:
        return ""
    if r < 0.28:
        return rng.choice(UTF8_CITIES)
    return rng.choice(ASCII_CITIES)


def note(rng):
    words = []
    length = -1
    # Mostly one to three words, now and then up to NOTE_MAX bytes.
    for _ in range(rng.choices((1, 2, 3, 4, 5, 6), (46, 28, 13, 7, 4, 2))[0]):
        word = rng.choice(NOTE_WORDS)
        if length + 1 + len(word) > NOTE_MAX:
            break
        words.append(word)
        length += 1 + len(word)
    return " ".join(words)


def pool(rng, make):
    return [make() for _ in range(POOL_SIZE)]


def ten_columns(rng):
    header = "id;first_name;last_name;city;quantity;balance;price;date;status;note"
    pools = [
        pool(rng, lambda: rng.choice(FIRST_NAMES)),
        pool(rng, lambda: rng.choice(LAST_NAMES)),
        pool(rng, lambda: city(rng)),
        pool(rng, lambda: small_integer(rng)),
        pool(rng, lambda: big_integer(rng)),
        pool(rng, lambda: price(rng)),
        pool(rng, lambda: iso_date(rng)),
        pool(rng, lambda: pick(rng, 0.23, lambda: rng.choice(STATUSES))),
        pool(rng, lambda: pick(rng, 0.35, lambda: note(rng))),
    ]
    return header, pools, True


def wide_value_maker(rng, kind):
    if kind == 0:
        return lambda: str(rng.randint(-9999, 999999))
    if kind == 1:
        return lambda: rng.choice(NARROW_WORDS)
    if kind == 2:
        return lambda: price(rng)
    if kind == 3:
        return lambda: iso_date(rng)
    return lambda: pick(rng, 0.3, lambda: rng.choice(STATUSES))


def wide_columns(rng):
    columns = 400
    header = ";".join("c%03d" % (i + 1) for i in range(columns))
    # One value kind per column; the pools are shared between columns of a
    # kind, drawn independently per line.
    kinds = [rng.randrange(5) for _ in range(columns)]
    kind_pools = [pool(rng, wide_value_maker(rng, kind)) for kind in range(5)]
    return header, [kind_pools[kind] for kind in kinds], False


def narrow_columns(rng):
    header = "key;value"
    values = pool(
        rng,
        lambda: rng.choice(NARROW_WORDS) if rng.random() < 0.7 else str(rng.randint(-99, 9999)),
    )
    return header, [values], True


def quoted_value(rng, value):
    """A value in quotes around the separator, a fifth with a doubled quote."""
    word = rng.choice(NOTE_WORDS)
    if rng.random() < 0.2:
        return '"%s ""%s""; %s"' % (value or word, rng.choice(STATUSES), word)
    return '"%s; %s"' % (value or word, word)


def quoted_columns(rng):
    header, pools, numbered = ten_columns(rng)
    quoted = [[quoted_value(rng, v) if rng.random() < 1 / 9 else v for v in values] for values in pools]
    return header, quoted, numbered


def words(rng, choices, most):
    return " ".join(rng.choice(choices) for _ in range(rng.randint(1, most)))


def utf8_columns(rng):
    header = "latin;cyrillic;cjk;combining;mixed_1;mixed_2;mixed_3;mixed_4;mixed_5;mixed_6"
    pools = [
        pool(rng, lambda: words(rng, LATIN_WORDS, 2)),
        pool(rng, lambda: words(rng, CYRILLIC_WORDS, 2)),
        pool(rng, lambda: words(rng, CJK_WORDS, 2)),
        pool(rng, lambda: words(rng, COMBINING_WORDS, 2)),
    ]
    mixed = pool(rng, lambda: pick(rng, 0.05, lambda: words(rng, UTF8_WORDS, 3)))
    return header, pools + [mixed] * 6, False


SHAPES = {
    "ten": ten_columns,
    "wide": wide_columns,
    "narrow": narrow_columns,
    "quoted": quoted_columns,
    "utf8": utf8_columns,
}


def chunks(rng, pools, numbered, first_id):
    """Yields encoded chunks of CHUNK_LINES data lines, each ending in LF."""
    next_id = first_id
    while True:
        columns = [rng.choices(values, k=CHUNK_LINES) for values in pools]
        if numbered:
            columns.insert(0, map(str, range(next_id, next_id + CHUNK_LINES)))
        next_id += CHUNK_LINES
        text = "\n".join(map(";".join, zip(*columns)))
        yield (text + "\n").encode("utf-8")


def full_last_line(block, keep_size):
    """Makes the block's last line end in a value rather than a separator.

    kolvanta takes the column count from the last record, and a separator at
    the end of a line adds no empty value, so a file whose last line ends in
    an empty value would lose its last column in every output line. With
    keep_size the block loses lines from its end until its last line is full;
    otherwise the last line gets a value in its empty last place.
    """
    if not block.endswith(b";\n"):
        return block
    if not keep_size:
        return block[:-1] + b"end\n"
    while block.endswith(b";\n"):
        block = block[: block.rfind(b"\n", 0, len(block) - 1) + 1]
    return block


def write_file(out, shape, seed, size, lines):
    rng = random.Random(seed)
    header, pools, numbered = SHAPES[shape](rng)
    head = (header + "\n").encode("utf-8")
    out.write(head)
    written = len(head)
    remaining_lines = lines
    for chunk in chunks(rng, pools, numbered, 1):
        if remaining_lines is not None:
            if remaining_lines <= CHUNK_LINES:
                cut = 0
                for _ in range(remaining_lines):
                    cut = chunk.index(b"\n", cut) + 1
                block = full_last_line(chunk[:cut], keep_size=False)
                out.write(block)
                return written + len(block)
            remaining_lines -= CHUNK_LINES
        elif written + len(chunk) > size:
            # Keep only the whole lines that still fit.
            cut = chunk.rfind(b"\n", 0, size - written) + 1
            block = full_last_line(chunk[:cut], keep_size=True)
            out.write(block)
            return written + len(block)
        out.write(chunk)
        written += len(chunk)


def parse_size(text):
    units = {"k": 10**3, "m": 10**6, "g": 10**9, "ki": 2**10, "mi": 2**20, "gi": 2**30}
    lower = text.lower().rstrip("b")
    for suffix in sorted(units, key=len, reverse=True):
        if lower.endswith(suffix):
            return int(float(lower[: -len(suffix)]) * units[suffix])
    return int(lower)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("output", help="file to write, '-' for standard output")
    parser.add_argument("--shape", choices=sorted(SHAPES), default="ten")
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--size", type=parse_size, help="bytes at most, e.g. 100M, 1G, 5000000")
    group.add_argument("--lines", type=int, help="exact number of data lines")
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()

    if args.output == "-":
        total = write_file(sys.stdout.buffer, args.shape, args.seed, args.size, args.lines)
    else:
        with open(args.output, "wb", buffering=8 << 20) as out:
            total = write_file(out, args.shape, args.seed, args.size, args.lines)
    print("%s: %d bytes" % (args.output, total), file=sys.stderr)


if __name__ == "__main__":
    main()
