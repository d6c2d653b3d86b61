#!/usr/bin/env python3
"""Designs levels 41-100 and tunes every level's move count with the autoplay checker.

    tools/tune_levels.py design        write levels 41-100 of the design table below into
                                       content/levels.txt (levels 1-40 are left as they are)
    tools/tune_levels.py tune          search each level's move count for its place on the
                                       curve (player policy, seeds 1-200) and write it back
    tools/tune_levels.py table         rewrite the level table of content/README.md
    tools/tune_levels.py check SHEET   check a checker sheet (CSV) against the curve's rules

The curve: levels 1-10 win at least 90 %; from 11 a saw-tooth, a hard level (25-35 %) every
five to seven levels with an easy breather after it and a slope down to the next; a level that
brings a new goal or obstacle kind is easy; no level below 15 %, no drop of more than 35 points
from one level to the next. Levels 1-10 (the tutorials among them) and level 21, whose frame
the off-screen picture test pins, keep their move counts. A level that needs fewer than ten
moves for its place on the curve gets more to collect instead (colour and special goals).

The tuning plays the real content (tutorials included) through a copy of the content folder
of its own. Needs build/release/tools/autoplay.
"""
import csv
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CONTENT = os.path.join(ROOT, "content")
LEVELS = os.path.join(CONTENT, "levels.txt")
README = os.path.join(CONTENT, "README.md")
AUTOPLAY = os.path.join(ROOT, "build", "release", "tools", "autoplay")
# Levels 1-10 keep their generous counts (they are won nearly always); 21 is pinned by a test.
FROZEN = set(range(1, 11)) | {21}
SEEDS = 200

GOAL_NAMES = ["Yellow", "Red", "Pink", "Green", "Blue", "Rocket", "Bomb", "PaperPlane", "Lighting",
              "Bubble", "Stone", "RiceBread", "Walnut", "Khamehi", "Firuzeh", "Zulbia", "Cookie", "Zaban",
              "Gaz", "Tea", "Karehi"]
# Obstacle families: their kinds from the weakest, and their goal kind.
FAMILIES = {
    "Bubble": (["Bubble"], 9), "Stone": (["Stone"], 10), "RiceBread": (["RiceBread"], 11),
    "Walnut": (["Walnut", "Walnut2", "Walnut3"], 12), "Khamehi": (["Khamehi"], 13),
    "Firuzeh": (["Firuzeh", "Firuzeh2", "Firuzeh3", "Firuzeh4"], 14), "Zulbia": (["Zulbia", "Zulbia2"], 15),
    "Cookie": (["Cookie", "Cookie2", "Cookie3"], 16), "Zaban": (["Zaban"], 17), "Gaz": (["Gaz", "Gaz2", "Gaz3"], 18),
    "Tea": (["Tea", "Tea2", "Tea3"], 19), "Karehi": (["Karehi"], 20),
}
FAMILY_OF = {kind: fam for fam, (kinds, _) in FAMILIES.items() for kind in kinds}


# --- The level line -----------------------------------------------------------------------

class Level:
    def __init__(self, line):
        f = line.strip().split(",")
        self.fields = f
        self.number, self.moves = int(f[0]), int(f[1])
        self.two = f[2] == "True"
        self.g1, self.c1, self.g2, self.c2 = int(f[3]), int(f[4]), int(f[5]), int(f[6])
        self.w, self.h = int(f[7]), int(f[8])
        i = 9
        d, n = int(f[i]), int(f[i + 1]); i += 2
        self.deleted = [(int(f[i + 2 * k]), int(f[i + 2 * k + 1])) for k in range(d)]; i += 2 * d
        self.obstacles = [(int(f[i + 3 * k]), int(f[i + 3 * k + 1]), f[i + 3 * k + 2]) for k in range(n)]; i += 3 * n
        self.tail = f[i:]  # M, predefined pieces, difficulty, K, colours
        m = int(f[i]) if i < len(f) else 0
        self.predefined = m
        rest = f[i + 1 + 3 * m:]
        self.difficulty = int(rest[0]) if rest else 0
        self.colours = int(rest[1]) if len(rest) > 1 else 5

    def line(self):
        f = list(self.fields)
        f[1] = str(self.moves)
        f[4] = str(self.c1)
        f[6] = str(self.c2)
        return ",".join(f)

    def goal_kinds(self):
        return [self.g1] + ([self.g2] if self.two else [])

    def kinds_used(self):
        """Goal kinds and obstacle families this level shows a player."""
        used = {("goal", g) for g in self.goal_kinds()}
        used |= {("obstacle", FAMILY_OF.get(k, k)) for _, _, k in self.obstacles}
        return used


def make_line(number, moves, goals, w, h, deleted, obstacles, difficulty, colours):
    g = goals + [(0, 0)] * (2 - len(goals))
    f = [number, moves, "True" if len(goals) == 2 else "False", g[0][0], g[0][1], g[1][0], g[1][1], w, h,
         len(deleted), len(obstacles)]
    for x, y in deleted:
        f += [x, y]
    for x, y, k in obstacles:
        f += [x, y, k]
    f += [0, difficulty, len(colours)] + list(colours)
    return ",".join(str(v) for v in f)


# --- Designs of levels 41-100 -------------------------------------------------------------

def shape(name, w, h):
    """Deleted cells of a board shape."""
    cells = set()
    cx, cy = (w - 1) / 2, (h - 1) / 2
    for x in range(w):
        for y in range(h):
            if name == "corners" and (x in (0, w - 1) and y in (0, h - 1)):
                cells.add((x, y))
            elif name == "octagon" and min(x, w - 1 - x) + min(y, h - 1 - y) < 2:
                cells.add((x, y))
            elif name == "diamond" and abs(x - cx) + abs(y - cy) > (w + h) / 3.2:
                cells.add((x, y))
            elif name == "funnel" and y >= h - 3 and min(x, w - 1 - x) < y - (h - 4):
                cells.add((x, y))
            elif name == "notches" and x in (0, w - 1) and abs(y - cy) <= 1:
                cells.add((x, y))
            elif name == "hourglass" and abs(y - cy) <= 1.5 and min(x, w - 1 - x) < 2:
                cells.add((x, y))
            elif name == "castle" and y == 0 and x % 2 == 1:
                cells.add((x, y))
            elif name == "bowl" and y == 0 and min(x, w - 1 - x) < 3 or (name == "bowl" and y == 1 and min(x, w - 1 - x) < 1):
                cells.add((x, y))
            elif name == "stairs" and x + (h - 1 - y) < 3:
                cells.add((x, y))
            elif name == "steps" and (w - 1 - x) + y < 3:
                cells.add((x, y))
    return sorted(cells)


def layout(name, w, h, holes):
    """Cells of an obstacle layout, strongest first (the centre or the bottom)."""
    cx, cy = w // 2, h // 2
    out = []
    if name == "band":
        out = [(x, cy) for x in range(w)]
    elif name == "two bands":
        out = [(x, y) for y in (cy - 2, cy + 2) for x in range(w) if (x + y) % 2 == 0]
    elif name == "ring":
        out = [(x, y) for x in range(cx - 2, cx + 3) for y in range(cy - 2, cy + 3)
               if max(abs(x - cx), abs(y - cy)) == 2]
    elif name == "box":
        out = [(x, y) for x in range(cx - 1, cx + 2) for y in range(cy - 1, cy + 2)]
    elif name == "pillars":
        out = [(x, y) for x in (1, w - 2) for y in range(2, h - 2)]
    elif name == "floor":
        out = [(x, h - 1) for x in range(w)] + [(x, h - 2) for x in range(1, w - 1, 2)]
    elif name == "cross":
        out = [(cx, cy)] + [(cx + d, cy) for d in (-2, -1, 1, 2)] + [(cx, cy + d) for d in (-2, -1, 1, 2)]
    elif name == "x":
        out = [(cx, cy)] + [(cx + d * s, cy + d * t) for d in (1, 2, 3) for s in (-1, 1) for t in (-1, 1)]
    elif name == "checks":
        out = [(x, y) for y in range(cy, h) for x in range(w) if (x + y) % 3 == 0]
    elif name == "corners":
        out = [(x, y) for x in (1, 2, w - 3, w - 2) for y in (1, 2, h - 3, h - 2)]
    elif name == "arch":
        out = [(x, 2) for x in range(2, w - 2)] + [(2, y) for y in range(3, h - 1)] + [(w - 3, y) for y in range(3, h - 1)]
    elif name == "dots":
        out = [(x, y) for x in range(1, w, 3) for y in range(1, h, 3)]
    cells, seen = [], set(holes)
    for c in out:
        if 0 <= c[0] < w and 0 <= c[1] < h and c not in seen:
            seen.add(c)
            cells.append(c)
    # The strongest variants where the eye goes first: near the centre.
    cells.sort(key=lambda c: abs(c[0] - cx) + abs(c[1] - cy))
    return cells


def place(family, cells, limit, strength):
    kinds = FAMILIES[family][0]
    cells = cells[:limit]
    out = []
    for i, (x, y) in enumerate(cells):
        # The inner third takes the strongest kind the level allows, the rest weaker ones.
        level = min(len(kinds) - 1, max(0, strength - (3 * i) // max(1, len(cells))))
        out.append((x, y, kinds[level]))
    return out


# One row a level: size, shape, then the goals. A goal is a colour ("Red 30"), a special kind
# ("Bomb 3") or an obstacle family with its layout ("Walnut ring"), all its pieces wanted; a
# "block:" obstacle stands in the way and is no goal. Colours: how many, from the five.
DESIGNS = {
    41: ("9x9", "octagon", ["Walnut ring", "Red 24"], 5),
    42: ("8x9", "castle", ["Zaban floor"], 4),
    43: ("9x9", "diamond", ["Blue 30", "Rocket 4"], 4),
    44: ("9x9", "funnel", ["Cookie cross"], 4),
    45: ("9x8", "notches", ["Stone dots", "block:Bubble band"], 4),
    46: ("9x9", "hourglass", ["Tea two bands", "Gaz box"], 5),
    47: ("7x9", "full", ["Yellow 25", "block:Bubble floor"], 4),
    48: ("9x9", "bowl", ["Firuzeh x"], 4),
    49: ("9x9", "stairs", ["Khamehi checks", "Pink 20"], 4),
    50: ("9x9", "corners", ["Karehi corners"], 5),
    51: ("8x8", "full", ["Green 32", "PaperPlane 4"], 4),
    52: ("9x9", "steps", ["Walnut arch", "Cookie box"], 5),
    53: ("9x9", "octagon", ["Zulbia floor", "block:Stone cross"], 4),
    54: ("9x9", "diamond", ["Bubble ring", "Bomb 3"], 4),
    55: ("9x9", "castle", ["Red 36", "block:Walnut pillars"], 5),
    56: ("8x9", "notches", ["Gaz checks"], 4),
    57: ("9x9", "hourglass", ["Tea x", "Yellow 22"], 4),
    58: ("9x9", "full", ["RiceBread two bands", "Zaban dots"], 4),
    59: ("9x9", "funnel", ["Firuzeh ring", "Karehi corners"], 5),
    60: ("9x8", "bowl", ["Blue 26", "Lighting 1"], 4),
    61: ("9x9", "stairs", ["Cookie floor"], 4),
    62: ("9x9", "steps", ["Stone band", "Green 24"], 4),
    63: ("8x9", "octagon", ["Khamehi two bands", "Walnut box"], 4),
    64: ("9x9", "diamond", ["Pink 34", "block:Firuzeh ring"], 5),
    65: ("9x9", "corners", ["Gaz arch", "Tea dots"], 5),
    66: ("7x9", "castle", ["Zulbia checks"], 4),
    67: ("9x9", "full", ["Rocket 5", "block:Stone x"], 4),
    68: ("9x9", "hourglass", ["Bubble pillars", "Red 26"], 4),
    69: ("9x9", "notches", ["Walnut checks", "Cookie cross"], 4),
    70: ("9x9", "funnel", ["Karehi dots", "Yellow 30"], 5),
    71: ("9x9", "bowl", ["Firuzeh box"], 4),
    72: ("8x9", "stairs", ["Zaban two bands", "Green 20"], 4),
    73: ("9x9", "steps", ["Tea ring", "Bomb 3"], 4),
    74: ("9x9", "octagon", ["RiceBread floor", "Khamehi x"], 4),
    75: ("9x9", "diamond", ["Gaz cross", "Stone corners"], 5),
    76: ("9x9", "castle", ["Blue 40", "block:Cookie floor"], 5),
    77: ("9x9", "full", ["PaperPlane 5"], 4),
    78: ("9x8", "hourglass", ["Walnut two bands", "Pink 24"], 4),
    79: ("9x9", "corners", ["Zulbia ring", "Zaban corners"], 4),
    80: ("9x9", "notches", ["Karehi x", "Firuzeh band"], 5),
    81: ("8x9", "funnel", ["Cookie box"], 4),
    82: ("9x9", "bowl", ["Red 28", "Rocket 4"], 4),
    83: ("9x9", "stairs", ["Tea checks", "Gaz dots"], 5),
    84: ("9x9", "steps", ["Khamehi floor"], 4),
    85: ("9x9", "octagon", ["Bubble x", "Lighting 1"], 4),
    86: ("9x9", "diamond", ["Walnut cross", "Stone dots"], 4),
    87: ("7x9", "full", ["Green 28", "block:Zulbia checks"], 4),
    88: ("9x9", "castle", ["Firuzeh arch", "Yellow 24"], 5),
    89: ("9x9", "hourglass", ["Karehi pillars", "Cookie ring"], 5),
    90: ("9x9", "corners", ["Zaban checks"], 4),
    91: ("9x9", "notches", ["Gaz ring", "Blue 22"], 4),
    92: ("8x9", "funnel", ["Tea box", "RiceBread floor"], 4),
    93: ("9x9", "bowl", ["Bomb 4", "block:Walnut x"], 4),
    94: ("9x9", "stairs", ["Pink 30", "Khamehi dots"], 4),
    95: ("9x9", "steps", ["Stone x", "Firuzeh cross"], 5),
    96: ("9x9", "octagon", ["Zulbia two bands"], 4),
    97: ("9x8", "diamond", ["Cookie arch", "Red 20"], 4),
    98: ("9x9", "full", ["Walnut floor", "Gaz corners"], 5),
    99: ("9x9", "castle", ["Karehi band", "Tea cross"], 5),
    100: ("9x9", "hourglass", ["Lighting 1", "Bomb 3"], 5),
}
COLOUR_SETS = {4: [(0, 1, 3, 4), (0, 1, 2, 3), (1, 2, 3, 4), (0, 2, 3, 4)], 5: [(0, 1, 2, 3, 4)]}


def design(number):
    size, shape_name, goals_text, ncolours = DESIGNS[number]
    w, h = (int(v) for v in size.split("x"))
    holes = shape(shape_name, w, h)
    taken = set(holes)
    goals, obstacles = [], []
    colours = COLOUR_SETS[ncolours][number % len(COLOUR_SETS[ncolours])]
    for text in goals_text:
        block = text.startswith("block:")
        name, _, rest = text.removeprefix("block:").partition(" ")
        if name in FAMILIES:
            limit = 6 if name in ("Stone", "Karehi") else 12
            strength = 1 + (number // 25)
            cells = [c for c in layout(rest, w, h, taken)]
            placed = place(name, cells, limit, strength)
            taken |= {(x, y) for x, y, _ in placed}
            obstacles += placed
            if not block:
                goals.append((FAMILIES[name][1], len(placed)))
        else:
            kind = GOAL_NAMES.index(name)
            if kind < 5 and kind not in colours:
                colours = tuple(sorted(colours[:-1] + (kind,))) if kind not in colours else colours
            goals.append((kind, int(rest)))
    return make_line(number, 25, goals, w, h, holes, obstacles, 1, colours)


# --- Reading and writing the level file ------------------------------------------------------

def read_levels(path=LEVELS):
    header, levels = None, []
    for line in open(path, encoding="utf-8"):
        if not line.strip():
            continue
        if not line.split(",")[0].strip().isdigit():
            header = line.rstrip("\n")
            continue
        levels.append(Level(line))
    return header, levels


def write_levels(header, levels, path=LEVELS):
    with open(path, "w", encoding="utf-8") as f:
        f.write(header + "\n")
        for lv in sorted(levels, key=lambda l: l.number):
            f.write(lv.line() + "\n")


# --- The curve ---------------------------------------------------------------------------

HARD = [17, 23, 29, 35, 41, 46, 52, 59, 65, 70, 76, 83, 89, 95, 100]


def introductions(levels):
    seen, intro = set(), {}
    for lv in sorted(levels, key=lambda l: l.number):
        new = lv.kinds_used() - seen
        # The five colours are one kind of goal: only the first colour goal introduces it.
        if any(k == "goal" and g < 5 for k, g in seen):
            new = {k for k in new if not (k[0] == "goal" and k[1] < 5)}
        if new:
            intro[lv.number] = new
        seen |= lv.kinds_used()
    return intro


def targets(levels):
    intro = introductions(levels)
    out = {}
    for lv in levels:
        n = lv.number
        if n <= 10:
            out[n] = 0.96
            continue
        if n in HARD:
            k = HARD.index(n)
            out[n] = (0.34, 0.30, 0.27, 0.31, 0.28)[k % 5]
            continue
        prev = max([11] + [x for x in HARD if x < n])
        nxt = min([x for x in HARD if x > n] + [101])
        late = (n - 11) / 89
        top, bottom = 0.90 - 0.08 * late, 0.62 - 0.10 * late
        t = (n - prev) / max(1, nxt - prev)
        out[n] = top + (bottom - top) * t
        if n in intro:
            out[n] = max(out[n], 0.65)
    # A hard level stays within 25 points of the level before it (the measured rates scatter
    # round their targets), and a level after one that keeps its count stays near it.
    for n in sorted(out):
        if n in HARD and n - 1 in out:
            out[n] = max(out[n], out[n - 1] - 0.25)
        if n > 10 and n - 1 in FROZEN:
            out[n] = max(out[n], 0.75)
    return out


def check(rates):
    """Problems of a {level: win rate} curve."""
    problems = []
    for n in sorted(rates):
        r = rates[n]
        if n <= 10 and r < 0.90:
            problems.append(f"level {n}: {r:.0%} < 90 %")
        if r < 0.15:
            problems.append(f"level {n}: {r:.0%} < 15 %")
        if n - 1 in rates and rates[n - 1] - r > 0.35:
            problems.append(f"level {n}: drops {rates[n - 1] - r:.0%} from level {n - 1}")
    return problems


# --- Playing -----------------------------------------------------------------------------

class Content:
    """A copy of the content folder (the game reads no links) with a levels.txt of its own."""

    def __init__(self):
        self.dir = os.path.join(tempfile.mkdtemp(prefix="qandan-tune-"), "content")
        shutil.copytree(CONTENT, self.dir)

    def play(self, header, levels, policy="player", seeds=SEEDS):
        write_levels(header, levels, os.path.join(self.dir, "levels.txt"))
        run = subprocess.run([AUTOPLAY, "--content", self.dir, "--seeds", str(seeds), "--policy", policy, "--csv"],
                             capture_output=True, text=True)
        if run.returncode not in (0, 1):
            sys.exit(f"tune_levels: the checker failed: {run.stderr}")
        rows = list(csv.DictReader(io.StringIO(run.stdout)))
        stuck = {int(r["level"]) for r in rows if r["stuck"] != "0"}
        return {int(r["level"]): float(r["win_rate"]) for r in rows}, stuck

    def close(self):
        shutil.rmtree(os.path.dirname(self.dir))


def scale_goals(lv):
    """More to do for a level too easy at ten moves: True when something was changed. A level
    of four colours won in fewer than seven gets the fifth; a level of one obstacle goal gets a
    colour goal beside it; colour and special goals ask for more pieces."""
    scaled = False
    if lv.colours == 4 and lv.moves < 7:
        # Four colours cascade a lot: the fifth makes each move do less.
        lv.fields[-5:] = ["5", "0", "1", "2", "3", "4"]
        lv.colours = 5
        return True
    if not lv.two and lv.g1 >= 9:
        f = lv.fields
        lv.two, lv.g2, lv.c2 = True, int(f[-lv.colours]), 12
        f[2], f[5] = "True", str(lv.g2)
        return True
    if lv.g1 < 9:
        lv.c1 = max(lv.c1 + 1, round(lv.c1 * (1.6 if lv.g1 < 5 else 1.4)))
        scaled = True
    if lv.two and lv.g2 < 9:
        lv.c2 = max(lv.c2 + 1, round(lv.c2 * (1.6 if lv.g2 < 5 else 1.4)))
        scaled = True
    return scaled


def tune(header, levels):
    started = time.time()
    for attempt in range(3):
        rates, stuck, goal = search(header, levels, started)
        if attempt == 2:
            break
        short = [lv for lv in levels if lv.number not in FROZEN and lv.moves < 10 and scale_goals(lv)]
        if not short:
            break
        print(f"more to collect in levels {[lv.number for lv in short]}", flush=True)
    # Mend what the search left against the rules: a level too hard, or too far below the one
    # before it, gets more moves.
    content = Content()
    try:
        for _ in range(6):
            bad = {int(p.split()[1].rstrip(":")) for p in check(rates)}
            if not bad:
                break
            for lv in levels:
                if lv.number in bad and lv.number not in FROZEN:
                    lv.moves += 2 if rates[lv.number] < 0.15 else 1
            rates, stuck = content.play(header, levels)
            print(f"mended levels {sorted(bad)}", flush=True)
    finally:
        content.close()
    return rates, stuck, goal, time.time() - started


def search(header, levels, started):
    goal = targets(levels)
    content = Content()
    try:
        lo = {lv.number: 3 for lv in levels}
        hi = {lv.number: 60 for lv in levels}
        tried = {lv.number: {} for lv in levels}
        for lv in levels:
            if lv.number not in FROZEN:
                lv.moves = (lo[lv.number] + hi[lv.number]) // 2
        for round_ in range(7):
            rates, stuck = content.play(header, levels)
            for lv in levels:
                n = lv.number
                tried[n][lv.moves] = rates[n]
                if n in FROZEN:
                    continue
                if rates[n] < goal[n]:
                    lo[n] = lv.moves + 1
                else:
                    hi[n] = lv.moves
                lv.moves = max(3, (lo[n] + hi[n]) // 2)
            print(f"round {round_ + 1}: {time.time() - started:.0f} s, stuck: {sorted(stuck) or 'none'}", flush=True)
        for lv in levels:
            n = lv.number
            if n in FROZEN:
                continue
            # The move count whose rate came closest to the target, the larger one among equals.
            lv.moves = min(tried[n], key=lambda m: (abs(tried[n][m] - goal[n]), -m))
        rates, stuck = content.play(header, levels)
        return rates, stuck, goal
    finally:
        content.close()


# --- The README's level table --------------------------------------------------------------

def goals_text(lv):
    parts = [f"{lv.c1} {GOAL_NAMES[lv.g1]}"]
    if lv.two:
        parts.append(f"{lv.c2} {GOAL_NAMES[lv.g2]}")
    return " + ".join(parts)


def table(levels):
    intro = introductions(levels)
    rows = ["| Level | Moves | Goals | Board | Colours | Difficulty | Notes |", "|---|---|---|---|---|---|---|"]
    for lv in sorted(levels, key=lambda l: l.number):
        notes = []
        if lv.number in intro:
            obstacles = {g for k, g in intro[lv.number] if k == "obstacle"}
            names = sorted(({GOAL_NAMES[g] + " goal" for k, g in intro[lv.number] if k == "goal"} -
                            {o + " goal" for o in obstacles}) | obstacles)
            notes.append("introduces " + ", ".join(names))
        if lv.number in DESIGNS:
            notes.append(DESIGNS[lv.number][1] + " board")
        elif lv.deleted:
            notes.append(f"{len(lv.deleted)} deleted cells")
        blocks = sorted({FAMILY_OF.get(k, k) for _, _, k in lv.obstacles} -
                        {GOAL_NAMES[g] for g in lv.goal_kinds()})
        if blocks:
            notes.append("in the way: " + ", ".join(blocks))
        if lv.predefined:
            notes.append(f"{lv.predefined} predefined pieces")
        rows.append(f"| {lv.number} | {lv.moves} | {goals_text(lv)} | {lv.w} × {lv.h} | {lv.colours} | "
                    f"{lv.difficulty} | {'; '.join(notes) or '–'} |")
    return "\n".join(rows)


def write_table(levels):
    text = open(README, encoding="utf-8").read()
    start = text.index("| Level | Moves | Goals |")
    end = text.index("\n\n", start)
    open(README, "w", encoding="utf-8").write(text[:start] + table(levels) + text[end:])


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    header, levels = read_levels()
    if argv[0] == "design":
        levels = [lv for lv in levels if lv.number < 41] + [Level(design(n)) for n in sorted(DESIGNS)]
        write_levels(header, levels)
        print(f"tune_levels: levels 41-{max(DESIGNS)} written")
    elif argv[0] == "tune":
        rates, stuck, goal, seconds = tune(header, levels)
        for lv in levels:
            n = lv.number
            # The pre-level window's look follows the level's place on the curve.
            if n > 40:
                lv.fields[-(lv.colours + 2)] = str(0 if goal[n] >= 0.7 else 1 if goal[n] >= 0.45 else 2)
        write_levels(header, levels)
        write_table(read_levels()[1])
        for n in sorted(rates):
            print(f"level {n}: {next(l.moves for l in levels if l.number == n)} moves, "
                  f"{rates[n]:.0%} (target {goal[n]:.0%})")
        for p in check(rates):
            print("tune_levels:", p)
        print(f"tune_levels: {seconds:.0f} s; stuck: {sorted(stuck) or 'none'}")
    elif argv[0] == "table":
        write_table(levels)
    elif argv[0] == "check":
        rates = {}
        for row in csv.DictReader(open(argv[1], encoding="utf-8")):
            if row["policy"] == "player":
                rates[int(row["level"])] = float(row["win_rate"])
        problems = check(rates)
        for p in problems:
            print("tune_levels:", p)
        return 1 if problems else 0
    else:
        print(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
