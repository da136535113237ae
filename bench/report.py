#!/usr/bin/env python3
"""Turns the measurements of bench/run.sh into RESULTS.md and prints it.

  report.py RESULTS_DIR RESULTS.md [--runs N] [--large-runs N] [--kolvanta PATH]

Reads RESULTS_DIR/manifest.tsv (one row per file and tool: input size, peak
resident memory from GNU time, exit status, output size, command line),
RESULTS_DIR/FILE.json from hyperfine, notes.txt and checks.txt.
"""

import argparse
import csv
import datetime
import json
import os
import platform
import subprocess

MB = 1e6
MiB = 1 << 20

FILES = (
    ("small", "ten columns, 2 MB"),
    ("ten100", "ten columns, 100 MB"),
    ("ten1g", "ten columns, 1 GB"),
    ("wide", "400 columns, 100 MB"),
    ("narrow", "two columns, 4 million lines"),
)
PEERS = ("mlr", "column", "csvlook")
TEMPLATES = (
    ("kolvanta", "kolvanta DIR/NAME NAME-kolvanta '-S:;'   (writes DIR/NAME-kolvanta.txt)"),
    ("limit", "limit NAME.csv NAME-limit.out   (bench/limit.c, cc -O2; writes 1.95 x the input)"),
    ("cat", "cat NAME.csv > NAME-cat.out"),
    ("mlr", "mlr --icsv --ifs ';' --opprint cat NAME.csv > NAME-mlr.out"),
    ("column", "column -t -s ';' NAME.csv > NAME-column.out"),
    ("csvlook", "csvlook -d ';' NAME.csv > NAME-csvlook.out   (small file only)"),
)


def read_text(path):
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def command_output(args):
    try:
        return subprocess.run(args, capture_output=True, text=True, check=False).stdout.strip()
    except OSError:
        return ""


def machine():
    model = "unknown"
    for line in read_text("/proc/cpuinfo").splitlines():
        if line.startswith("model name"):
            model = line.split(":", 1)[1].strip()
            break
    memory = "unknown"
    for line in read_text("/proc/meminfo").splitlines():
        if line.startswith("MemTotal:"):
            memory = "%.1f GiB" % (int(line.split()[1]) * 1024 / 2**30)
    return model, os.cpu_count(), memory, platform.platform()


def versions():
    found = []
    for name, args in (
        ("hyperfine", ["hyperfine", "--version"]),
        ("mlr", ["mlr", "--version"]),
        ("column", ["column", "--version"]),
        ("csvlook", ["csvlook", "--version"]),
        ("cc", ["cc", "--version"]),
    ):
        text = command_output(args).splitlines()
        if text:
            found.append("%s: %s" % (name, text[0]))
    return found


def load(results_dir):
    rows = {}
    with open(os.path.join(results_dir, "manifest.tsv"), encoding="utf-8") as f:
        for row in csv.DictReader(f, delimiter="\t"):
            rows[(row["file"], row["tool"])] = row
    timings = {}
    for name, _ in FILES:
        path = os.path.join(results_dir, name + ".json")
        if not os.path.exists(path):
            continue
        with open(path, encoding="utf-8") as f:
            for result in json.load(f)["results"]:
                times = result["times"]
                timings[(name, result["command"])] = {
                    "median": result["median"],
                    "stddev": result.get("stddev") or 0.0,
                    "min": result["min"],
                    "max": result["max"],
                    "runs": len(times),
                }
    return rows, timings


def fmt(value, digits=2):
    return "n/a" if value is None else ("%.*f" % (digits, value))


def measurements(rows, timings):
    """One record per file and tool with everything the tables need."""
    table = {}
    for (name, tool), row in rows.items():
        input_bytes = int(row["input_bytes"])
        rss = int(row["maxrss_kb"]) * 1024 if row["maxrss_kb"].isdigit() else None
        timing = timings.get((name, tool))
        median = timing["median"] if timing else None
        table[(name, tool)] = {
            "input": input_bytes,
            "rss": rss,
            "status": row["status"],
            "output": int(row["output_bytes"]),
            "median": median,
            "timing": timing,
            "mbps": input_bytes / MB / median if median else None,
        }
    return table


def ratio(a, b):
    return a / b if a is not None and b else None


def goal_lines(table):
    def get(name, tool, key):
        entry = table.get((name, tool))
        return entry[key] if entry else None

    def memory_goal(name):
        rss, size = get(name, "kolvanta", "rss"), get(name, "kolvanta", "input")
        if rss is None or size is None:
            return None, "not measured"
        bound = 1.3 * size + 8 * MiB
        return rss <= bound, "peak %.1f MiB, bound 1.3 x %.1f MiB + 8 MiB = %.1f MiB (%.2f x input)" % (
            rss / MiB,
            size / MiB,
            bound / MiB,
            rss / size,
        )

    goals = []
    k100, l100 = get("ten100", "kolvanta", "median"), get("ten100", "limit", "median")
    if k100 and l100:
        goals.append(
            (
                "Speed: 100 MB ten-column wall time <= 1.5 x limit",
                k100 <= 1.5 * l100,
                "%.3f s vs limit %.3f s: %.2f x" % (k100, l100, k100 / l100),
            )
        )
    else:
        goals.append(("Speed: 100 MB ten-column wall time <= 1.5 x limit", None, "not measured"))
    for name, label in (("ten100", "100 MB ten-column"), ("narrow", "two-column 4M lines")):
        met, detail = memory_goal(name)
        goals.append(("Memory: %s peak RSS <= 1.3 x input + 8 MiB" % label, met, detail))
    k1g = get("ten1g", "kolvanta", "median")

    # How the limit itself scales on this machine: writing twice the input
    # through the page cache does not stay linear once the kernel throttles
    # the writer, and that part of the time is the machine's, not kolvanta's.
    def limit_scaling():
        l1g = get("ten1g", "limit", "median")
        if not (l1g and l100):
            return ""
        return "; the limit in the same run: %.3f s vs %.3f s: %.2f x" % (l1g, l100, l1g / l100)
    if k1g and k100:
        goals.append(
            (
                "Scaling: 1 GB time <= 11 x 100 MB time",
                k1g <= 11 * k100,
                "%.3f s vs %.3f s: %.2f x" % (k1g, k100, k1g / k100) + limit_scaling(),
            )
        )
    else:
        goals.append(("Scaling: 1 GB time <= 11 x 100 MB time", None, "not measured (--quick)"))
    met, detail = memory_goal("ten1g")
    r100 = ratio(get("ten100", "kolvanta", "rss"), get("ten100", "kolvanta", "input"))
    if met is not None and r100 is not None:
        detail += "; 100 MB file: %.2f x input" % r100
    goals.append(("Scaling: 1 GB peak RSS stays <= 1.3 x input + 8 MiB", met, detail))
    per_byte_ten = ratio(k100, get("ten100", "kolvanta", "input"))
    for name, label in (("wide", "400-column"), ("narrow", "two-column")):
        per_byte = ratio(get(name, "kolvanta", "median"), get(name, "kolvanta", "input"))
        if per_byte and per_byte_ten:
            goals.append(
                (
                    "Shape: %s time per byte <= 2 x ten-column" % label,
                    per_byte <= 2 * per_byte_ten,
                    "%.2f ns/byte vs %.2f ns/byte: %.2f x"
                    % (per_byte * 1e9, per_byte_ten * 1e9, per_byte / per_byte_ten),
                )
            )
        else:
            goals.append(("Shape: %s time per byte <= 2 x ten-column" % label, None, "not measured"))
    return goals


def render(results_dir, args):
    rows, timings = load(results_dir)
    table = measurements(rows, timings)
    model, cpus, memory, system = machine()
    now = datetime.datetime.now().astimezone()
    out = []
    out.append("# kolvanta benchmark results")
    out.append("")
    out.append("Written by bench/run.sh from one run; every figure below was measured in that run.")
    out.append("")
    out.append("- Date: %s" % now.strftime("%Y-%m-%d %H:%M %Z"))
    out.append("- Machine: %s, nproc %s, memory %s, %s" % (model, cpus, memory, system))
    build = dict(
        line.split(" ", 1)
        for line in read_text(os.path.join(results_dir, "build.txt")).splitlines()
        if " " in line
    )
    out.append(
        "- kolvanta: %s, Release build of commit %s%s"
        % (
            args.kolvanta,
            build.get("commit", "unknown"),
            ""
            if build.get("uncommitted", "0") == "0"
            else " with %s files in src/ changed but not yet committed" % build["uncommitted"],
        )
    )
    if "load" in build:
        out.append("- Load average when the run began: %s" % build["load"])
    for line in versions():
        out.append("- " + line)
    out.append(
        "- Method: hyperfine, 1 warm-up run, then %d timed runs (%d on the 1 GB file), `sync` "
        "before every run (not timed); the statistic is the median wall time. Every command writes its output to a file in the "
        "scratch folder. Peak memory is GNU time's maximum resident set size (%%M) from one "
        "further run of each command. MB = 10^6 bytes, MiB = 2^20 bytes." % (args.runs, args.large_runs)
    )
    out.append("")
    out.append("## Commands")
    out.append("")
    out.append("```")
    for tool, template in TEMPLATES:
        out.append("%-9s %s" % (tool, template))
    out.append("```")
    out.append("")
    out.append("## Inputs")
    out.append("")
    out.append("Made by `bench/generate.py` (seed 1):")
    out.append("")
    for name, label in FILES:
        entry = table.get((name, "kolvanta")) or table.get((name, "limit"))
        if entry:
            out.append("- `%s`: %s, %d bytes" % (name, label, entry["input"]))
    out.append("")
    out.append("## Times and memory")
    out.append("")
    out.append(
        "| File | Tool | Median s | ± s | Runs | MB/s | Peak RSS MiB | RSS / input | "
        "Output / input | Time / limit |"
    )
    out.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    order = ("kolvanta", "limit", "cat") + PEERS
    for name, label in FILES:
        limit = table.get((name, "limit"), {}).get("median")
        for tool in order:
            entry = table.get((name, tool))
            if entry is None:
                continue
            timing = entry["timing"]
            out.append(
                "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |"
                % (
                    name,
                    tool if entry["status"] == "0" else "%s (failed, exit %s)" % (tool, entry["status"]),
                    fmt(entry["median"], 3),
                    fmt(timing["stddev"] if timing else None, 3),
                    timing["runs"] if timing else "-",
                    fmt(entry["mbps"], 1),
                    fmt(entry["rss"] / MiB if entry["rss"] is not None else None, 1),
                    fmt(ratio(entry["rss"], entry["input"])),
                    fmt(ratio(entry["output"], entry["input"])),
                    fmt(ratio(entry["median"], limit)),
                )
            )
    out.append("")
    out.append("## kolvanta against each peer")
    out.append("")
    out.append(
        "Each cell: the peer's median time divided by kolvanta's (how many times faster kolvanta "
        "is), then the peer's peak memory divided by kolvanta's."
    )
    out.append("")
    out.append("| File | " + " | ".join(("limit", "cat") + PEERS) + " |")
    out.append("|---|" + "---:|" * (2 + len(PEERS)))
    for name, label in FILES:
        mine = table.get((name, "kolvanta"))
        if mine is None:
            continue
        cells = []
        for tool in ("limit", "cat") + PEERS:
            entry = table.get((name, tool))
            if entry is None or entry["median"] is None:
                cells.append("-")
                continue
            cells.append(
                "%s x time, %s x memory"
                % (fmt(ratio(entry["median"], mine["median"])), fmt(ratio(entry["rss"], mine["rss"])))
            )
        out.append("| %s | %s |" % (name, " | ".join(cells)))
    out.append("")
    out.append("## Goals")
    out.append("")
    out.append("| Goal | Result | Measured |")
    out.append("|---|---|---|")
    for goal, met, detail in goal_lines(table):
        out.append("| %s | %s | %s |" % (goal, {True: "met", False: "MISSED", None: "-"}[met], detail))
    out.append("")
    checks = read_text(os.path.join(results_dir, "checks.txt")).strip()
    if checks:
        out.append("## Checks of kolvanta's output")
        out.append("")
        out.append(
            "Every output: one CR LF line per record reported, all lines of one length. The small "
            "file also byte for byte against bench/check_output.py's model of the conversion."
        )
        out.append("")
        out.append("```")
        out.extend(checks.splitlines())
        out.append("```")
        out.append("")
    notes = read_text(os.path.join(results_dir, "notes.txt")).strip()
    out.append("## Notes")
    out.append("")
    out.append(
        "- Output formats differ between the tools (Miller prints '-' for an empty value, column "
        "and csvlook have their own layouts); each writes its own kind of aligned table, so the "
        "output sizes differ too."
    )
    out.append(
        "- The 1 GB file is run with kolvanta, the limit and cat only: at the multiple of the input "
        "that Miller needs on the 100 MB file it would not fit in this machine's memory, and "
        "column would take minutes a run."
    )
    out.append("- csvlook runs on the small file only; it manages under 1 MB/s.")
    unlike = []
    for name, label in FILES:
        mine, limit = table.get((name, "kolvanta")), table.get((name, "limit"))
        if mine and limit and abs(mine["output"] - limit["output"]) > 0.05 * limit["output"]:
            unlike.append(
                "%s (kolvanta %.2f x, limit %.2f x)"
                % (name, mine["output"] / mine["input"], limit["output"] / limit["input"])
            )
    if unlike:
        out.append(
            "- The limit always writes 1.95 times its input; where kolvanta's output is of "
            "another size it is no like-for-like bound: %s. The speed goal uses the 100 MB "
            "ten-column file only." % ", ".join(unlike)
        )
    for line in notes.splitlines():
        out.append("- " + line)
    out.append("")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("results_dir")
    parser.add_argument("results_md")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large-runs", type=int, default=3)
    parser.add_argument("--kolvanta", default="build-release/kolvanta")
    args = parser.parse_args()
    text = render(args.results_dir, args)
    # The profile is measured apart (perf, see the file) and kept beside the script.
    profile = os.path.join(os.path.dirname(os.path.abspath(__file__)), "PROFILE.md")
    if os.path.exists(profile):
        text = text.rstrip("\n") + "\n\n" + read_text(profile).rstrip("\n") + "\n"
    with open(args.results_md, "w", encoding="utf-8") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
