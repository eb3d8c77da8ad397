#!/usr/bin/env python3
"""Turns the raw figures of bench/run.sh into the Markdown table of
bench/RESULTS.md: medians, spreads and ratios, never a single absolute time.

    report.py RAW_DIR CATALOG_JSON > RESULTS.md
"""

import csv
import glob
import json
import os
import statistics
import sys

# What the figures are judged against.
FINAL_VS_CHINESE = 1.10     # kesmira's final pixels at most this many times the Chinese baseline's
MAP_VS_BARE = 1.10          # kesmira's MapNotify at most this many times the bare Qt program's
STARTUP_VS_VLC = 0.75       # "well ahead of VLC": at most this many times VLC's
MEMORY_VS_CHINESE = 1.10    # peak memory at most this many times the Chinese baseline's
VS_TEXT_FLOOR = 1.10        # final pixels, map and peak memory at most this many times the text floor's
FIRST_POPUP_WORST_MS = 16.0  # the largest menu's first pop-up, worst run: one 60 Hz frame
FIRST_POPUP_MEDIAN_MS = 10.0  # and its median
FRAME_MS = 16.0             # one 60 Hz frame
OPEN_TARGET_MS = 2.0
SINGLE_INSTANCE_MS = 5.0   # the single-launcher check, before the first paint
HANDLER_START_MS = 50.0     # from the call to the registered handler's start, GIO under UTF-8
# A user's own list of 50,000 entries
LIST_IMPORT_MS = 1000.0
LIST_STARTUP_UNCHANGED = 1.05  # start-up with the list present within this many times without
LIST_KEYSTROKE_MS = 5.0
LIST_MEMORY_MB = 30.0
LIST_GROUP_MENU_MS = 100.0

LABELS = {
    "kesmira": "kesmira",
    "kesmira-lists": "kesmira with a user's list of 50,000 entries in its data folder (through `env`)",
    "kesmira-empty": "kesmira with an empty data folder (through `env`, as the one above)",
    "textfloor": "text floor (the same window with every caption of kesmira's main window as plain labels, "
                 "in its faces, sizes, colours and places)",
    "chineseqt": "Chinese baseline (the same window, a Chinese paragraph and a Latin line in kesmira's fonts)",
    "bareqt": "bare Qt Widgets (one frameless 514 × 370 window)",
    "vlc": "VLC, Qt interface (`vlc -I qt`)",
}


def read_tsv(path):
    with open(path, newline="") as f:
        return list(csv.DictReader(f, delimiter="\t"))


def number(text):
    try:
        return float(text)
    except (TypeError, ValueError):
        return None


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values), "n": len(values)}


def fmt(value, digits=1):
    return "n/a" if value is None else f"{value:.{digits}f}"


def ratio(a, b):
    return None if a is None or b is None or b == 0 else a / b


def verdict(ok):
    return "n/a" if ok is None else ("**met**" if ok else "**missed**")


def count_entries(entry):
    children = entry.get("children", [])
    return sum(1 + count_entries(child) for child in children)


def menu_facts(catalog_path):
    with open(catalog_path, encoding="utf-8") as f:
        catalog = json.load(f)
    facts = {}
    for carrier in catalog["carriers"]:
        total = 0
        for menu in carrier["menus"]:
            entries = count_entries(menu)
            total += entries
            facts[(carrier["name"], menu["name"])] = {
                "top": len(menu.get("children", [])), "all": entries}
        facts[(carrier["name"], None)] = {"menus": len(carrier["menus"]), "all": total}
    return facts


def benchmark_runs(path):
    """The per-run entries of a Google Benchmark JSON file, in milliseconds."""
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        return []
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
    runs = []
    for b in data.get("benchmarks", []):
        if b.get("run_type") != "iteration" or b.get("error_occurred"):
            continue
        k = scale[b.get("time_unit", "ns")]
        run = {"name": b.get("run_name", b["name"]), "ms": b["real_time"] * k}
        for key, value in b.items():
            if key.endswith("_ms") or key.endswith("MB") or key in ("entries", "handler_reached"):
                run[key] = value
        runs.append(run)
    return runs


def read_phases(path):
    """name -> list of milliseconds, from lines of "name=ms" pairs."""
    phases = {}
    try:
        lines = open(path).read().splitlines()
    except OSError:
        return phases
    for line in lines:
        for pair in line.split():
            name, _, value = pair.rpartition("=")
            v = number(value)
            if name and v is not None:
                phases.setdefault(name, []).append(v)
    return phases


def mapping_medians(raw, program):
    """mapping -> median resident KiB over the memory rounds (0 where absent)."""
    files = sorted(glob.glob(os.path.join(raw, f"smaps-{program}-*.tsv")))
    rounds = []
    for path in files:
        kb = {}
        for line in open(path):
            value, _, name = line.rstrip("\n").partition("\t")
            if number(value) is not None:
                kb[name] = number(value)
        rounds.append(kb)
    names = set().union(*rounds) if rounds else set()
    return {n: statistics.median([r.get(n, 0.0) for r in rounds]) for n in names}


def main():
    raw, catalog_path = sys.argv[1], sys.argv[2]
    meta = {row[0]: row[1] for row in csv.reader(open(os.path.join(raw, "meta.tsv")), delimiter="\t")
            if len(row) >= 2}
    facts = menu_facts(catalog_path)
    out = []
    w = out.append

    w("# Benchmark results")
    w("")
    w("Written by `bench/run.sh` (Release build, one Xvfb `1280x1024x24`, no window manager, "
      "no session bus, the tests' font set `tests/support/fonts.conf`; every measured program runs as the "
      "same non-root user). "
      "Each figure is a median over alternating runs of one session on one machine; "
      "compare figures of the same table only, through their ratios.")
    w("")
    w(f"- run: {meta.get('date', '?')}, commit {meta.get('commit', '?')}")
    w(f"- machine: {meta.get('cpu', '?')}, {meta.get('memory', '?')}, Linux {meta.get('kernel', '?')}")
    w(f"- Qt {meta.get('qt', '?')}, VLC {meta.get('vlc', '?')}, Google Benchmark {meta.get('benchmark', '?')}")
    w(f"- load average before / after: {meta.get('load_before', '?')} / {meta.get('load_after', '?')} "
      "(other work on the machine shows up as spread, and hits all programs alike as runs alternate)")
    w("")

    # -- Start-up ------------------------------------------------------------------
    startup = read_tsv(os.path.join(raw, "startup.tsv"))

    def by_program(column):
        return {p: spread([number(r.get(column)) for r in startup if r["program"] == p]) for p in LABELS}

    mapped = by_program("map_ms")
    final = by_program("final_ms")
    damage_events = by_program("damage_events")
    after_map = {p: spread([None if number(r.get("final_ms")) is None or number(r.get("map_ms")) is None
                            else number(r["final_ms"]) - number(r["map_ms"])
                            for r in startup if r["program"] == p]) for p in LABELS}
    rounds = {}
    for r in startup:
        rounds.setdefault(r["round"], {})[r["program"]] = r

    def per_round_ratio(column, a, b):
        """Median over the rounds of a's figure ÷ b's, both from the same round."""
        s_ = spread([ratio(number(v[a].get(column)), number(v[b].get(column)))
                     for v in rounds.values() if a in v and b in v])
        return s_["median"] if s_ else None

    def median_of(s_):
        return s_["median"] if s_ else None

    w(f"## Start-up ({meta.get('rounds', '?')} rounds)")
    w("")
    w("Each round runs every program one after another, the order rotating every round; "
      "each run is timed from `fork()` (`bench/mapwatch.cpp`).")
    w("")
    w("### Main window mapped")
    w("")
    w("To the first MapNotify of a top-level window, seen on the root window "
      "(SubstructureNotify selected before the start).")
    w("")
    w("| program | median ms | min ms | max ms | runs | median ÷ bare Qt median | median ÷ text floor median |")
    w("| --- | ---: | ---: | ---: | ---: | ---: | ---: |")
    map_bare = median_of(mapped["bareqt"])
    map_floor = median_of(mapped["textfloor"])
    for p, label in LABELS.items():
        s_ = mapped[p]
        if not s_:
            w(f"| {label} | n/a | | | 0 | | |")
            continue
        w(f"| {label} | {fmt(s_['median'])} | {fmt(s_['min'])} | {fmt(s_['max'])} | {s_['n']} | "
          f"{fmt(ratio(s_['median'], map_bare), 2)} | {fmt(ratio(s_['median'], map_floor), 2)} |")
    w("")

    w("### Final pixels")
    w("")
    w(f"To the last change of the window's pixels within {meta.get('damage_ms', '?')} ms of the map: "
      "a DAMAGE object on the root window, created before the start, reports every drawing; a rectangle "
      "counts when it meets the mapped window. For kesmira the two animated pictures are left out "
      f"(`{meta.get('kesmira_animations', '?')}`, window pixels): a rectangle entirely inside one of them "
      "does not count, one that overlaps it only partly does. The time is when the report reaches "
      "`mapwatch`; with nothing counted it is the map's. VLC's figure includes the fade-in of its "
      "background picture (no area of VLC's is left out).")
    w("")
    w("| program | median ms | min ms | max ms | runs | after the map, median ms | rectangles counted, median "
      "| median ÷ Chinese baseline median | median ÷ text floor median |")
    w("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    final_chinese = median_of(final["chineseqt"])
    final_floor = median_of(final["textfloor"])
    for p, label in LABELS.items():
        s_ = final[p]
        if not s_:
            w(f"| {label} | n/a | | | 0 | | | | |")
            continue
        w(f"| {label} | {fmt(s_['median'])} | {fmt(s_['min'])} | {fmt(s_['max'])} | {s_['n']} | "
          f"{fmt(median_of(after_map[p]))} | {fmt(median_of(damage_events[p]), 0)} | "
          f"{fmt(ratio(s_['median'], final_chinese), 2)} | {fmt(ratio(s_['median'], final_floor), 2)} |")
    w("")
    k_final = median_of(final["kesmira"])
    k_map = median_of(mapped["kesmira"])
    map_vlc = median_of(mapped["vlc"])
    w("Ratios of medians (in brackets: the median of the per-round ratios):")
    w("")
    w(f"- final pixels, kesmira ÷ text floor: {fmt(ratio(k_final, final_floor), 2)} "
      f"({fmt(per_round_ratio('final_ms', 'kesmira', 'textfloor'), 2)})")
    w(f"- MapNotify, kesmira ÷ text floor: {fmt(ratio(k_map, map_floor), 2)} "
      f"({fmt(per_round_ratio('map_ms', 'kesmira', 'textfloor'), 2)})")
    w(f"- final pixels, kesmira ÷ Chinese baseline: {fmt(ratio(k_final, final_chinese), 2)} "
      f"({fmt(per_round_ratio('final_ms', 'kesmira', 'chineseqt'), 2)})")
    w(f"- MapNotify, kesmira ÷ bare Qt: {fmt(ratio(k_map, map_bare), 2)} "
      f"({fmt(per_round_ratio('map_ms', 'kesmira', 'bareqt'), 2)})")
    w(f"- MapNotify, kesmira ÷ VLC: {fmt(ratio(k_map, map_vlc), 2)} "
      f"({fmt(per_round_ratio('map_ms', 'kesmira', 'vlc'), 2)}); "
      f"final pixels, kesmira ÷ VLC: {fmt(ratio(k_final, median_of(final['vlc'])), 2)} "
      f"({fmt(per_round_ratio('final_ms', 'kesmira', 'vlc'), 2)})")
    w("")

    # -- Memory ----------------------------------------------------------------------
    memory = read_tsv(os.path.join(raw, "memory.tsv"))
    mem = {p: spread([None if number(r["max_rss_kb"]) is None else number(r["max_rss_kb"]) / 1024
                      for r in memory if r["program"] == p]) for p in LABELS}
    mem_bare = median_of(mem["bareqt"])
    mem_chinese = median_of(mem["chineseqt"])
    mem_floor = median_of(mem["textfloor"])
    w(f"## Peak memory ({meta.get('mem_rounds', '?')} rounds)")
    w("")
    w("Maximum resident set size from `/usr/bin/time -v`, the program left running "
      f"{meta.get('settle_ms', '?')} ms after its window was mapped, then ended with SIGTERM.")
    w("")
    w("| program | median MiB | min MiB | max MiB | runs | median ÷ Chinese baseline median "
      "| median ÷ bare Qt median | median ÷ text floor median |")
    w("| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: |")
    for p, label in LABELS.items():
        s_ = mem[p]
        if not s_:
            w(f"| {label} | n/a | | | 0 | | | |")
            continue
        w(f"| {label} | {fmt(s_['median'])} | {fmt(s_['min'])} | {fmt(s_['max'])} | {s_['n']} | "
          f"{fmt(ratio(s_['median'], mem_chinese), 2)} | {fmt(ratio(s_['median'], mem_bare), 2)} | "
          f"{fmt(ratio(s_['median'], mem_floor), 2)} |")
    w("")

    # -- Diagnostics: start-up phases, decoding, resident memory by mapping -------
    phases = {p: read_phases(os.path.join(raw, f"phases-{p}.txt")) for p in ("kesmira", "bareqt")}
    if phases["kesmira"] or phases["bareqt"]:
        w(f"### Start-up phase by phase (diagnostic, {meta.get('popup_procs', '?')} fresh processes each)")
        w("")
        w("`bench/startphases.cpp`: the steps of `app/main.cpp` timed inside the process (the time "
          "before `main()`, loading and relocating the libraries, is not in it). The window is mapped "
          "during `show`; `until_first_paint` comes after the map: the server's expose and the "
          "first paint it triggers.")
        w("")
        w("| phase | kesmira median ms | bare Qt median ms | difference ms |")
        w("| --- | ---: | ---: | ---: |")
        for phase in ("single_instance", "qapplication", "font_substitutes", "window_constructor", "show",
                      "until_first_paint"):
            a = spread(phases["kesmira"].get(phase, []))
            b = spread(phases["bareqt"].get(phase, []))
            am = a["median"] if a else None
            bm = b["median"] if b else None
            w(f"| {phase} | {fmt(am, 2)} | {fmt(bm, 2)} | "
              f"{fmt(None if am is None or bm is None else am - bm, 2)} |")
        w("")
        decodes = {k[len("decode:"):]: v for k, v in phases["kesmira"].items() if k.startswith("decode:")}
        if decodes:
            w("Decoding each picture of kesmira's main window on its own, image plugins loaded "
              "(median of the processes' medians):")
            w("")
            w("| picture | ms |")
            w("| --- | ---: |")
            for name, values in decodes.items():
                s_ = spread(values)
                w(f"| `{name}` | {fmt(s_['median'] if s_ else None, 3)} |")
            w("")

    maps = {p: mapping_medians(raw, p) for p in ("kesmira", "textfloor")}
    if maps["kesmira"] and maps["textfloor"]:
        names = set(maps["kesmira"]) | set(maps["textfloor"])
        diffs = sorted(((maps["kesmira"].get(n, 0) - maps["textfloor"].get(n, 0), n) for n in names),
                       reverse=True)
        total_k = sum(maps["kesmira"].values())
        total_c = sum(maps["textfloor"].values())
        w("### Where kesmira's extra resident memory sits (diagnostic)")
        w("")
        w(f"Resident memory by mapping (`/proc/PID/smaps`, Rss) just before the SIGTERM, median over "
          f"the memory rounds: kesmira {total_k / 1024:.1f} MiB, text floor {total_c / 1024:.1f} MiB. "
          "The largest differences:")
        w("")
        w("| mapping | kesmira KiB | text floor KiB | difference KiB |")
        w("| --- | ---: | ---: | ---: |")
        shown = 0
        for d, n in diffs:
            if shown >= 15 or d < 100:
                break
            w(f"| `{n}` | {maps['kesmira'].get(n, 0):.0f} | {maps['textfloor'].get(n, 0):.0f} | {d:+.0f} |")
            shown += 1
        rest = sum(d for d, _ in diffs[shown:])
        w(f"| everything else | | | {rest:+.0f} |")
        w("")

    # -- In process ------------------------------------------------------------------
    f1 = facts.get(("Form1", "huayumovie"), {})
    f3 = facts.get(("Form3", "lianxuform30"), {})
    c1 = facts.get(("Form1", None), {})
    c3 = facts.get(("Form3", None), {})
    first = {}
    for menu in ("Form1-huayumovie", "Form3-lianxuform30"):
        runs = []
        for path in sorted(glob.glob(os.path.join(raw, f"firstpopup-{menu}-*.json"))):
            runs += benchmark_runs(path)
        first[menu] = runs
    first_search = []
    for path in sorted(glob.glob(os.path.join(raw, "firstsearch-*.json"))):
        first_search += benchmark_runs(path)
    rest = benchmark_runs(os.path.join(raw, "inprocess.json"))

    def group(prefix):
        return [r for r in rest if r["name"].startswith(prefix)]

    w("## In process (Google Benchmark, `bench/inprocess.cpp`)")
    w("")
    w("The main window is shown and idle first. A pop-up is timed from the start of the button's "
      "work (creating the carrier, for a first pop-up) until the menu has painted after the X "
      "server's expose. A first pop-up can happen once per process: each run is a fresh process "
      f"({meta.get('popup_procs', '?')} per menu, the two menus alternating).")
    w("")
    w(f"Menus: `huayumovie` (Form1) has the most entries of a first level, {f1.get('top', '?')} "
      f"({f1.get('all', '?')} in all), and Form1 is the largest carrier ({c1.get('menus', '?')} menus, "
      f"{c1.get('all', '?')} entries); `lianxuform30` (Form3, {c3.get('menus', '?')} menus, "
      f"{c3.get('all', '?')} entries) is the largest menu in all, {f3.get('all', '?')} entries, "
      f"but shows only {f3.get('top', '?')} at first.")
    w("")
    w("| measurement | median | min | max | runs |")
    w("| --- | ---: | ---: | ---: | ---: |")
    rows = []

    def row(label, values, unit="ms", scale=1.0, digits=2):
        s = spread([None if x is None else x * scale for x in values])
        if s:
            w(f"| {label} | {fmt(s['median'], digits)} {unit} | {fmt(s['min'], digits)} {unit} | "
              f"{fmt(s['max'], digits)} {unit} | {s['n']} |")
        else:
            w(f"| {label} | n/a | | | 0 |")
        rows.append((label, s))
        return s

    first1 = row("first pop-up, Form1 `huayumovie`, carrier creation included",
                 [r["ms"] for r in first["Form1-huayumovie"]])
    row("    of which: creating Form1 with all its menus", [r.get("create_ms") for r in first["Form1-huayumovie"]])
    row("    of which: `QMenu::popup` call", [r.get("popup_call_ms") for r in first["Form1-huayumovie"]])
    row("    of which: from the call's return to painted", [r.get("until_painted_ms") for r in first["Form1-huayumovie"]])
    first3 = row("first pop-up, Form3 `lianxuform30`, carrier creation included",
                 [r["ms"] for r in first["Form3-lianxuform30"]])
    row("    of which: creating Form3 with all its menus", [r.get("create_ms") for r in first["Form3-lianxuform30"]])
    row("    of which: `QMenu::popup` call", [r.get("popup_call_ms") for r in first["Form3-lianxuform30"]])
    row("    of which: from the call's return to painted", [r.get("until_painted_ms") for r in first["Form3-lianxuform30"]])
    row("repeated pop-up, Form1 `huayumovie`", [r["ms"] for r in group("RepeatedPopUp/Form1")])
    row("repeated pop-up, Form3 `lianxuform30`", [r["ms"] for r in group("RepeatedPopUp/Form3")])
    row("carrier created anew in a warm process + pop-up, Form1 `huayumovie`",
        [r["ms"] for r in group("NewCarrierPopUp/Form1")])
    row("    of which: creating Form1", [r.get("create_ms") for r in group("NewCarrierPopUp/Form1")])
    row("carrier created anew in a warm process + pop-up, Form3 `lianxuform30`",
        [r["ms"] for r in group("NewCarrierPopUp/Form3")])
    opening = row("open a target (`catalog::openTarget` until it returns), GIO under UTF-8",
                  [r["ms"] for r in group("OpenTarget/gio")], unit="µs", scale=1000.0, digits=0)
    handler_start = row("    from the call to the handler's start, GIO under UTF-8",
                        [r.get("until_handler_ms") for r in group("OpenTarget/gio")], digits=0)
    row("open a target (`catalog::openTarget` until it returns), xdg-open under zh_CN.GBK",
        [r["ms"] for r in group("OpenTarget/xdg-open")], unit="µs", scale=1000.0, digits=0)
    row("    from the call to the handler's start, xdg-open under zh_CN.GBK",
        [r.get("until_handler_ms") for r in group("OpenTarget/xdg-open")], digits=0)
    typed_first = [r for r in first_search if r["name"].startswith("FirstSearchOpening/typed")]
    empty_first = [r for r in first_search if r["name"].startswith("FirstSearchOpening/empty")]
    search_first = row("first opening of the search pop-up, from a typed letter until painted",
                       [r["ms"] for r in typed_first])
    row("    of which: building the index and the pop-up, showing it",
        [r.get("open_call_ms") for r in typed_first])
    empty_search = row("first opening of the search pop-up with nothing typed (Ctrl+F), 5 favourites and "
                       "20 recent opens read from the user's file, until painted",
                       [r["ms"] for r in empty_first])
    keystroke = {}
    for kind, query in (("pinyin", "jingwumen 20"), ("initials", "zydst"), ("chinese", "精武门 20")):
        keystroke[kind] = row(f"search per keystroke, typing `{query}`",
                              [r["ms"] for r in group(f"SearchKeystroke/{kind}")],
                              unit="µs", scale=1000.0, digits=1)
    w("")

    # -- A user's own list --------------------------------------------------------------
    lists = benchmark_runs(os.path.join(raw, "userlists.json"))

    def lists_group(prefix):
        return [r for r in lists if r["name"].startswith(prefix)]

    w("## A user's own list of 50,000 entries (`bench/userlists.cpp`)")
    w("")
    w("An extended M3U as IPTV lists are written (tvg attributes, `group-title`, Chinese titles), "
      "50,000 entries in 10 groups of 5,000, beside the same work on the built-in catalog.")
    w("")
    w("| measurement | the list | the catalog |")
    w("| --- | ---: | ---: |")

    def med(values):
        s_ = spread(values)
        return s_["median"] if s_ else None

    imported = med([r["ms"] for r in lists_group("Import/list50k")])
    w(f"| import: read, check, pinyin, write (catalog: its JSON parsed) | {fmt(imported, 1)} ms | "
      f"{fmt(med([r['ms'] for r in lists_group('Import/catalog')]), 2)} ms |")
    vlc = med([r["ms"] for r in lists_group("VlcReading")])
    w(f"| VLC's own reading of the same file (libvlc's playlist parser, parse only, its instance made before) | "
      f"{fmt(vlc, 1)} ms (import {fmt(ratio(imported, vlc), 2)} × it) | |")
    w(f"| first use: the lists read from the data folder (off the window's thread) | "
      f"{fmt(med([r['ms'] for r in lists_group('FirstUse')]), 1)} ms | |")
    first_open = lists_group("FirstOpen")
    w(f"| first open of 我的列表, the lists unread: the window's thread's share (its opening, then its "
      f"filling once read); until the list's submenu is there | {fmt(med([r['ms'] for r in first_open]), 2)} ms; "
      f"{fmt(med([r.get('until_filled_ms') for r in first_open]), 1)} ms | |")
    for what, label in (("firstRead", "the lists are read at their first use"),
                        ("findPopup", "the find pop-up opens and indexes them"),
                        ("refresh", "the list is refreshed from its file")):
        w(f"| longest stall of the window's thread while {label} | "
          f"{fmt(med([r['ms'] for r in lists_group(f'LongestStall/{what}')]), 1)} ms | |")
    w(f"| the same while a list of 150,000 entries (near the 32 MiB an import reads) is read at its first use | "
      f"{fmt(med([r['ms'] for r in lists_group('LongestStallAtTheCap')]), 1)} ms | |")
    list_keys = {}
    for kind, query in (("pinyin", "jingwumen 20"), ("initials", "zydst"), ("chinese", "精武门 20"),
                        ("latin", "hd 4999")):
        list_keys[kind] = med([r["ms"] for r in lists_group(f"Keystroke/list50k/{kind}")])
        w(f"| search per keystroke, typing `{query}` (catalog + list; catalog alone) | "
          f"{fmt(list_keys[kind], 2)} ms | "
          f"{fmt(med([r['ms'] for r in lists_group(f'Keystroke/catalog/{kind}')]), 3)} ms |")
    memory_runs = lists_group("Memory/list50k")
    heap = memory_runs[0].get("MB") if memory_runs else None
    catalog_heap = lists_group("Memory/catalog")
    w(f"| heap: the lists as read, and the search over them | {fmt(heap, 1)} MB "
      f"({fmt(memory_runs[0].get('lists_MB') if memory_runs else None, 1)} + "
      f"{fmt(memory_runs[0].get('search_MB') if memory_runs else None, 1)}) | "
      f"{fmt(catalog_heap[0].get('MB') if catalog_heap else None, 2)} MB |")
    group_menu = med([r["ms"] for r in lists_group("MenuOpening/group5000")])
    part_runs = lists_group("MenuOpening/group5000")
    w(f"| a menu opening until painted: a group of 5,000 made anew, then its first part of 1,000 "
      f"({fmt(med([r.get('group_ms') for r in part_runs]), 1)} + "
      f"{fmt(med([r.get('part_ms') for r in part_runs]), 1)} ms); a catalog carrier made anew with "
      f"`huayumovie` | {fmt(group_menu, 1)} ms | "
      f"{fmt(med([r['ms'] for r in lists_group('MenuOpening/catalog')]), 1)} ms |")
    list_map = ratio(median_of(mapped["kesmira-lists"]), median_of(mapped["kesmira-empty"]))
    list_final = ratio(median_of(final["kesmira-lists"]), median_of(final["kesmira-empty"]))
    # The two differ only in what the data folder holds: compared round by
    # round, the machine's drift over the run cancels out.
    paired_map = per_round_ratio("map_ms", "kesmira-lists", "kesmira-empty")
    paired_final = per_round_ratio("final_ms", "kesmira-lists", "kesmira-empty")
    w(f"| start-up with the list present ÷ with an empty data folder: MapNotify, final pixels; "
      f"in brackets the median of the per-round ratios | {fmt(list_map, 2)} × ({fmt(paired_map, 2)} ×), "
      f"{fmt(list_final, 2)} × ({fmt(paired_final, 2)} ×) | |")
    w("")

    # -- The link check's marks -------------------------------------------------------
    marks = benchmark_runs(os.path.join(raw, "linkmarks.json"))

    def marks_median(prefix, scale=1.0):
        s_ = spread([r["ms"] * scale for r in marks if r["name"].startswith(prefix)])
        return s_["median"] if s_ else None

    w("## The link check's marks (`bench/linkmarks.cpp`)")
    w("")
    w("The largest category menu, Form1 `huayumovie`, popped up again until painted, and the results "
      "a check keeps, at the catalog's size and with a user's list of 50,000 channels beside it, every target dead.")
    w("")
    w("| measurement | figure |")
    w("| --- | ---: |")
    unmarked = marks_median("PopUp/unmarked")
    marked = marks_median("PopUp/marked")
    changed = marks_median("PopUp/marksChanged")
    w(f"| pop-up without marks | {fmt(unmarked, 2)} ms |")
    w(f"| pop-up with every entry marked, marks unchanged since it last opened | {fmt(marked, 2)} ms "
      f"({fmt(ratio(marked, unmarked), 2)} ×) |")
    w(f"| pop-up right after the marks changed, every entry relabelled | {fmt(changed, 2)} ms "
      f"({fmt(ratio(changed, unmarked), 2)} ×) |")
    w(f"| the look at the kept results as a menu opens, nothing changed | "
      f"{fmt(marks_median('UnchangedLook', 1000.0), 1)} µs |")
    w(f"| results read and made into marks: the catalog; with the list | {fmt(marks_median('ReadMarks/catalog'), 2)} ms; "
      f"{fmt(marks_median('ReadMarks/list50k'), 1)} ms |")
    w(f"| results written at the end of a check: the catalog; with the list | {fmt(marks_median('SaveResults/catalog'), 2)} ms; "
      f"{fmt(marks_median('SaveResults/list50k'), 1)} ms |")
    w("")

    # -- Targets ---------------------------------------------------------------------
    w("## Targets")
    w("")
    w("| target | figure | verdict |")
    w("| --- | --- | --- |")
    for what, figure in (("final pixels", ratio(k_final, final_floor)), ("main window mapped", ratio(k_map, map_floor)),
                         ("peak memory", ratio(median_of(mem["kesmira"]), mem_floor))):
        w(f"| {what} within {VS_TEXT_FLOOR:.2f} × the text floor's | {fmt(figure, 2)} × | "
          f"{verdict(None if figure is None else figure <= VS_TEXT_FLOOR)} |")
    r_final = ratio(k_final, final_chinese)
    r_map = ratio(k_map, map_bare)
    r_vlc = ratio(k_map, map_vlc)
    w(f"| final pixels within {FINAL_VS_CHINESE:.2f} × the Chinese baseline's | {fmt(r_final, 2)} × | "
      f"{verdict(None if r_final is None else r_final <= FINAL_VS_CHINESE)} |")
    w(f"| main window mapped within {MAP_VS_BARE:.2f} × the bare Qt program's | {fmt(r_map, 2)} × | "
      f"{verdict(None if r_map is None else r_map <= MAP_VS_BARE)} |")
    w(f"| start-up well ahead of VLC (mapped in at most {STARTUP_VS_VLC} × VLC's time) | {fmt(r_vlc, 2)} × | "
      f"{verdict(None if r_vlc is None else r_vlc <= STARTUP_VS_VLC)} |")
    r_mem = ratio(median_of(mem["kesmira"]), mem_chinese)
    w(f"| peak memory within {MEMORY_VS_CHINESE:.2f} × the Chinese baseline's | {fmt(r_mem, 2)} × "
      f"({fmt(ratio(median_of(mem['kesmira']), mem_bare), 2)} × the bare Qt program's) | "
      f"{verdict(None if r_mem is None else r_mem <= MEMORY_VS_CHINESE)} |")
    first1_median = median_of(first1)
    first1_worst = first1["max"] if first1 else None
    w(f"| first pop-up of the largest menu, Form1 `huayumovie`, carrier creation included: "
      f"median at most {FIRST_POPUP_MEDIAN_MS:g} ms | {fmt(first1_median, 2)} ms median | "
      f"{verdict(None if first1_median is None else first1_median <= FIRST_POPUP_MEDIAN_MS)} |")
    w(f"| the same, worst of its {first1['n'] if first1 else 0} runs at most {FIRST_POPUP_WORST_MS:g} ms "
      f"(one 60 Hz frame) | {fmt(first1_worst, 2)} ms worst | "
      f"{verdict(None if first1_worst is None else first1_worst <= FIRST_POPUP_WORST_MS)} |")
    first3_median = median_of(first3)
    w(f"| first pop-up, Form3 `lianxuform30`, carrier creation included, inside one 60 Hz frame "
      f"({FRAME_MS:g} ms) | {fmt(first3_median, 2)} ms median, {fmt(first3['max'] if first3 else None, 2)} ms "
      f"worst | {verdict(None if first3_median is None else first3_median <= FRAME_MS)} |")
    check = spread(phases["kesmira"].get("single_instance", []))
    w(f"| the single-launcher check before the first paint at most {SINGLE_INSTANCE_MS:g} ms | "
      f"{fmt(check['median'] if check else None, 3)} ms median, {fmt(check['max'] if check else None, 3)} ms worst | "
      f"{verdict(None if not check else check['median'] <= SINGLE_INSTANCE_MS)} |")
    o = opening["median"] / 1000.0 if opening else None
    w(f"| open a target returning in under {OPEN_TARGET_MS:g} ms | {fmt(o, 2)} ms median, "
      f"{fmt(opening['max'] / 1000.0 if opening else None, 2)} ms worst | "
      f"{verdict(None if o is None else o < OPEN_TARGET_MS)} |")
    h = handler_start["median"] if handler_start else None
    w(f"| the handler starting within {HANDLER_START_MS:g} ms of the call, GIO under UTF-8 | "
      f"{fmt(h, 0)} ms median, {fmt(handler_start['max'] if handler_start else None, 0)} ms worst | "
      f"{verdict(None if h is None else h <= HANDLER_START_MS)} |")
    med = search_first["median"] if search_first else None
    w(f"| first opening of the search pop-up inside one 60 Hz frame ({FRAME_MS:g} ms) | "
      f"{fmt(med, 2)} ms median | {verdict(None if med is None else med <= FRAME_MS)} |")
    e = empty_search["median"] if empty_search else None
    w(f"| the empty pop-up (favourites, recent opens) as fast as a typed query's | "
      f"{fmt(e, 2)} ms median against {fmt(med, 2)} ms | "
      f"{verdict(None if e is None or med is None else e <= med * 1.10)} |")
    worst = max((s["median"] for s in keystroke.values() if s), default=None)
    w(f"| search per keystroke under 1 ms | {fmt(worst, 1)} µs "
      f"(slowest query's median) | {verdict(None if worst is None else worst < 1000.0)} |")
    w(f"| a list of 50,000 entries imported within {LIST_IMPORT_MS:g} ms | {fmt(imported, 1)} ms | "
      f"{verdict(None if imported is None else imported <= LIST_IMPORT_MS)} |")
    unchanged = None if paired_map is None or paired_final is None else max(paired_map, paired_final)
    w(f"| start-up unchanged with the list present (within {LIST_STARTUP_UNCHANGED:.2f} ×, the per-round "
      f"ratios' median: the two runs differ only in the data folder) | "
      f"{fmt(unchanged, 2)} × | {verdict(None if unchanged is None else unchanged <= LIST_STARTUP_UNCHANGED)} |")
    slowest = max((v for v in list_keys.values() if v is not None), default=None)
    w(f"| search per keystroke over the catalog and the list within {LIST_KEYSTROKE_MS:g} ms | "
      f"{fmt(slowest, 2)} ms (slowest query's median) | "
      f"{verdict(None if slowest is None else slowest <= LIST_KEYSTROKE_MS)} |")
    w(f"| the list and its search within {LIST_MEMORY_MB:g} MB of heap | {fmt(heap, 1)} MB | "
      f"{verdict(None if heap is None else heap <= LIST_MEMORY_MB)} |")
    w(f"| a group of 5,000 entries open, to its first part of 1,000, within {LIST_GROUP_MENU_MS:g} ms | "
      f"{fmt(group_menu, 1)} ms median | "
      f"{verdict(None if group_menu is None else group_menu <= LIST_GROUP_MENU_MS)} |")
    w("")
    w("Verdicts are on medians, and the largest menu's first pop-up on its worst run too. Start-up "
      "and memory are judged by the ratio of medians of one run, never by an absolute time.")
    w("")
    # The profile of the targets a run misses is written by hand beside this script.
    profile = os.path.join(os.path.dirname(os.path.abspath(__file__)), "PROFILE.md")
    if os.path.exists(profile):
        with open(profile, encoding="utf-8") as f:
            w(f.read().rstrip("\n"))
        w("")
    print("\n".join(out))


if __name__ == "__main__":
    main()
