#!/bin/sh
# Builds the fuzz targets with clang and libFuzzer and runs each one for a
# bounded time, starting from its committed seed corpus. New inputs go to a
# working corpus inside the build folder, never into fuzz/corpus/. Any
# finding (a broken property, a sanitizer report, a crash, a leak or a hang)
# makes the script fail; the input that caused it is kept as an artifact.
#
# Usage: fuzz/run.sh [-t SECONDS] [-p PARALLEL] [-b BUILD_DIR] [-n] [TARGET...]
#   -t SECONDS   time for each target (default 30), libFuzzer's -max_total_time
#   -p PARALLEL  how many targets run at once (default 1)
#   -b BUILD_DIR the build folder (default build/fuzz in the repository)
#   -n           run without building first
#   TARGET       trim, integer, stream or conversion (default: all)
set -u

Root=$(cd "$(dirname "$0")/.." && pwd)
Seconds=30
Parallel=1
Build=$Root/build/fuzz
BuildFirst=1
while getopts t:p:b:n Option; do
    case $Option in
    t) Seconds=$OPTARG ;;
    p) Parallel=$OPTARG ;;
    b) Build=$OPTARG ;;
    n) BuildFirst=0 ;;
    *)
        sed -n '9,15p' "$0" >&2
        exit 2
        ;;
    esac
done
shift $((OPTIND - 1))
Targets=${*:-trim integer stream conversion}

if [ "$BuildFirst" = 1 ]; then
    CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$Root" -B "$Build" -DCMAKE_BUILD_TYPE=Release \
        -DKOLVANTA_FUZZ=ON -DKOLVANTA_TESTS=OFF >/dev/null || exit 1
    cmake --build "$Build" -j "$(nproc)" || exit 1
fi

# RunTarget NAME: one bounded run; its log lands in logs/NAME.log.
RunTarget() {
    Name=$1
    Binary=$Build/fuzz/kolvanta_fuzz_$Name
    Work=$Build/corpus/$Name
    Artifacts=$Build/artifacts/$Name
    mkdir -p "$Work" "$Artifacts" "$Build/logs"
    # Artifacts of earlier runs stay; only those newer than this count.
    : >"$Build/logs/$Name.start"
    Dictionary=
    if [ -f "$Root/fuzz/$Name.dict" ]; then
        Dictionary=-dict=$Root/fuzz/$Name.dict
    fi
    # shellcheck disable=SC2086 # an empty dictionary option is no word
    "$Binary" -max_total_time="$Seconds" -timeout=25 -print_final_stats=1 \
        -artifact_prefix="$Artifacts/" $Dictionary "$Work" "$Root/fuzz/corpus/$Name" \
        >"$Build/logs/$Name.log" 2>&1
    echo $? >"$Build/logs/$Name.status"
}

# Summary NAME: the verdict line of one target, false on a finding.
Summary() {
    Name=$1
    Log=$Build/logs/$Name.log
    Status=$(cat "$Build/logs/$Name.status" 2>/dev/null || echo missing)
    Runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$Log")
    Speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$Log")
    Added=$(sed -n 's/^stat::new_units_added: *//p' "$Log")
    Memory=$(sed -n 's/^stat::peak_rss_mb: *//p' "$Log")
    Found=$(find "$Build/artifacts/$Name" -type f -newer "$Build/logs/$Name.start" | wc -l |
        tr -d ' ')
    printf '%-10s %ss  runs %s  exec/s %s  new units %s  peak rss %s MB  artifacts %s  status %s\n' \
        "$Name" "$Seconds" "${Runs:-?}" "${Speed:-?}" "${Added:-?}" "${Memory:-?}" "$Found" "$Status"
    if [ "$Status" != 0 ] || [ "$Found" != 0 ]; then
        printf '  finding in %s; the log ends:\n' "$Name"
        find "$Build/artifacts/$Name" -type f -newer "$Build/logs/$Name.start" | sed 's/^/    /'
        tail -n 40 "$Log" | sed 's/^/    /'
        return 1
    fi
    return 0
}

Running=0
for Name in $Targets; do
    if [ ! -x "$Build/fuzz/kolvanta_fuzz_$Name" ]; then
        echo "no fuzz target $Name in $Build" >&2
        exit 2
    fi
    rm -f "$Build/logs/$Name.status"
    RunTarget "$Name" &
    Running=$((Running + 1))
    if [ "$Running" -ge "$Parallel" ]; then
        wait
        Running=0
    fi
done
wait

Result=0
for Name in $Targets; do
    Summary "$Name" || Result=1
done
exit $Result
