#!/usr/bin/env python3
"""The level figures a designer reads, from the autoplay checker's CSV sheet.

    level_figures.py SHEET --readme content/README.md --svg content/levels-curve.svg [--command TEXT]

Writes one row per level into the README between its autoplay markers (the player policy's
win rate beside the hint's and the random policy's, and the player's moves left at a win,
games lost one piece short and the best losses' progress), and draws the win rate by level,
one line per policy, as an SVG.
"""
import argparse
import csv
import sys

POLICIES = ("player", "hint", "random")
COLOURS = {"player": "#c0392b", "hint": "#2471a3", "random": "#7d8c8d"}
BEGIN, END = "<!-- autoplay table: begin -->", "<!-- autoplay table: end -->"


def read_sheet(path):
    """{level: {policy: row}} of the sheet, numbers as floats."""
    levels = {}
    with open(path, encoding="utf-8") as f:
        for row in csv.DictReader(f):
            for k, v in row.items():
                if k not in ("policy", "stuck_seeds"):
                    row[k] = float(v) if v not in ("", None) else 0.0
            levels.setdefault(int(row["level"]), {})[row["policy"]] = row
    return levels


def pct(v):
    return f"{round(v * 100)} %"


def table(levels):
    head = [f"| Level | {' | '.join(p + ' won' for p in POLICIES if any(p in l for l in levels.values()))} "
            "| Moves left at a win (median / 90th %) | Lost one piece short | Best 5 % of losses | Stuck |"]
    shown = [p for p in POLICIES if any(p in l for l in levels.values())]
    head.append("|---:|" + "---:|" * len(shown) + "---|---:|---:|---:|")
    for n in sorted(levels):
        row = levels[n]
        main = row.get("player") or row[shown[0]]
        wins = " | ".join(pct(row[p]["win_rate"]) if p in row else "-" for p in shown)
        left = f"{main['moves_left_median']:.0f} / {main['moves_left_p90']:.0f}" if main["wins"] else "-"
        short = pct(main["one_short"]) if main["losses"] else "-"
        best = pct(main["best_loss_progress"]) if main["losses"] else "-"
        stuck = int(sum(row[p]["stuck"] for p in shown))
        head.append(f"| {n} | {wins} | {left} | {short} | {best} | {stuck} |")
    return "\n".join(head)


def svg(levels, width=960, height=360):
    """Win rate (0..100 %) by level, one polyline per policy, with the 90 % and 15 % lines."""
    left, right, top, bottom = 48, 16, 28, 36
    xs = sorted(levels)
    first, last = xs[0], xs[-1]
    span = max(1, last - first)
    def px(level):
        return left + (level - first) * (width - left - right) / span
    def py(rate):
        return top + (1 - rate) * (height - top - bottom)
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
           f'viewBox="0 0 {width} {height}" font-family="sans-serif" font-size="12">',
           f'<rect width="{width}" height="{height}" fill="#fdf8ef"/>']
    for rate in (0, 0.25, 0.5, 0.75, 1):
        y = py(rate)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{width - right}" y2="{y:.1f}" stroke="#e4d9c5"/>')
        out.append(f'<text x="{left - 6}" y="{y + 4:.1f}" text-anchor="end" fill="#5d4a36">{round(rate * 100)} %</text>')
    for rate, label in ((0.9, "90 %"), (0.15, "15 %")):
        y = py(rate)
        out.append(f'<line x1="{left}" y1="{y:.1f}" x2="{width - right}" y2="{y:.1f}" stroke="#b9770e" '
                   f'stroke-dasharray="4 4"/>')
    step = 10 if span > 30 else 5
    for level in range(first, last + 1):
        if level == first or level % step == 0:
            x = px(level)
            out.append(f'<text x="{x:.1f}" y="{height - bottom + 16}" text-anchor="middle" fill="#5d4a36">{level}</text>')
    out.append(f'<text x="{(left + width - right) / 2:.0f}" y="{height - 4}" text-anchor="middle" fill="#5d4a36">level</text>')
    legend_x = left + 8
    for policy in POLICIES:
        points = [(px(n), py(levels[n][policy]["win_rate"])) for n in xs if policy in levels[n]]
        if not points:
            continue
        path = " ".join(f"{x:.1f},{y:.1f}" for x, y in points)
        w = 2.5 if policy == "player" else 1.5
        out.append(f'<polyline fill="none" stroke="{COLOURS[policy]}" stroke-width="{w}" points="{path}"/>')
        out.append(f'<rect x="{legend_x}" y="8" width="14" height="4" fill="{COLOURS[policy]}"/>')
        out.append(f'<text x="{legend_x + 18}" y="14" fill="#5d4a36">{policy}</text>')
        legend_x += 80
    out.append(f'<text x="{width - right}" y="14" text-anchor="end" fill="#5d4a36">win rate by level</text>')
    out.append("</svg>")
    return "\n".join(out) + "\n"


def write_readme(path, rows, command):
    text = open(path, encoding="utf-8").read()
    block = f"{BEGIN}\n_Written by `{command}`._\n\n{rows}\n{END}"
    if BEGIN in text and END in text:
        head, rest = text.split(BEGIN, 1)
        text = head + block + rest.split(END, 1)[1]
    else:
        text = text.rstrip("\n") + "\n\n## Level fairness\n\n" + block + "\n"
    open(path, "w", encoding="utf-8").write(text)


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("sheet")
    ap.add_argument("--readme")
    ap.add_argument("--svg")
    ap.add_argument("--command", default="./dev levels")
    a = ap.parse_args(argv)
    levels = read_sheet(a.sheet)
    if not levels:
        print("level_figures: the sheet has no levels", file=sys.stderr)
        return 1
    if a.readme:
        write_readme(a.readme, table(levels), a.command)
    if a.svg:
        with open(a.svg, "w", encoding="utf-8") as f:
            f.write(svg(levels))
    if not a.readme and not a.svg:
        print(table(levels))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
