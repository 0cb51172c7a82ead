#!/usr/bin/env bash
# Builds the benchmarks if needed, generates the demo databases (a year of a
# 10,000-member gym, two larger files for the export and the backup, and five
# years of a 100,000-member gym) into a scratch folder, runs the programs and
# prints each measurement as a ratio to its floor (the sqlite3 command, or a
# bare Qt window for the start-up; medians of 5 repetitions), then one table
# of the goals (bench/report.py).
#
#   bench/run.sh [Google Benchmark flags, e.g. --benchmark_filter=sweep]
#
# BUILD_DIR    build folder (default: build-bench in the repository)
# BENCH_TMP    where the scratch folder goes (default: /dev/shm when writable,
#              so that fsync costs neither side anything; else $TMPDIR or /tmp)
# REPETITIONS  repetitions per benchmark (default 5)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
repetitions="${REPETITIONS:-5}"

need=()
command -v sqlite3 >/dev/null || need+=(sqlite3)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
[ -f /usr/include/sqlite3.h ] || need+=(libsqlite3-dev)
command -v python3 >/dev/null || need+=(python3)
command -v ninja >/dev/null || need+=(ninja-build)
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null; then
        echo "installing ${need[*]}" >&2
        apt-get install -y --no-install-recommends "${need[@]}" >&2
    else
        echo "missing: ${need[*]} (apt-get install ${need[*]})" >&2
        exit 1
    fi
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTRAVIK_BUILD_TESTS=OFF >&2
fi
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
case "$build_type" in
    Release | RelWithDebInfo) ;;
    *) echo "$build is a '$build_type' build; benchmarks need Release or RelWithDebInfo" >&2; exit 1 ;;
esac
ninja -C "$build" travik_demo_data_tool bench_dashboard bench_export_attendance bench_backup bench_members \
    bench_startup bench_profile bench_backup_page bench_attendance bench_fees bench_reports bench_import bench_screens >&2

# Helper programs that may not be in this tree (the GUI-thread stall and
# memory measure) are built and run when they are.
optional_targets=()
if ninja -C "$build" -t targets all 2>/dev/null | grep -q '^bench_gui:'; then
    optional_targets+=(bench_gui)
    ninja -C "$build" bench_gui >&2
fi

if [ -z "${BENCH_TMP:-}" ]; then
    if [ -d /dev/shm ] && [ -w /dev/shm ]; then BENCH_TMP=/dev/shm; else BENCH_TMP="${TMPDIR:-/tmp}"; fi
fi
scratch="$(mktemp -d "$BENCH_TMP/travik_bench.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

generator="$build/tools/demo_data/travik_demo_data"
echo "generating the demo databases in $scratch" >&2
"$generator" --out "$scratch/dashboard.db" --members 10000 --days 365 2>"$scratch/dashboard_gen.log" &
dashboard_gen=$!
"$generator" --out "$scratch/export.db" --members 10000 --days 365 --attendance-rows 1000000 \
    2>"$scratch/export_gen.log" &
export_gen=$!
# About 100 MB: the backup's measure.
"$generator" --out "$scratch/backup.db" --members 10000 --days 365 --attendance-rows 1150000 \
    2>"$scratch/backup_gen.log" &
backup_gen=$!
# A large gym: 100,000 members and five years of history (about 2.2 million
# payments; 5 million visits, about 650 MB).
"$generator" --out "$scratch/gym100k.db" --members 100000 --days 1825 --attendance-rows 5000000 \
    2>"$scratch/gym100k_gen.log" &
gym100k_gen=$!
# All before the first measure: a generator still running would load the
# machine under it.
wait "$dashboard_gen" || { cat "$scratch/dashboard_gen.log" >&2; exit 1; }
wait "$export_gen" || { cat "$scratch/export_gen.log" >&2; exit 1; }
wait "$backup_gen" || { cat "$scratch/backup_gen.log" >&2; exit 1; }
wait "$gym100k_gen" || { cat "$scratch/gym100k_gen.log" >&2; exit 1; }
tail -n 2 "$scratch/dashboard_gen.log" "$scratch/export_gen.log" "$scratch/backup_gen.log" \
    "$scratch/gym100k_gen.log" >&2

# Interleaving the repetitions of all benchmarks spreads the machine's noise
# evenly over each piece and its floor.
flags=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
    --benchmark_enable_random_interleaving=true --benchmark_out_format=json)
run() { # program json database [flags]
    local program="$1" json="$2" database="$3"
    shift 3
    local db_flag=()
    [ -n "$database" ] && db_flag=(--db="$database")
    TMPDIR="$scratch" "$build/bench/$program" "${db_flag[@]}" "${flags[@]}" --benchmark_out="$scratch/$json" "$@"
}
run dashboard/bench_dashboard dashboard.json "$scratch/dashboard.db" "$@"
run export/bench_export_attendance export.json "$scratch/export.db" "$@"
# The export again on the gym of a year: 10,000 members, about 590,000 visits.
run export/bench_export_attendance export_year.json "$scratch/dashboard.db" "$@"
run backup/bench_backup backup.json "$scratch/backup.db" "$@"
run members/bench_members members.json "$scratch/dashboard.db" "$@"
run profile/bench_profile profile.json "$scratch/dashboard.db" "$@"
run attendance/bench_attendance attendance.json "$scratch/dashboard.db" "$@"
run fees/bench_fees fees.json "$scratch/dashboard.db" "$@"
# Offscreen: the backup page's "Run Now", with the window's longest stall as a counter.
run settings/bench_backup_page backup_page.json "$scratch/backup.db" "$@"
# Offscreen: the programs it starts need no display.
run startup/bench_startup startup.json "$scratch/dashboard.db" "$@"
run reports/bench_reports reports.json "$scratch/dashboard.db" "$@"
run screens/bench_screens screens.json "$scratch/dashboard.db" "$@"
# A register of 10,000 members from a CSV file into a new gym.
run import/bench_import import.json "" "$@"
if [ ${#optional_targets[@]} -gt 0 ]; then
    run gui/bench_gui gui.json "$scratch/dashboard.db" "$@"
fi

# The same actions on the large gym, so that growth shows. Pieces that copy
# the whole file before every iteration (the first load of a day, Mark All
# Present) run once per repetition there.
large="$scratch/gym100k.db"
run members/bench_members members_100k.json "$large" "$@"
run startup/bench_startup startup_100k.json "$large" "$@"
run dashboard/bench_dashboard dashboard_100k.json "$large" \
    --benchmark_filter='^(dashboard_load|sweep_again|member_stats|today_|attendance_for_date|sqlite3_startup)' "$@"
run reports/bench_reports reports_100k.json "$large" "$@"
run screens/bench_screens screens_100k.json "$large" "$@"
run attendance/bench_attendance attendance_100k.json "$large" --benchmark_filter='^(attendance_|sqlite3_startup)' "$@"
run profile/bench_profile profile_100k.json "$large" "$@"
# Every payment of five years loads at each reload (about 2.2 million): one repetition.
run fees/bench_fees fees_100k.json "$large" --benchmark_repetitions=1 "$@"
if [ ${#optional_targets[@]} -gt 0 ]; then
    run gui/bench_gui gui_100k.json "$large" "$@"
fi

python3 "$root/bench/report.py" "$scratch"
