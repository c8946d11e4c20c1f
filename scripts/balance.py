#!/usr/bin/python3
"""The balance report: the bot plays the chosen levels once per seed, several games at a time, and a
folder gets what came of it: a table per level (CSV and Markdown), every run's figures (CSV), plots
(PNG) and an HTML page that shows them.

Each game is `gatewatch --headless --autoplay LEVELS --seed N --trace FILE` in a fresh data folder. The
bot's lines give each level's result (won, play seconds, shots); the trace gives the coins each level
paid, every hit the player took and where, and where enemies died. The city drawn under the heat maps
is the game's own plan, from its `map` console command.

Run through scripts/balance, which installs what is missing and builds the game first.
"""

import argparse
import concurrent.futures
import csv
import datetime
import html
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MAX_SEED = 4294967295
MAX_COUNT = 100000
METRICS = [  # run field, plot file, title, axis label
    ("seconds", "play_seconds.png", "Play seconds per level", "seconds from the objective to the end"),
    ("shots", "shots.png", "Shots fired per level", "shots"),
    ("hits", "hits_taken.png", "Hits taken per level", "hits"),
    ("coins", "coins.png", "Coins earned per level", "coins"),
]


class BadArgument(Exception):
    pass


class Parser(argparse.ArgumentParser):
    def error(self, message):
        raise BadArgument(message)


def number_list(option, text, low, high, example):
    """'1-100', '7' or '1,4,9-12' -> the numbers in order; BadArgument otherwise."""
    out = []
    for part in text.split(","):
        ends = part.split("-")
        if len(ends) > 2 or not all(e.isdigit() for e in ends):
            raise BadArgument(f"{option} '{text}' is not a list of numbers (e.g. {example})")
        a, b = int(ends[0]), int(ends[-1])
        if not (low <= a <= high and low <= b <= high):
            raise BadArgument(f"{option} '{text}': give numbers from {low} to {high}")
        if b < a:
            raise BadArgument(f"{option} '{text}': the range {part} runs backwards")
        if len(out) + b - a + 1 > MAX_COUNT:
            raise BadArgument(f"{option} '{text}': at most {MAX_COUNT} numbers")
        out.extend(range(a, b + 1))
    if len(set(out)) != len(out):
        raise BadArgument(f"{option} '{text}' names a number twice")
    return out


def compact(numbers):
    """[1, 2, 3, 7] -> '1-3,7'."""
    parts, start = [], 0
    for i in range(1, len(numbers) + 1):
        if i == len(numbers) or numbers[i] != numbers[i - 1] + 1:
            a, b = numbers[start], numbers[i - 1]
            parts.append(str(a) if a == b else f"{a}-{b}")
            start = i
    return ",".join(parts)


def parse_args(argv):
    p = Parser(prog="scripts/balance", description="The bot plays seeds in parallel; a folder gets a "
               "table and plots of how the levels went.")
    p.add_argument("--seeds", default="1-100", help="seeds to play, e.g. 1-100 or 3,7,9-12 (default 1-100)")
    p.add_argument("--levels", default="1-10", help="levels each seed plays, in order (default 1-10)")
    p.add_argument("--jobs", default=str(os.cpu_count() or 2), help="games at once (default: one per core)")
    p.add_argument("--out", default=os.path.join(ROOT, "build", "balance"), help="the report folder "
                   "(default build/balance)")
    p.add_argument("--game", default=os.path.join(ROOT, "build", "release", "app", "gatewatch"),
                   help="the gatewatch executable (default: the release build's)")
    a = p.parse_args(argv)
    a.seeds = number_list("--seeds", a.seeds, 0, MAX_SEED, "1-100 or 3,7,9-12")
    a.levels = number_list("--levels", a.levels, 1, 10, "1-10 or 1,4-6")
    if not a.jobs.isdigit() or not 1 <= int(a.jobs) <= 1024:
        raise BadArgument(f"--jobs '{a.jobs}': give a whole number from 1 to 1024")
    a.jobs = int(a.jobs)
    if os.path.exists(a.out) and not os.path.isdir(a.out):
        raise BadArgument(f"--out '{a.out}' is a file, not a folder")
    return a


def city_map(game, scratch):
    """The city's plan from the game (which bakes its navigation mesh into the machine's cache for every game after)."""
    script = os.path.join(scratch, "map.txt")
    with open(script, "w") as f:
        f.write("0 map\n0 quit\n")
    run = subprocess.run([game, "--headless", "--scene", "2", "--seed", "1", "--data-dir",
                          os.path.join(scratch, "warm"), "--exec", script],
                         capture_output=True, text=True, check=False)
    for line in run.stdout.splitlines():
        if line.startswith("{") and '"pieces"' in line:
            return json.loads(line)
    raise RuntimeError(f"the game printed no map (exit {run.returncode}): {run.stderr.strip()[-300:]}")


def play(game, seed, levels, scratch):
    """One game: the bot's level lines joined with what the trace says about each level."""
    data = os.path.join(scratch, f"seed-{seed}")
    trace = data + ".trace"
    args = [game, "--headless", "--autoplay", ",".join(map(str, levels)), "--seed", str(seed),
            "--data-dir", data, "--trace", trace]
    if levels[0] > 1:  # a run that starts past level 1 finds its levels unlocked
        script = data + ".exec"
        with open(script, "w") as f:
            f.write(f"0 set totallevels {max(levels)}\n")
        args += ["--exec", script]
    run = subprocess.run(args, capture_output=True, text=True, check=False)
    results = [json.loads(l) for l in run.stdout.splitlines() if l.startswith('{"level"')]
    summary = next((json.loads(l) for l in run.stdout.splitlines() if l.startswith('{"summary"')), None)
    if run.returncode not in (0, 1) or summary is None:
        shutil.rmtree(data, ignore_errors=True)
        return {"seed": seed, "error": f"exit {run.returncode}: {run.stderr.strip()[-300:]}"}

    # The trace: which level is on, what it paid, where the player was hit and where enemies died.
    per_level = {}
    level = None
    with open(trace) as f:
        for line in f:
            event = line[len('{"event":"'):line.find('"', len('{"event":"'))]  # always the first field
            if event == "level set up":
                level = json.loads(line)["level"]
                per_level.setdefault(level, {"coins": 0, "hits": [], "deaths": []})
            elif level is None:
                continue
            elif event == "player hit":
                e = json.loads(line)
                per_level[level]["hits"].append((e["x"], e["z"]))
            elif event == "NPC died":
                e = json.loads(line)
                if e["counted"]:
                    per_level[level]["deaths"].append((e["x"], e["z"]))
            elif event == "level complete":
                per_level[level]["coins"] += json.loads(line)["reward"]
    shutil.rmtree(data, ignore_errors=True)
    os.remove(trace)

    rows = []
    for r in results:
        seen = per_level.get(r["level"], {"coins": 0, "hits": [], "deaths": []})
        rows.append({"seed": seed, "level": r["level"], "won": r["won"], "locked": r.get("locked", False),
                     "seconds": r["seconds"], "shots": r["shotsFired"], "hits": len(seen["hits"]),
                     "kills": r["kills"], "coins": seen["coins"], "hitsAt": seen["hits"],
                     "deathsAt": seen["deaths"]})
    return {"seed": seed, "rows": rows, "simulated": summary["simulatedSeconds"]}


def level_table(rows, levels):
    table = []
    for level in levels:
        reached = [r for r in rows if r["level"] == level]
        mine = [r for r in reached if not r["locked"]]
        if not mine:
            continue
        wins = sum(r["won"] for r in mine)
        seconds = [r["seconds"] for r in mine]
        table.append({
            "level": level,
            "played": len(mine),
            "won": wins,
            "not reached": len(reached) - len(mine),
            "win rate %": round(100.0 * wins / len(mine), 1),
            "median seconds": round(statistics.median(seconds), 1),
            "mean seconds": round(statistics.mean(seconds), 1),
            "mean shots": round(statistics.mean(r["shots"] for r in mine), 1),
            "mean hits taken": round(statistics.mean(r["hits"] for r in mine), 2),
            "mean coins": round(statistics.mean(r["coins"] for r in mine), 1),
        })
    return table


def write_tables(out, rows, table):
    with open(os.path.join(out, "runs.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow(["seed", "level", "won", "locked", "seconds", "shots", "hits_taken", "kills", "coins"])
        for r in rows:
            w.writerow([r["seed"], r["level"], int(r["won"]), int(r["locked"]), r["seconds"], r["shots"],
                        r["hits"], r["kills"], r["coins"]])
    keys = list(table[0].keys()) if table else ["level"]
    with open(os.path.join(out, "levels.csv"), "w", newline="") as f:
        w = csv.writer(f)
        w.writerow([k.replace(" ", "_").replace("%", "pct") for k in keys])
        for t in table:
            w.writerow([t[k] for k in keys])
    with open(os.path.join(out, "levels.md"), "w") as f:
        f.write("| " + " | ".join(keys) + " |\n")
        f.write("|" + "---|" * len(keys) + "\n")
        for t in table:
            f.write("| " + " | ".join(str(t[k]) for k in keys) + " |\n")


def plot(out, rows, table, plan):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.image
    import matplotlib.pyplot as plt
    import numpy
    from matplotlib.collections import PatchCollection
    from matplotlib.colors import ListedColormap
    from matplotlib.patches import Rectangle

    played = [t["level"] for t in table]
    fig, ax = plt.subplots(figsize=(7, 3.6), dpi=110)
    bars = ax.bar([str(l) for l in played], [t["win rate %"] for t in table], color="#3b7d3b")
    for b, t in zip(bars, table):
        ax.text(b.get_x() + b.get_width() / 2, b.get_height() + 1, f"{t['won']}/{t['played']}",
                ha="center", va="bottom", fontsize=8)
    ax.set_ylim(0, 112)
    ax.set(title="Win rate per level", xlabel="level", ylabel="won %")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "win_rate.png"))
    plt.close(fig)

    for field, name, title, label in METRICS:
        fig, ax = plt.subplots(figsize=(7, 3.6), dpi=110)
        ax.boxplot([[r[field] for r in rows if r["level"] == l and not r["locked"]] for l in played],
                   labels=[str(l) for l in played],
                   showmeans=True, meanprops={"marker": "D", "markerfacecolor": "#c0392b",
                                              "markeredgecolor": "#c0392b", "markersize": 4})
        ax.set(title=title + " (box: quartiles, diamond: mean)", xlabel="level", ylabel=label)
        ax.grid(axis="y", alpha=0.3)
        fig.tight_layout()
        fig.savefig(os.path.join(out, name))
        plt.close(fig)

    # The heat maps, over the city as the game builds it: ground first, then solids by their height.
    pieces = sorted(plan["pieces"], key=lambda p: (p["solid"] and p["max"][1] > 0.05, p["max"][1]))
    xs = [p["min"][0] for p in pieces] + [p["max"][0] for p in pieces]
    zs = [p["min"][2] for p in pieces] + [p["max"][2] for p in pieces]
    extent = (min(xs), max(xs), min(zs), max(zs))

    # A piece's colour seen from above: its tint over the mean colour of its texture.
    data = os.environ.get("GATEWATCH_DATA_DIR") or ROOT
    textures = {}
    for t in {p["texture"] for p in pieces if p["texture"]}:
        try:
            textures[t] = matplotlib.image.imread(os.path.join(data, "assets", t))[..., :3].mean(axis=(0, 1))
        except (OSError, ValueError):
            textures[t] = numpy.ones(3)  # a missing picture leaves the tint alone
    colours = [tuple(float(v) * 0.85 + 0.15 for v in numpy.array(p["colour"]) * textures.get(p["texture"], 1))
               for p in pieces]

    def draw_city(ax, view=extent):
        ax.add_collection(PatchCollection(
            [Rectangle((p["min"][0], p["min"][2]), p["max"][0] - p["min"][0], p["max"][2] - p["min"][2])
             for p in pieces],
            facecolors=colours,
            edgecolors=["#333333" if p["solid"] and p["max"][1] > 2 else "none" for p in pieces],
            linewidths=0.3))
        ax.set_xlim(view[0], view[1])
        ax.set_ylim(view[2], view[3])
        ax.set_aspect("equal")

    def strong(name):  # a colour map without its palest end, which would vanish on the light map
        return ListedColormap(plt.get_cmap(name)(numpy.linspace(0.35, 1, 256)))

    hits = [xz for r in rows for xz in r["hitsAt"]]
    deaths = [xz for r in rows for xz in r["deathsAt"]]
    fig, axes = plt.subplots(1, 2, figsize=(13, 6.6), dpi=110)
    for ax, points, title, cmap in ((axes[0], hits, "Where the player was hit", strong("YlOrRd")),
                                    (axes[1], deaths, "Where enemies died", strong("PuBu"))):
        draw_city(ax)
        if points:
            cells = ax.hexbin([x for x, _ in points], [z for _, z in points], gridsize=60, extent=extent,
                              mincnt=1, bins="log", cmap=cmap, alpha=0.9, linewidths=0.2,
                              edgecolors="#222222")
            fig.colorbar(cells, ax=ax, shrink=0.75, label="count in a 5 m cell (log scale)")
        ax.set(title=f"{title} ({len(points)})", xlabel="x (m, east)", ylabel="z (m, north)")
    fig.tight_layout()
    fig.savefig(os.path.join(out, "heatmap.png"), bbox_inches="tight")
    plt.close(fig)

    # Level by level, each panel framed on where its fighting happened.
    columns = min(5, len(played))
    fig, axes = plt.subplots((len(played) + columns - 1) // columns, columns, squeeze=False,
                             figsize=(3.2 * columns, 3.4 * ((len(played) + columns - 1) // columns)), dpi=100)
    for ax in axes.flat[len(played):]:
        ax.set_visible(False)
    for ax, level in zip(axes.flat, played):
        mine = [r for r in rows if r["level"] == level]
        hit = [xz for r in mine for xz in r["hitsAt"]]
        died = [xz for r in mine for xz in r["deathsAt"]]
        view = extent
        if hit or died:
            px, pz = [x for x, _ in hit + died], [z for _, z in hit + died]
            half = max(max(px) - min(px), max(pz) - min(pz)) / 2 + 15
            cx, cz = (max(px) + min(px)) / 2, (max(pz) + min(pz)) / 2
            view = (cx - half, cx + half, cz - half, cz + half)
        draw_city(ax, view)
        if died:
            ax.scatter(*zip(*died), s=9, c="#1f5fa8", alpha=0.35, linewidths=0, label="enemy died")
        if hit:
            ax.scatter(*zip(*hit), s=12, c="#d62a1e", marker="x", alpha=0.6, linewidths=1, label="player hit")
        ax.set_title(f"Level {level}: {len(hit)} hits, {len(died)} deaths", fontsize=9)
        ax.tick_params(labelsize=7)
    legend = {}
    for ax in axes.flat:
        for handle, label in zip(*ax.get_legend_handles_labels()):
            legend.setdefault(label, handle)
    if legend:
        fig.legend(list(legend.values()), list(legend.keys()), loc="lower center", ncol=2, fontsize=8)
    fig.tight_layout(rect=(0, 0.04, 1, 1))
    fig.savefig(os.path.join(out, "heatmap_levels.png"))
    plt.close(fig)


def write_html(out, table, info):
    head = "".join(f"<th>{html.escape(k)}</th>" for k in (table[0].keys() if table else []))
    body = "".join("<tr>" + "".join(f"<td>{html.escape(str(v))}</td>" for v in t.values()) + "</tr>"
                   for t in table)
    images = ["win_rate.png"] + [m[1] for m in METRICS] + ["heatmap.png", "heatmap_levels.png"]
    figures = "\n".join(f'<p><img src="{i}" alt="{i[:-4].replace("_", " ")}"></p>' for i in images)
    facts = "".join(f"<li>{html.escape(k)}: {html.escape(str(v))}</li>" for k, v in info.items())
    with open(os.path.join(out, "report.html"), "w") as f:
        f.write(f"""<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Gatewatch balance report</title>
<style>body{{font-family:sans-serif;margin:2em;color:#222}} table{{border-collapse:collapse}}
td,th{{border:1px solid #bbb;padding:3px 8px;text-align:right}} img{{max-width:100%}}</style></head>
<body><h1>Gatewatch balance report</h1>
<ul>{facts}</ul>
<p>Tables: <a href="levels.csv">levels.csv</a>, <a href="levels.md">levels.md</a>,
every run: <a href="runs.csv">runs.csv</a>. Play seconds run from the objective's dismissal to the end
panel; hits taken are every blow the player took (from the trace); coins are what the level paid (0 when
lost); "not reached" counts games in which the level's button was still locked (an earlier level was
lost): they are left out of that level's figures.</p>
<table><tr>{head}</tr>{body}</table>
{figures}
</body></html>
""")


def main(argv):
    try:
        args = parse_args(argv)
    except BadArgument as e:
        print(f"balance: {e}", file=sys.stderr)
        return 2
    if os.environ.get("GW_BALANCE_CHECK_ONLY"):  # scripts/balance checks the arguments before it builds
        return 0
    if not os.access(args.game, os.X_OK):
        print(f"balance: no game at '{args.game}' (build it, or run scripts/balance)", file=sys.stderr)
        return 2

    start = time.monotonic()
    rows, failed, simulated = [], [], 0.0
    with tempfile.TemporaryDirectory(prefix="gatewatch-balance-") as scratch:
        try:
            plan = city_map(args.game, scratch)
        except (RuntimeError, ValueError) as e:
            print(f"balance: {e}", file=sys.stderr)
            return 1
        with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
            for done in pool.map(lambda s: play(args.game, s, args.levels, scratch), args.seeds):
                if "error" in done:
                    failed.append(done)
                    print(f"balance: seed {done['seed']} did not finish ({done['error']})", file=sys.stderr)
                else:
                    rows.extend(done["rows"])
                    simulated += done["simulated"]
    wall = time.monotonic() - start

    table = level_table(rows, args.levels)
    os.makedirs(args.out, exist_ok=True)
    write_tables(args.out, rows, table)
    with open(os.path.join(args.out, "city-map.json"), "w") as f:
        json.dump(plan, f)
    plot(args.out, rows, table, plan)
    info = {
        "made": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "seeds": f"{len(args.seeds)} ({compact(args.seeds)})",
        "levels": compact(args.levels),
        "games at once": args.jobs,
        "games that did not finish": len(failed),
        "simulated seconds": round(simulated, 1),
        "wall seconds (games and report)": round(time.monotonic() - start, 1),
    }
    write_html(args.out, table, info)
    total = time.monotonic() - start
    print(f"balance: {len(args.seeds)} seeds x {len(args.levels)} levels in {wall:.1f} s of games, "
          f"{total:.1f} s in all; report in {os.path.join(args.out, 'report.html')}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
