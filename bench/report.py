#!/usr/bin/env python3
"""Turns the measurements of bench/run.sh into RESULTS.md and prints it.

  report.py RESULTS_DIR RESULTS.md [--runs N] [--large-runs N] [--peer-runs N]
            [--kolvanta PATH] [--chart-data FILE]

Reads RESULTS_DIR/manifest.tsv (one row per file and tool: input size, peak
resident memory and elapsed time from GNU time, exit status, output size,
command line), RESULTS_DIR/FILE.json and FILE-peers.json from hyperfine, FILE.shape (values of the
widest line and the longest value), build.txt, notes.txt and checks.txt. With
--chart-data it also writes the MB/s per input and tool for bench/chart.gp.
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
    ("quoted100", "ten columns, a tenth of the values quoted around the separator, 100 MB"),
    ("utf8100", "ten columns of non-ASCII text (Latin, Cyrillic, CJK, combining marks), 100 MB"),
)
# The inputs of the speed goals, in the order of the issue.
GOAL_FILES = ("ten100", "ten1g", "wide", "narrow")
# The modes against the default mode at the same thread count: tool prefix,
# its setting, the inputs it runs on, and where the largest ratio of its wall
# time to the default mode's is not MODE_GOAL (on the input made for it; the
# goal inputs hold no quote and little non-ASCII text).
MODES = (
    ("kolvanta-quotes", "KOLVANTA_QUOTES=csv", GOAL_FILES + ("quoted100",), {"quoted100": 1.5}),
    ("kolvanta-width", "KOLVANTA_WIDTH=display", GOAL_FILES + ("utf8100",), {"utf8100": 2.0}),
)
MODE_GOAL = 1.25
# Hostile inputs: label and the output size a correct run gives.
HOSTILE = (
    ("seps", "10 million separators on one line", 10_000_000 * 2 + 2),
    ("blank1g", "a 1 GB blank line without a line end", 0),
    ("text1g", "a 1 GB line of text", 999_999_999 + 2 + 2),
    ("value1g", "a 1 GB quoted value over a number", 2 * (999_999_998 + 2 + 2)),
    ("blankvalue1g", "a 1 GB value of blanks between two visible bytes", 1_000_000_000 + 2 + 2),
    ("sparse10g", "a 10 GB sparse file (truncate -s 10G)", 0),
    ("empty5m", "5 million empty lines", 0),
)
PEERS = ("mlr", "column", "csvlook")
TOOLS = (
    "kolvanta-1",
    "kolvanta-2",
    "kolvanta-4",
    "kolvanta",
    "kolvanta-base-1",
    "kolvanta-base-2",
    "kolvanta-base-4",
    "kolvanta-base",
    "kolvanta-avx2-1",
    "kolvanta-avx2-2",
    "kolvanta-avx2-4",
    "kolvanta-avx2",
    "kolvanta-quotes-1",
    "kolvanta-quotes",
    "kolvanta-width-1",
    "kolvanta-width",
    "copy2-1",
    "copy2-2",
    "copy2-4",
    "copy2",
    "cat",
) + PEERS
# The two-pass copy (bench/copy2.c) with the threads of each suffix: the
# yardstick of every kolvanta row. No suffix: kolvanta's default count.
COPY_OF_SUFFIX = {"-1": "copy2-1", "-2": "copy2-2", "-4": "copy2-4", "": "copy2"}
# Speed goals: threads of the row, its tool suffix (with the block step the
# processor allows, "-avx2" the AVX2 one, "-base" the portable one) and the largest ratio of
# its wall time to the copy's at the same thread count. At one thread also the
# largest ratio of its CPU time (user + system) to the copy's.
SPEED_GOALS = (("1", "-1", 1.6), ("2", "-2", 1.4), ("4", "-4", 1.2), ("default", "", 1.0))
CPU_GOAL = 1.6
# The block steps of the goal tables: tool prefix and what it runs.
STEPS = (
    ("kolvanta", "the block step chosen for the processor (KOLVANTA_CPU unset)"),
    ("kolvanta-avx2", "the AVX2 block step (KOLVANTA_CPU=avx2)"),
    ("kolvanta-base", "the portable block step (KOLVANTA_CPU=baseline)"),
)
# What a kolvanta tool's middle part runs, for the labels.
VARIANTS = {
    "": "kolvanta",
    "base": "kolvanta, portable step",
    "avx2": "kolvanta, AVX2 step",
    "quotes": "kolvanta, KOLVANTA_QUOTES=csv",
    "width": "kolvanta, KOLVANTA_WIDTH=display",
}
MEMORY_BASE = 64 * MiB
MEMORY_PER_COLUMN_AND_THREAD = 8
TEMPLATES = (
    ("kolvanta", "kolvanta DIR/NAME NAME-kolvanta '-S:;'   (default threads: KOLVANTA_THREADS unset)"),
    ("kolvanta-N", "KOLVANTA_THREADS=N kolvanta DIR/NAME NAME-kolvanta-N '-S:;'"),
    (
        "kolvanta-base[-N]",
        "KOLVANTA_CPU=baseline [KOLVANTA_THREADS=N] kolvanta DIR/NAME NAME-kolvanta-base[-N] "
        "'-S:;'   (the portable block step)",
    ),
    (
        "kolvanta-avx2[-N]",
        "KOLVANTA_CPU=avx2 [KOLVANTA_THREADS=N] kolvanta DIR/NAME NAME-kolvanta-avx2[-N] "
        "'-S:;'   (the AVX2 block step)",
    ),
    (
        "kolvanta-quotes[-1]",
        "KOLVANTA_QUOTES=csv [KOLVANTA_THREADS=1] kolvanta DIR/NAME NAME-kolvanta-quotes[-1] "
        "'-S:;'   (quoted values kept whole; the four goal inputs and quoted100)",
    ),
    (
        "kolvanta-width[-1]",
        "KOLVANTA_WIDTH=display [KOLVANTA_THREADS=1] kolvanta DIR/NAME NAME-kolvanta-width[-1] "
        "'-S:;'   (widths in terminal columns; the four goal inputs and utf8100)",
    ),
    (
        "copy2-N",
        "copy2 -t N --size S NAME.csv NAME-copy2-N.out   (bench/copy2.c, cc -O2; S = the size of "
        "kolvanta's output, so that it writes as many bytes; copy2: kolvanta's default count)",
    ),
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
    return model, memory, platform.platform()


def versions():
    found = []
    for name, args in (
        ("hyperfine", ["hyperfine", "--version"]),
        ("mlr", ["mlr", "--version"]),
        ("column", ["column", "--version"]),
        ("csvlook", ["csvlook", "--version"]),
        ("cc", ["cc", "--version"]),
        ("gnuplot", ["gnuplot", "--version"]),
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
        for path in (os.path.join(results_dir, name + suffix) for suffix in (".json", "-peers.json")):
            if os.path.exists(path):
                with open(path, encoding="utf-8") as f:
                    results = json.load(f)["results"]
            else:
                results = []
            for result in results:
                timings[(name, result["command"])] = {
                    "median": result["median"],
                    # Means over the runs, as hyperfine gives them.
                    "cpu": (result["user"] + result["system"]) if "user" in result else None,
                    "stddev": result.get("stddev") or 0.0,
                    "runs": len(result["times"]),
                    "min": min(result["times"]) if result["times"] else None,
                    "max": max(result["times"]) if result["times"] else None,
                }
    shapes = {}
    for name in [n for n, _ in FILES] + [n for n, _, _ in HOSTILE]:
        text = read_text(os.path.join(results_dir, name + ".shape")).split()
        if len(text) == 2:
            shapes[name] = (int(text[0]), int(text[1]))
    return rows, timings, shapes


def fmt(value, digits=2):
    return "n/a" if value is None else ("%.*f" % (digits, value))


def ratio(a, b):
    return a / b if a is not None and b else None


def verdict(met):
    return {True: "met", False: "MISSED", None: "-"}[met]


def margin(value, most):
    """met or MISSED against the largest ratio allowed, and by how much."""
    if value is None:
        return "-"
    if value <= most:
        return "met, %.2f under" % (most - value)
    return "MISSED by %.2f (%+.0f %%)" % (value - most, 100 * (value / most - 1))


def processor_steps():
    """The vector sets of this processor that the block steps use."""
    flags = set()
    for line in read_text("/proc/cpuinfo").splitlines():
        if line.startswith("flags"):
            flags = set(line.split(":", 1)[1].split())
            break
    sets = (("avx512bw", "AVX-512BW"), ("avx2", "AVX2"), ("bmi2", "BMI2"))
    found = [name for flag, name in sets if flag in flags]
    return ", ".join(found) if found else "none of AVX-512BW, AVX2, BMI2"


def warnings_of(results_dir, pairs):
    """The distinct warning lines on standard error of the given (input, tool) runs."""
    lines = []
    for name, tool in pairs:
        for line in read_text(os.path.join(results_dir, "%s-%s.stderr" % (name, tool))).splitlines():
            if line.startswith("Warning") and line not in lines:
                lines.append(line.strip())
    return lines


def split_tool(tool):
    """A kolvanta or copy2 tool's variant ("" for none) and thread count (None: the default)."""
    family, _, rest = tool.partition("-")
    parts = rest.split("-") if rest else []
    threads = int(parts.pop()) if parts and parts[-1].isdigit() else None
    return family, "-".join(parts), threads


def threads_of(tool, default):
    """Threads of a tool's run; default: kolvanta's count with KOLVANTA_THREADS unset."""
    family, _, threads = split_tool(tool)
    if threads is not None:
        return threads
    return default if family in ("kolvanta", "copy2") else 1


def copy_of(tool):
    """The two-pass copy with the threads of a kolvanta tool."""
    family, _, threads = split_tool(tool)
    if family != "kolvanta":
        return None
    return COPY_OF_SUFFIX.get("" if threads is None else "-%d" % threads)


def label_of(tool, default):
    family, variant, threads = split_tool(tool)
    count = threads_of(tool, default)
    plural = "" if count == 1 else "s"
    if family == "kolvanta" and variant in VARIANTS:
        if threads is None:
            return "%s, default threads (%d)" % (VARIANTS[variant], count)
        return "%s, %d thread%s" % (VARIANTS[variant], count, plural)
    if tool == "copy2":
        return "two-pass copy, %d thread%s (default)" % (count, plural)
    if family == "copy2":
        return "two-pass copy, %d thread%s" % (count, plural)
    return tool


def memory_bound(shape, threads):
    if shape is None:
        return None
    columns, _ = shape
    return MEMORY_BASE + MEMORY_PER_COLUMN_AND_THREAD * columns * threads


def measurements(rows, timings):
    """One record per file and tool with everything the tables need."""
    table = {}
    for (name, tool), row in rows.items():
        input_bytes = int(row["input_bytes"])
        rss = int(row["maxrss_kb"]) * 1024 if row["maxrss_kb"].isdigit() else None
        timing = timings.get((name, tool))
        median = timing["median"] if timing else None
        try:
            elapsed = float(row["elapsed_s"])
        except ValueError:
            elapsed = None
        seen = row.get("threads_seen", "")
        table[(name, tool)] = {
            "input": input_bytes,
            "seen": int(seen) if seen.isdigit() else None,
            "rss": rss,
            "elapsed": elapsed,
            "status": row["status"],
            "output": int(row["output_bytes"]),
            "median": median,
            "cpu": timing["cpu"] if timing else None,
            "timing": timing,
            "mbps": input_bytes / MB / median if median else None,
        }
    return table


def speed_goals(table, shapes, default, family="kolvanta"):
    """Rows of the goal table of one block step: input, threads, times, ratios, verdicts."""
    goals = []
    for name in GOAL_FILES:
        for threads, suffix, most in SPEED_GOALS:
            tool = family + suffix
            entry = table.get((name, tool))
            if entry is None:
                continue
            copy = table.get((name, COPY_OF_SUFFIX[suffix]), {})
            share = ratio(entry["median"], copy.get("median"))
            cpu_share = ratio(entry["cpu"], copy.get("cpu")) if threads == "1" else None
            bound = memory_bound(shapes.get(name), entry["seen"] or threads_of(tool, default))
            goals.append(
                {
                    "name": name,
                    "tool": tool,
                    "threads": threads if threads != "default" else "default (%d)" % default,
                    "seen": entry["seen"],
                    "time": entry["median"],
                    "copy": copy.get("median"),
                    "ratio": share,
                    "goal": most,
                    "speed": None if share is None else share <= most,
                    "cpu": entry["cpu"],
                    "copy_cpu": copy.get("cpu"),
                    "cpu_ratio": cpu_share,
                    "cpu_met": None if cpu_share is None else cpu_share <= CPU_GOAL,
                    "rss": entry["rss"],
                    "bound": bound,
                    "memory": None if entry["rss"] is None or bound is None else entry["rss"] <= bound,
                }
            )
    return goals


def memory_verdict(entry, bound):
    """A failed run misses the bound if it went past it; below it, it shows nothing."""
    if entry["rss"] is None or bound is None:
        return None
    if entry["status"] != "0":
        return False if entry["rss"] > bound else None
    return entry["rss"] <= bound


def hostile_rows(table, shapes, default):
    rows = []
    for name, label, expected in HOSTILE:
        for tool in ("kolvanta-1", "kolvanta"):
            entry = table.get((name, tool))
            if entry is None:
                continue
            bound = memory_bound(shapes.get(name), entry["seen"] or threads_of(tool, default))
            rows.append(
                {
                    "name": name,
                    "label": label,
                    "tool": tool,
                    "threads": "1" if tool == "kolvanta-1" else "default (%d)" % default,
                    "entry": entry,
                    "bound": bound,
                    "memory": memory_verdict(entry, bound),
                    "output_ok": entry["status"] == "0" and entry["output"] == expected,
                    "expected": expected,
                }
            )
    return rows


def result_line(results_dir, name, tool):
    """The program's last words: the result line, or the failure report."""
    for suffix in ("stderr", "stdout"):
        lines = [
            line.strip()
            for line in read_text(os.path.join(results_dir, "%s-%s.%s" % (name, tool, suffix))).splitlines()
            if line.strip()
        ]
        if suffix == "stdout":
            lines = lines[1:]  # the banner
        if lines:
            # A failure report's first two lines say what happened; the
            # addresses after them do not.
            return " / ".join(lines[:2])[:120]
    return "(no result line)"


def render_header(out, results_dir, args, cpus):
    model, memory, system = machine()
    build = dict(
        line.split(" ", 1)
        for line in read_text(os.path.join(results_dir, "build.txt")).splitlines()
        if " " in line
    )
    out.append("# kolvanta benchmark results")
    out.append("")
    out.append("Written by bench/run.sh from one run; every figure below was measured in that run.")
    out.append("")
    now = datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")
    out.append("- Date: %s" % build.get("date", now))
    out.append("- Machine: %s, %d cores for this process (nproc), memory %s, %s" % (model, cpus, memory, system))
    out.append(
        "- kolvanta: %s, Release build of commit %s%s%s"
        % (
            args.kolvanta,
            build.get("commit", "unknown"),
            " from an empty build folder" if build.get("clean") == "yes" else "",
            ""
            if build.get("uncommitted", "0") == "0"
            else " with %s files in src/ changed but not yet committed" % build["uncommitted"],
        )
    )
    if "load" in build:
        out.append("- Load average when the run began: %s (other work may share the machine)" % build["load"])
    for line in versions():
        out.append("- " + line)
    out.append(
        "- Method: hyperfine, 1 warm-up run, then %d timed runs (%d on the 1 GB file; Miller, "
        "column and csvlook %d runs without warm-up), `sync` before every run (not timed); the "
        "statistic is the median wall time. The rows of every block step and of both modes run in "
        "the same hyperfine run as the default rows of their input, with as many runs. Every "
        "command writes its output to a file in the scratch folder (removed once the command's "
        "runs are done, so that its warm-up writes it anew). Peak memory is GNU time's maximum "
        "resident set size (%%M) from one further run of each command. Hostile inputs: one run "
        "each under GNU time (elapsed time and %%M), after `sync`. MB = 10^6 bytes, "
        "MiB = 2^20 bytes." % (args.runs, args.large_runs, args.peer_runs)
    )
    out.append("")
    out.append("## Commands")
    out.append("")
    out.append("```")
    width = max(len(tool) for tool, _ in TEMPLATES)
    for tool, template in TEMPLATES:
        out.append("%-*s %s" % (width, tool, template))
    out.append("```")
    out.append("")


def render_inputs(out, table, shapes):
    out.append("## Inputs")
    out.append("")
    out.append("Made by `bench/generate.py` (seed 1); the hostile ones by the shell, see bench/run.sh.")
    out.append("Values of the widest line and its length (`bench/shape.py`) enter the memory bound.")
    out.append("")
    for name, label in FILES:
        entry = table.get((name, "kolvanta")) or table.get((name, "copy2"))
        if entry:
            shape = shapes.get(name)
            out.append(
                "- `%s`: %s, %d bytes%s"
                % (
                    name,
                    label,
                    entry["input"],
                    ", %d values a line, lines of at most %d bytes" % shape if shape else "",
                )
            )
    for name, label, _ in HOSTILE:
        entry = table.get((name, "kolvanta")) or table.get((name, "kolvanta-1"))
        if entry:
            shape = shapes.get(name)
            out.append(
                "- `%s`: %s, %d bytes%s"
                % (
                    name,
                    label,
                    entry["input"],
                    ", %d values in its widest line, longest value %d bytes" % shape if shape else "",
                )
            )
    out.append("")


def render_goals(out, results_dir, table, shapes, cpus, default):
    out.append("## Goals")
    out.append("")
    out.append(
        "Speed: kolvanta's median wall time over the two-pass copy's (bench/copy2.c) with the "
        "same number of threads, in the same hyperfine run, per input and thread count "
        "(default: KOLVANTA_THREADS unset, which gives %d threads on the %d cores of this "
        "process; the copy runs as many). The copy does only what any aligner that reads its "
        "input twice must do: it reads the input in 1 MiB blocks and counts its LF bytes while "
        "one more thread cuts the old output, sets the output's size aside, reads the input "
        "again and writes every line with blanks and CR LF at its final offset, as many bytes "
        "as kolvanta. At one thread also kolvanta's CPU time (user + system, the mean of the "
        "timed runs) over the copy's, at most %.2f. Memory: peak resident set of the GNU time "
        "run within 64 MiB + 8 bytes per column and thread, however long the values, with the "
        "most threads seen at once in that run (counted every 10 ms). One table for each block "
        "step, all from the same run; each row says whether its goal is met and by how much "
        "its ratio is under or over it." % (default, cpus, CPU_GOAL)
    )
    every = []
    for family, what in STEPS:
        goals = speed_goals(table, shapes, default, family)
        if not goals:
            continue
        every.extend(goals)
        out.append("")
        out.append("### %s" % what[0].upper() + what[1:])
        out.append("")
        if family == "kolvanta":
            out.append("This processor has %s." % processor_steps())
            out.append("")
        warnings = warnings_of(results_dir, [(goal["name"], goal["tool"]) for goal in goals])
        if warnings:
            out.append("The program warned on these runs: %s" % "; ".join("`%s`" % line for line in warnings))
            out.append("")
        out.append(
            "| Input | Threads | kolvanta s | copy s | Ratio | Goal | Speed | CPU s | copy CPU s "
            "| CPU ratio | CPU (<= %.2f) | Threads seen | Peak RSS MiB | Bound MiB | Memory |" % CPU_GOAL
        )
        out.append("|---|---|---:|---:|---:|---:|---|---:|---:|---:|---|---:|---:|---:|---|")
        for goal in goals:
            one = goal["cpu_ratio"] is not None
            out.append(
                "| %s | %s | %s | %s | %s | <= %.2f | %s | %s | %s | %s | %s | %s | %s | %s | %s |"
                % (
                    goal["name"],
                    goal["threads"],
                    fmt(goal["time"], 3),
                    fmt(goal["copy"], 3),
                    fmt(goal["ratio"]),
                    goal["goal"],
                    margin(goal["ratio"], goal["goal"]),
                    fmt(goal["cpu"], 3),
                    fmt(goal["copy_cpu"], 3),
                    fmt(goal["cpu_ratio"]) if one else "-",
                    margin(goal["cpu_ratio"], CPU_GOAL) if one else "-",
                    goal["seen"] if goal["seen"] is not None else "-",
                    fmt(goal["rss"] / MiB if goal["rss"] is not None else None, 1),
                    fmt(goal["bound"] / MiB if goal["bound"] is not None else None, 1),
                    verdict(goal["memory"]),
                )
            )
        out.append("")
        out.append(
            "Met with this step: %d of %d wall-time goals, %d of %d CPU-time goals."
            % (
                sum(1 for goal in goals if goal["speed"]),
                len(goals),
                sum(1 for goal in goals if goal["cpu_met"]),
                sum(1 for goal in goals if goal["cpu_ratio"] is not None),
            )
        )
    goals = every
    hostile = hostile_rows(table, shapes, default)
    out.append("")
    out.append(
        "Met over the step tables: %d of %d wall-time goals; %d of %d memory bounds on these inputs "
        "and %d of %d on the hostile inputs below."
        % (
            sum(1 for goal in goals if goal["speed"]),
            len(goals),
            sum(1 for goal in goals if goal["memory"]),
            len(goals),
            sum(1 for row in hostile if row["memory"]),
            len(hostile),
        )
    )
    out.append("")
    return hostile


def mode_rows(table, shapes, default):
    """Each mode against the default mode at 1 thread and the default count, per input."""
    rows = []
    for prefix, setting, names, goals in MODES:
        for name in names:
            for suffix in ("-1", ""):
                tool = prefix + suffix
                entry = table.get((name, tool))
                if entry is None:
                    continue
                plain = table.get((name, "kolvanta" + suffix), {})
                share = ratio(entry["median"], plain.get("median"))
                most = goals.get(name, MODE_GOAL)
                bound = memory_bound(shapes.get(name), entry["seen"] or threads_of(tool, default))
                rows.append(
                    {
                        "name": name,
                        "tool": tool,
                        "setting": setting,
                        "threads": "1" if suffix else "default (%d)" % default,
                        "entry": entry,
                        "plain": plain.get("median"),
                        "ratio": share,
                        "goal": most,
                        "speed": None if share is None else share <= most,
                        "cpu_ratio": ratio(entry["cpu"], plain.get("cpu")),
                        "bound": bound,
                        "memory": memory_verdict(entry, bound),
                    }
                )
    return rows


def render_modes(out, results_dir, table, shapes, default):
    rows = mode_rows(table, shapes, default)
    if not rows:
        return
    out.append("## Modes against the default mode")
    out.append("")
    out.append(
        "Each mode's median wall time over the default mode's (neither setting) on the same input "
        "with the same threads, in the same hyperfine run: at most %.2f on the goal inputs (no "
        "quotes; ASCII but for the ten-column files' city column), %.2f for the quoted mode on "
        "quoted100 and %.2f for the screen widths on utf8100. CPU ratio: user + system over the "
        "default mode's, for a look. Memory: the peak resident set of the mode's GNU time run "
        "within the bound of the goal tables (its columns counted at every separator, also those "
        "inside quotes: at or above what the quoted mode sees)."
        % (MODE_GOAL, MODES[0][3]["quoted100"], MODES[1][3]["utf8100"])
    )
    out.append("")
    warnings = warnings_of(results_dir, [(row["name"], row["tool"]) for row in rows])
    if warnings:
        out.append("The program warned on these runs: %s" % "; ".join("`%s`" % line for line in warnings))
        out.append("")
    out.append(
        "| Input | Mode | Threads | mode s | default mode s | Ratio | Goal | Speed | CPU ratio "
        "| Threads seen | Peak RSS MiB | Bound MiB | Memory |"
    )
    out.append("|---|---|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---|")
    for row in rows:
        entry = row["entry"]
        out.append(
            "| %s | %s | %s | %s | %s | %s | <= %.2f | %s | %s | %s | %s | %s | %s |"
            % (
                row["name"],
                "`%s`" % row["setting"],
                row["threads"],
                fmt(entry["median"], 3),
                fmt(row["plain"], 3),
                fmt(row["ratio"]),
                row["goal"],
                margin(row["ratio"], row["goal"]),
                fmt(row["cpu_ratio"]),
                entry["seen"] if entry["seen"] is not None else "-",
                fmt(entry["rss"] / MiB if entry["rss"] is not None else None, 1),
                fmt(row["bound"] / MiB if row["bound"] is not None else None, 1),
                verdict(row["memory"]),
            )
        )
    out.append("")
    out.append(
        "Met: %d of %d mode speed goals, %d of %d memory bounds."
        % (
            sum(1 for row in rows if row["speed"]),
            len(rows),
            sum(1 for row in rows if row["memory"]),
            len(rows),
        )
    )
    out.append("")


def render_hostile(out, results_dir, hostile, cap_kib):
    out.append("## Hostile inputs")
    out.append("")
    out.append(
        "One run each with one thread and with all, under an address-space cap of %s GiB (`ulimit "
        "-v`) so that a run far beyond its bound fails with \"Out of memory\" instead of taking "
        "the machine's memory; every bound fits well inside the cap. Output: the size a correct "
        "run writes is known for each input." % fmt(cap_kib / (1 << 20), 0)
        if cap_kib
        else "One run each with one thread and with all."
    )
    out.append("")
    out.append(
        "| Input | Threads | Time s | Threads seen | Peak RSS MiB | Bound MiB | Memory | Exit | "
        "Output bytes | Result |"
    )
    out.append("|---|---|---:|---:|---:|---:|---|---:|---|---|")
    for row in hostile:
        entry = row["entry"]
        out.append(
            "| %s | %s | %s | %s | %s | %s | %s | %s | %d (%s) | %s |"
            % (
                row["name"],
                row["threads"],
                fmt(entry["elapsed"]),
                entry["seen"] if entry["seen"] is not None else "-",
                fmt(entry["rss"] / MiB if entry["rss"] is not None else None, 1),
                fmt(row["bound"] / MiB if row["bound"] is not None else None, 1),
                verdict(row["memory"]),
                entry["status"],
                entry["output"],
                "as expected"
                if row["output_ok"]
                else ("run failed" if entry["status"] != "0" else "expected %d" % row["expected"]),
                result_line(results_dir, row["name"], row["tool"]).replace("|", "\\|"),
            )
        )
    out.append("")


def render_times(out, table, default):
    out.append("## Times and memory")
    out.append("")
    out.append(
        "Time / copy and CPU / copy: a kolvanta row over the two-pass copy with the same "
        "threads; cat and the peers, which run one thread, over the one-threaded copy. CPU: "
        "user + system, the mean of the timed runs."
    )
    out.append("")
    out.append(
        "| File | Tool | Median s | ± s | Runs | MB/s | Time / copy | CPU s | CPU / copy | "
        "Peak RSS MiB | RSS / input | Output / input |"
    )
    out.append("|---|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name, _ in FILES:
        for tool in TOOLS:
            entry = table.get((name, tool))
            if entry is None:
                continue
            timing = entry["timing"]
            label = label_of(tool, default)
            if tool.startswith("copy2"):
                copy = {}
            else:
                copy = table.get((name, copy_of(tool) or "copy2-1"), {})
            out.append(
                "| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |"
                % (
                    name,
                    label if entry["status"] == "0" else "%s (failed, exit %s)" % (label, entry["status"]),
                    fmt(entry["median"], 3),
                    fmt(timing["stddev"] if timing else None, 3),
                    timing["runs"] if timing else "-",
                    fmt(entry["mbps"], 1),
                    fmt(ratio(entry["median"], copy.get("median"))) if copy else "-",
                    fmt(entry["cpu"], 3),
                    fmt(ratio(entry["cpu"], copy.get("cpu"))) if copy else "-",
                    fmt(entry["rss"] / MiB if entry["rss"] is not None else None, 1),
                    fmt(ratio(entry["rss"], entry["input"])),
                    fmt(ratio(entry["output"], entry["input"])),
                )
            )
    out.append("")


def render_scaling(out, table, cpus, default):
    rows = []
    for kolvanta in ("kolvanta-1", "kolvanta-2", "kolvanta-4", "kolvanta"):
        copy = copy_of(kolvanta)
        mine = table.get(("ten1g", kolvanta), {}).get("median")
        theirs = table.get(("ten1g", copy), {}).get("median")
        if mine is None and theirs is None:
            continue
        threads = threads_of(kolvanta, default)
        seen = table.get(("ten1g", kolvanta), {}).get("seen")
        if kolvanta == "kolvanta":
            threads = "default %d of %d cores%s" % (
                default,
                cpus,
                "; kolvanta ran %d" % seen if seen else "",
            )
        rows.append((threads, kolvanta, copy, mine, theirs))
    if not rows:
        return
    one_mine = table.get(("ten1g", "kolvanta-1"), {}).get("median")
    one_copy = table.get(("ten1g", "copy2-1"), {}).get("median")
    out.append("## Scaling on the 1 GB file")
    out.append("")
    out.append(
        "kolvanta and the two-pass copy with the same number of threads: the time, the speed-up "
        "over one thread, and the time on the 1 GB file over the time on the 100 MB file (10 "
        "times the bytes)."
    )
    out.append("")
    out.append(
        "| Threads | kolvanta s | speed-up | 1 GB / 100 MB | copy s | speed-up | 1 GB / 100 MB | "
        "kolvanta / copy, same threads | kolvanta / copy, 1 thread |"
    )
    out.append("|---|---:|---:|---:|---:|---:|---:|---:|---:|")
    for threads, kolvanta, copy, mine, theirs in rows:
        out.append(
            "| %s | %s | %s | %s | %s | %s | %s | %s | %s |"
            % (
                threads,
                fmt(mine, 3),
                fmt(ratio(one_mine, mine)),
                fmt(ratio(mine, table.get(("ten100", kolvanta), {}).get("median"))),
                fmt(theirs, 3),
                fmt(ratio(one_copy, theirs)),
                fmt(ratio(theirs, table.get(("ten100", copy), {}).get("median"))),
                fmt(ratio(mine, theirs)),
                fmt(ratio(mine, one_copy)),
            )
        )
    out.append("")


def render_peers(out, table):
    out.append("## kolvanta against each peer")
    out.append("")
    out.append(
        "kolvanta with its default threads. Each cell: the peer's median time divided by "
        "kolvanta's (how many times faster kolvanta is), then the peer's peak memory divided by "
        "kolvanta's; copy2 is the two-pass copy with as many threads."
    )
    out.append("")
    others = ("copy2", "cat") + PEERS
    out.append("| File | " + " | ".join(others) + " |")
    out.append("|---|" + "---:|" * len(others))
    for name, _ in FILES:
        mine = table.get((name, "kolvanta"))
        if mine is None:
            continue
        cells = []
        for tool in others:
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


def render_notes(out, results_dir):
    checks = read_text(os.path.join(results_dir, "checks.txt")).strip()
    if checks:
        out.append("## Checks of kolvanta's output")
        out.append("")
        out.append(
            "Every output: one CR LF line per record reported, all lines of one length (with "
            "KOLVANTA_WIDTH=display: of one number of terminal columns); every run with 1, 2 and 4 "
            "threads and every block step byte for byte the same as the run of its mode with the "
            "default count. A mode's output byte for byte the default mode's where the input holds "
            "no double quote (KOLVANTA_QUOTES=csv) or only ASCII (KOLVANTA_WIDTH=display). The "
            "small file also byte for byte against bench/check_output.py's model of the "
            "conversion. Every output of the two-pass copy as large as kolvanta's. %s"
            % (
                "%d check(s) failed: the lines with PROBLEM." % checks.count("PROBLEM")
                if "PROBLEM" in checks
                else "Every check passed."
            )
        )
        out.append("")
        out.append("```")
        out.extend(checks.splitlines())
        out.append("```")
        out.append("")
    out.append("## Notes")
    out.append("")
    out.append(
        "- Output formats differ between the tools (Miller prints '-' for an empty value, column "
        "and csvlook have their own layouts); each writes its own kind of aligned table, so the "
        "output sizes differ too. The two-pass copy writes as many bytes as kolvanta."
    )
    out.append(
        "- The 1 GB file is run with kolvanta, the two-pass copy and cat only: at the multiple of "
        "the input "
        "that Miller needs on the 100 MB file it would not fit in this machine's memory, and "
        "column would take minutes a run."
    )
    out.append("- csvlook runs on the small file only; it manages under 1 MB/s.")
    out.append(
        "- quoted100 and utf8100 are run with kolvanta in the default mode and in the mode each is "
        "made for, the two-pass copy and cat: their goals are against kolvanta's default mode."
    )
    for line in read_text(os.path.join(results_dir, "notes.txt")).strip().splitlines():
        out.append("- " + line)
    out.append("")


def chart_title(tool, table, cpus, default):
    """A chart's series name that says how many threads ran."""
    if tool == "kolvanta":
        seen = [entry["seen"] for (name, which), entry in table.items()
                if which == "kolvanta" and name in GOAL_FILES and entry["seen"]]
        if seen:
            return "kolvanta, default: %d threads of %d cores" % (max(seen), cpus)
        return "kolvanta, default threads (%d of %d cores)" % (default, cpus)
    return {"mlr": "Miller"}.get(tool, label_of(tool, default))


def write_chart_data(path, table, cpus, default):
    """Per input (rows) and tool, three columns: the MB/s of the median run,
    of the slowest and of the fastest; '-' in all three where the tool did
    not run on that input."""
    tools = ("kolvanta-1", "kolvanta-2", "kolvanta-4", "kolvanta", "copy2-1", "copy2-2", "copy2-4",
             "copy2", "mlr", "column")
    labels = {"small": "10 columns, 2 MB", "ten100": "10 columns, 100 MB", "ten1g": "10 columns, 1 GB",
              "wide": "400 columns, 100 MB", "narrow": "2 columns, 53 MB"}
    with open(path, "w", encoding="utf-8") as f:
        header = ["input"]
        for tool in tools:
            header += ['"%s"' % chart_title(tool, table, cpus, default), '"slowest"', '"fastest"']
        f.write("\t".join(header) + "\n")
        for name in ("small",) + GOAL_FILES:
            if (name, "kolvanta") not in table:
                continue
            cells = []
            for tool in tools:
                entry = table.get((name, tool), {})
                timing = entry.get("timing") or {}
                if not entry.get("mbps"):
                    cells += ["-", "-", "-"]
                    continue
                megabytes = entry["input"] / MB
                slowest = megabytes / timing["max"] if timing.get("max") else entry["mbps"]
                fastest = megabytes / timing["min"] if timing.get("min") else entry["mbps"]
                cells += [fmt(entry["mbps"], 1), fmt(slowest, 1), fmt(fastest, 1)]
            f.write('"%s"\t%s\n' % (labels[name], "\t".join(cells)))


def render(results_dir, args):
    rows, timings, shapes = load(results_dir)
    table = measurements(rows, timings)
    build = dict(
        line.split(" ", 1)
        for line in read_text(os.path.join(results_dir, "build.txt")).splitlines()
        if " " in line
    )
    cpus = int(build.get("cpus", os.cpu_count()))
    default = int(build.get("default_threads", cpus))
    cap = read_text(os.path.join(results_dir, "hostile-cap.txt")).strip()
    out = []
    render_header(out, results_dir, args, cpus)
    render_inputs(out, table, shapes)
    hostile = render_goals(out, results_dir, table, shapes, cpus, default)
    render_modes(out, results_dir, table, shapes, default)
    if hostile:
        render_hostile(out, results_dir, hostile, int(cap) if cap.isdigit() else None)
    render_scaling(out, table, cpus, default)
    if args.chart_data:
        out.append("## Throughput")
        out.append("")
        out.append("![MB/s per tool and thread count](throughput.png)")
        out.append("")
    render_times(out, table, default)
    render_peers(out, table)
    render_notes(out, results_dir)
    if args.chart_data:
        write_chart_data(args.chart_data, table, cpus, default)
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("results_dir")
    parser.add_argument("results_md")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--large-runs", type=int, default=3)
    parser.add_argument("--peer-runs", type=int, default=3)
    parser.add_argument("--kolvanta", default="build/release/kolvanta")
    parser.add_argument("--chart-data", help="where the MB/s table for the chart goes")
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
