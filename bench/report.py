#!/usr/bin/env python3
"""Reads the benchmark programs' JSON files in a folder (as bench/run.sh
leaves them) and prints each piece's ratio to its floor, then one table of
the goals: action, size, Travik, floor, ratio, goal, met or not.

    python3 bench/report.py FOLDER
"""
import json
import os
import re
import sys

folder = sys.argv[1]


def load(name):
    """name -> median run of FOLDER/name, {} when the file is missing."""
    try:
        with open(os.path.join(folder, name)) as f:
            runs = json.load(f)["benchmarks"]
    except (OSError, ValueError, KeyError):
        return {}
    median = {}
    single = {}
    for run in runs:
        if run.get("error_occurred"):
            continue
        key = re.sub(r"/(min_time|min_warmup_time|iterations):[0-9.]+|/real_time|/manual_time", "", run["run_name"])
        if run.get("aggregate_name") == "median":
            median[key] = run
        elif run.get("run_type") == "iteration":
            single[key] = run  # one repetition: no aggregates
    return {**single, **median}


def ms(run):
    return run["real_time"] if run is not None else None


# Ways to the same piece: the service alone, and the screen's path (a worker
# thread and an event loop that keeps turning).
ways = {"travik": "", "travik_screen": " (screen)"}


def details(caption, name):
    runs = load(name)
    if not runs:
        return
    print(f" {caption}:")
    startup = ms(runs.get("sqlite3_startup"))
    idle = runs.get("event_loop_idle", {}).get("stall_ms")
    names = sorted(n for n in runs if n.rsplit("/", 1)[-1] in ways)
    for name in names:
        run = runs[name]
        piece, way = name.rsplit("/", 1)
        label = piece + ways[way]
        travik = ms(run)
        per_call = run.get("per_call") == 1
        floors = sorted(n for n in runs
                        if n.startswith(piece + "/") and not n.removeprefix(piece + "/").startswith("travik"))
        if not floors:
            print(f"  {label}: {travik:.2f} ms")
        for floor_name in floors:
            floor = ms(runs[floor_name])
            variant = floor_name.removeprefix(piece + "/")
            line = f"  {label}: {travik / floor:.2f}x of {variant}"
            if per_call:
                line += " (per call, both warm)"
            elif variant.startswith("sqlite3") and startup is not None and floor > startup:
                line += f" ({travik / (floor - startup):.2f}x net of its {startup:.1f} ms start-up)"
            line += f"  [travik {travik:.2f} ms, {variant} {floor:.2f} ms]"
            print(line)
        if "stall_ms" in run:
            line = f"  {label}: the event loop stood still for {run['stall_ms']:.1f} ms at most"
            if "stalls_over_a_frame" in run:
                line += f", {run['stalls_over_a_frame']:.0f} times longer than a frame (16.7 ms)"
            if idle is not None:
                line += f"; {idle:.1f} ms with nothing to do"
            print(line)
        if "max_gui_stall_ms" in run:
            print(f"  {label}: the window's longest stall {run['max_gui_stall_ms']:.0f} ms")
        workbook = runs.get(name + "_xlsx")
        if workbook is not None:
            print(f"  {label}, Excel workbook: {ms(workbook) / travik:.2f}x of the CSV"
                  f"  [xlsx {ms(workbook):.2f} ms, csv {travik:.2f} ms]")


print()
print("Ratios to the floor (medians; 'per call' pieces are slopes over repetitions in one process,")
print("others take sqlite3's start-up off an sqlite3 floor as 'net'):")
for caption, name in [
    ("dashboard, 10k", "dashboard.json"), ("dashboard, 100k", "dashboard_100k.json"),
    ("export, 1,000,000 visits", "export.json"), ("export, a year of 10,000 members", "export_year.json"),
    ("backup, 100 MB", "backup.json"), ("backup page, 100 MB", "backup_page.json"),
    ("members, 10k", "members.json"), ("members, 100k", "members_100k.json"),
    ("start-up, 10k", "startup.json"), ("start-up, 100k", "startup_100k.json"),
    ("profile, 10k", "profile.json"), ("profile, 100k", "profile_100k.json"),
    ("attendance, 10k", "attendance.json"), ("attendance, 100k", "attendance_100k.json"),
    ("fees, 10k", "fees.json"), ("fees, 100k", "fees_100k.json"),
    ("reports, 10k", "reports.json"), ("reports, 100k", "reports_100k.json"),
    ("expenses and packages, 10k", "screens.json"), ("expenses and packages, 100k", "screens_100k.json"),
    ("import", "import.json"), ("GUI thread, 10k", "gui.json"), ("GUI thread, 100k", "gui_100k.json"),
]:
    details(caption, name)

# The goals table.
rows = []


def add(action, size, travik, floor, goal, measure=None, note=""):
    """A ratio row; goal None means shown for growth only."""
    if travik is None or floor is None or floor <= 0:
        rows.append((action, size, "not measured", "", "", f"{goal}x" if goal else "-", "not measured", note))
        return
    ratio = travik / floor if measure is None else measure
    verdict = "-" if goal is None else ("met" if ratio <= goal else "MISSED")
    rows.append((action, size, f"{travik:.2f} ms", f"{floor:.2f} ms", f"{ratio:.2f}x",
                 f"<= {goal}x" if goal else "(growth)", verdict, note))


def piece(runs, name, way="travik"):
    return ms(runs.get(f"{name}/{way}"))


def net_floor(runs, name, variant="sqlite3"):
    """A floor without sqlite3's start-up, unless it is already per call."""
    run = runs.get(f"{name}/{variant}")
    if run is None:
        return None
    if run.get("per_call") == 1:
        return ms(run)
    startup = ms(runs.get("sqlite3_startup"))
    return ms(run) - startup if startup is not None and ms(run) > startup else ms(run)


sizes = [("10k", ""), ("100k", "_100k")]
for size, suffix in sizes:
    startup = load(f"startup{suffix}.json")
    dashboard = load(f"dashboard{suffix}.json")
    goal = 1.3 if size == "10k" else None
    if size == "10k":
        add("exec -> first frame, new gym", "new", piece(startup, "first_frame_new_gym"),
            piece(startup, "first_frame_new_gym", "window"), 1.3, note="floor: bare QMainWindow + QLabel")
    add("exec -> first frame", size, piece(startup, "first_frame"), piece(startup, "first_frame", "window"), goal,
        note="floor: bare QMainWindow + QLabel")
    dashboard_sql = net_floor(dashboard, "dashboard_load")
    window = piece(startup, "settled", "window")
    add("exec -> settled dashboard", size, piece(startup, "settled"),
        window + dashboard_sql if window is not None and dashboard_sql is not None else None,
        1.5 if size == "10k" else None, note="floor: bare window + the dashboard's SQL by sqlite3")
    if size == "10k":
        add("exec -> settled, new gym", "new", piece(startup, "settled_new_gym"),
            piece(startup, "settled_new_gym", "window"), None, note="floor: bare window")

for size, suffix in sizes:
    members = load(f"members{suffix}.json")
    add("loading all members", size, piece(members, "get_all_members"), net_floor(members, "get_all_members"), 1.3,
        note="floor: the same SELECT by sqlite3, per call")
for size, suffix in sizes:
    members = load(f"members{suffix}.json")
    travik = piece(members, "members_search")
    scan = piece(members, "members_search", "scan")
    if size == "100k" and travik is not None and scan is not None:
        ratio = travik / scan
        verdict = "met" if ratio <= 3.0 and travik < 16.0 else "MISSED"
        rows.append(("one search keystroke", size, f"{travik:.2f} ms", f"{scan:.2f} ms", f"{ratio:.2f}x",
                     "<= 3x, < 16 ms", verdict, "floor: plain substring scan"))
    else:
        add("one search keystroke", size, travik, scan, None if size == "10k" else 3.0,
            note="floor: plain substring scan")

backup = load("backup.json")
add("automatic backup, 100 MB", "100 MB", piece(backup, "backup"), piece(backup, "backup", "sqlite3_quick_checked"),
    1.2, note="floor: .backup, then quick_check of the copy; Travik runs integrity_check")
add("automatic backup, same check", "100 MB", piece(backup, "backup"), piece(backup, "backup", "sqlite3_checked"),
    None, note="floor: .backup, then integrity_check of the copy")
page = load("backup_page.json")
add("restore, 100 MB", "100 MB", piece(page, "restore_page"), piece(page, "restore_page", "sqlite3"), 1.5,
    note="floor: cp + quick_check + .backup of the current data + .restore; Travik: integrity_check twice")

screens = [
    ("dashboard, first load of a day", "dashboard{}.json", "dashboard_screen"),
    ("dashboard data, first load of a day", "dashboard{}.json", "dashboard_load"),
    ("dashboard, return (sweep again)", "dashboard{}.json", "sweep_again"),
    ("attendance reload", "attendance{}.json", "attendance_load"),
    ("attendance first show", "attendance{}.json", "attendance_open"),
    ("mark all present", "attendance{}.json", "mark_all_present"),
    ("fee collection reload", "fees{}.json", "fees_load"),
    ("reports, week", "reports{}.json", "reports_week"),
    ("reports, month", "reports{}.json", "reports_month"),
    ("reports, year", "reports{}.json", "reports_year"),
    ("expenses overview", "screens{}.json", "expenses_load"),
    ("packages list", "screens{}.json", "packages_load"),
]
for label, pattern, name in screens:
    for size, suffix in sizes:
        runs = load(pattern.format(suffix))
        if f"{name}/travik" not in runs and size == "100k":
            continue
        add(label, size, piece(runs, name), net_floor(runs, name), 2.0 if size == "10k" else None,
            note="floor: its SQL by sqlite3")
for size, suffix in sizes:
    profile = load(f"profile{suffix}.json")
    add("member profile open", size, piece(profile, "profile_open"), piece(profile, "profile_open", "sqlite3"),
        2.0 if size == "10k" else None, note="floor: its SQL by sqlite3, whole run (gross)")
imported = load("import.json")
add("import of 10,000 members", "10k", piece(imported, "import"), net_floor(imported, "import"), 2.0,
    note="floor: sqlite3 .import")
exported = load("export.json")
add("attendance export, 1M visits", "1M", piece(exported, "export_attendance"),
    net_floor(exported, "export_attendance", "sqlite3_single_query"), 1.5, note="floor: one joined query")

# The GUI thread's longest stall and the memory, from the GUI program's
# counters (stall_ms, rss_mb on gui/<action>).
stall_goals = {"10k": 16.0, "100k": 50.0}
memory_goals = {"10k": 20.0, "100k": 80.0}
for size, suffix in sizes:
    gui = load(f"gui{suffix}.json")
    actions = sorted(n for n in gui if n.startswith("gui/") and n != "gui/bare_window" and "stall_ms" in gui[n])
    if not actions:
        rows.append(("longest GUI-thread stall", size, "not measured", "", "", f"<= {stall_goals[size]:.0f} ms",
                     "not measured", "bench/gui is not in this tree"))
    for name in actions:
        stall = gui[name]["stall_ms"]
        rows.append((f"stall: {name.removeprefix('gui/')}", size, f"{stall:.1f} ms", "", "",
                     f"<= {stall_goals[size]:.0f} ms", "met" if stall <= stall_goals[size] else "MISSED",
                     "longest GUI-thread stall"))
    bare = gui.get("gui/bare_window", {}).get("rss_mb")
    with_rss = [n for n in gui if n.startswith("gui/") and n != "gui/bare_window" and "rss_mb" in gui[n]]
    members_open = [n for n in with_rss if "member" in n] or with_rss
    if bare is None or not members_open:
        rows.append(("memory, members list open", size, "not measured", "", "", f"+{memory_goals[size]:.0f} MB",
                     "not measured", "bench/gui is not in this tree"))
    else:
        rss = max(gui[n]["rss_mb"] for n in members_open)
        extra = rss - bare
        rows.append(("memory, members list open", size, f"{rss:.1f} MB", f"{bare:.1f} MB", f"+{extra:.1f} MB",
                     f"<= +{memory_goals[size]:.0f} MB", "met" if extra <= memory_goals[size] else "MISSED",
                     "over gui/bare_window"))

print()
print("Goals (medians of the runs above):")
header = ("action", "size", "Travik", "floor", "ratio", "goal", "met", "floor / note")
widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
line = "  ".join(h.ljust(w) for h, w in zip(header, widths))
print(line)
print("-" * len(line))
for r in rows:
    print("  ".join(str(c).ljust(w) for c, w in zip(r, widths)))
