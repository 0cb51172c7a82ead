#!/usr/bin/env bash
# Builds the benchmarks if needed, generates the two demo databases into a
# scratch folder, runs the three programs and prints each measurement as a
# ratio to its floor (the sqlite3 command, or a bare Qt window for the
# start-up; medians of 5 repetitions).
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
    bench_startup bench_profile bench_backup_page bench_attendance bench_fees bench_reports bench_import bench_gui >&2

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
wait "$dashboard_gen" || { cat "$scratch/dashboard_gen.log" >&2; exit 1; }
wait "$export_gen" || { cat "$scratch/export_gen.log" >&2; exit 1; }
wait "$backup_gen" || { cat "$scratch/backup_gen.log" >&2; exit 1; }
tail -n 2 "$scratch/dashboard_gen.log" "$scratch/export_gen.log" "$scratch/backup_gen.log" >&2

# Interleaving the repetitions of all benchmarks spreads the machine's noise
# evenly over each piece and its floor.
flags=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
    --benchmark_enable_random_interleaving=true --benchmark_out_format=json)
TMPDIR="$scratch" "$build/bench/dashboard/bench_dashboard" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/dashboard.json" "$@"
TMPDIR="$scratch" "$build/bench/export/bench_export_attendance" --db="$scratch/export.db" \
    "${flags[@]}" --benchmark_out="$scratch/export.json" "$@"
# The export again on the gym of a year: 10,000 members, about 590,000 visits.
TMPDIR="$scratch" "$build/bench/export/bench_export_attendance" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/export_year.json" "$@"
TMPDIR="$scratch" "$build/bench/backup/bench_backup" --db="$scratch/backup.db" \
    "${flags[@]}" --benchmark_out="$scratch/backup.json" "$@"
TMPDIR="$scratch" "$build/bench/members/bench_members" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/members.json" "$@"
TMPDIR="$scratch" "$build/bench/profile/bench_profile" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/profile.json" "$@"
TMPDIR="$scratch" "$build/bench/attendance/bench_attendance" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/attendance.json" "$@"
TMPDIR="$scratch" "$build/bench/fees/bench_fees" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/fees.json" "$@"
# Offscreen: the backup page's "Run Now", with the window's longest stall as a counter.
TMPDIR="$scratch" "$build/bench/settings/bench_backup_page" --db="$scratch/backup.db" \
    "${flags[@]}" --benchmark_out="$scratch/backup_page.json" "$@"
# Offscreen: the programs it starts need no display.
TMPDIR="$scratch" "$build/bench/startup/bench_startup" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/startup.json" "$@"
TMPDIR="$scratch" "$build/bench/reports/bench_reports" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/reports.json" "$@"
# Offscreen: the real window, each action's longest GUI-thread stall and the
# resident memory with the members list open (counters stall_ms, rss_mb).
TMPDIR="$scratch" "$build/bench/gui/bench_gui" --db="$scratch/dashboard.db" \
    "${flags[@]}" --benchmark_out="$scratch/gui.json" "$@"
# A register of 10,000 members from a CSV file into a new gym.
TMPDIR="$scratch" "$build/bench/import/bench_import" "${flags[@]}" --benchmark_out="$scratch/import.json" "$@"

python3 - "$scratch/dashboard.json" "export, 1,000,000 visits=$scratch/export.json" \
    "export, a year of 10,000 members=$scratch/export_year.json" \
    "$scratch/backup.json" "$scratch/members.json" "$scratch/startup.json" "$scratch/profile.json" \
    "$scratch/backup_page.json" "$scratch/attendance.json" "$scratch/fees.json" "$scratch/reports.json" \
    "$scratch/import.json" <<'EOF'
import json
import re
import sys

# The headline pieces and their targets (ratio to the floor at most; net of
# sqlite3's start-up unless "gross": the profile's page build has no part in
# the floor, whose whole run is the measure it is held to).
targets = {"dashboard_screen": ("dashboard screen", 2.0), "dashboard_load": ("dashboard", 2.0),
           "export_attendance": ("export", 1.5), "backup": ("backup", 1.2),
           "get_all_members": ("members load", 2.0), "members_search": ("members search", 3.0),
           "first_frame": ("start-up to the first frame", 1.3), "settled": ("start-up to the settled main screen", 1.3),
           "profile_open": ("profile open", 2.0, "gross"),
           "attendance_load": ("attendance load", 2.0), "mark_all_present": ("mark all present", 2.0),
           "fees_load": ("fees load", 2.0),
           "reports_week": ("reports week", 2.0), "reports_month": ("reports month", 2.0),
           "reports_year": ("reports year", 2.0), "import": ("import of 10,000 members", 2.0)}
# Pieces held to a time of their own (ms), whatever their floor: one frame.
limits = {"history_search": ("history search", 16.0)}
# Where a piece's target holds against one floor only: the export's own
# statements leave the member's columns to the program, so only the single
# query writes the same file; the backup checks its copy with integrity_check,
# as the checked floor does.
target_floor = {"export_attendance": "sqlite3_single_query", "backup": "sqlite3_checked"}
# Ways to the same piece: the service alone, and the screen's path (a worker
# thread and an event loop that keeps turning).
ways = {"travik": "", "travik_screen": " (screen)"}

print()
print("Ratios to the floor (medians; 'net' takes sqlite3's start-up off an sqlite3 floor):")
for argument in sys.argv[1:]:
    # "caption=path" names the database a program ran on.
    caption, _, path = argument.rpartition("=")
    if caption:
        print(f" {caption}:")
    try:
        with open(path) as f:
            runs = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        continue
    median = {}
    stall = {}
    finishing = {}
    late = {}
    for run in runs:
        if run.get("aggregate_name") != "median" or run.get("error_occurred"):
            continue
        name = re.sub(r"/(min_time|min_warmup_time|iterations):[0-9.]+|/real_time|/manual_time", "", run["run_name"])
        median[name] = run["real_time"]
        if "stall_ms" in run:
            stall[name] = run["stall_ms"]
        if "finishing_ms" in run:
            finishing[name] = run["finishing_ms"]
        if "stalls_over_a_frame" in run:
            late[name] = run["stalls_over_a_frame"]
    startup = median.get("sqlite3_startup")
    # The pieces with a target first, then the others by name.
    names = sorted((n for n in median if n.rsplit("/", 1)[-1] in ways),
                   key=lambda n: (n.rsplit("/", 1)[0] not in targets, n))
    for name in names:
        travik = median[name]
        piece, way = name.rsplit("/", 1)
        label, target, *basis = targets.get(piece, (piece, None))
        label += ways[way]
        if piece in limits:
            limit = limits[piece][1]
            print(f"  {limits[piece][0]}: {travik:.2f} ms  limit {limit} ms: {'met' if travik < limit else 'MISSED'}")
        floors = sorted(n for n in median
                        if n.startswith(piece + "/") and not n.removeprefix(piece + "/").startswith("travik"))
        for floor_name in floors:
            floor = median[floor_name]
            variant = floor_name.removeprefix(piece + "/")
            ratio = travik / floor
            sqlite3 = variant.startswith("sqlite3") and startup is not None
            net = travik / (floor - startup) if sqlite3 and floor > startup else ratio
            line = f"  {label}: {ratio:.2f}x of {variant}"
            if sqlite3:
                line += f" ({net:.2f}x net of its {startup:.1f} ms start-up)"
            line += f"  [travik {travik:.2f} ms, {variant} {floor:.2f} ms]"
            if target is not None and target_floor.get(piece, variant) == variant:
                measure = ratio if basis == ["gross"] else net
                line += f"  target {target}x{' gross' if basis else ''}: {'met' if measure <= target else 'MISSED'}"
            print(line)
        idle = stall.get("event_loop_idle")
        def loop_line(way, key):
            line = f"  {label}{way}: the event loop stood still for {stall[key]:.1f} ms at most"
            line += f", {late.get(key, 0):.0f} times longer than a frame (16.7 ms)"
            line += f"; {idle:.1f} ms with nothing to do" if idle is not None else ""
            print(line)
        if name in stall:
            loop_line("", name)
        workbook = name + "_xlsx"
        if workbook in median:
            print(f"  {label}, Excel workbook: {median[workbook] / travik:.2f}x of the CSV"
                  f"  [xlsx {median[workbook]:.2f} ms, csv {travik:.2f} ms]")
            if workbook in stall:
                loop_line(", Excel workbook", workbook)
                print(f"  {label}, Excel workbook: {finishing.get(workbook, 0):.0f} ms from the last row to the"
                      " file (compression)")
EOF
