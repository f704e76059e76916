#!/usr/bin/env python3
"""Writes the tier templates (data/tiers.json) and the level list
(data/levels.json) from the designs below.

A tier is a ring of pieces laid out clockwise seen from above, starting at
yaw 0: each piece is (kind, sweep) or (kind, sweep, motion), and whatever the
pieces leave of the 360 degrees is closed with one wall. The ball comes down
0.47 from the axis at yaw 180 of an unturned tier, so a start tier keeps a
wall there (the first bounce is the player's first look at the game) and its
openings to the sides. A gap is at least 40 degrees: at 0.47 from the axis a
ball of radius 0.14 needs about 35, and the rest is room to aim; a crack
(see crack()) is the one narrower opening, and it always has glass beside it.

The level list follows a ramp: the share of each kind and the tier count
move from the gentle first levels to the long, dense late ones, with jokers
dropped in as surprises and a breather of easier tiers now and then. The
list is drawn with a fixed seed, so running this again gives the same files.

    tools/content/make_content.py            # rewrites both files
    tools/content/make_content.py --check    # exits 1 when they differ
"""

import argparse
import json
import random
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
SPACING = 5.0
MIN_GAP = 40
# A ball of radius 0.14 falling 0.47 from the axis needs 34.7 degrees; a
# 35-degree opening still catches it on the edges, a 36-degree one lets it by.
CRACK = 36


# --- motions ----------------------------------------------------------------

def spin(speed, direction=None):
    """Turns steadily about the tower's axis; without a direction it picks a
    random start and direction each time the tier is built."""
    if direction is None:
        return {"type": "RotatingComponent", "_speed": speed}
    return {"type": "DirectionalRotating", "_speed": speed, "_direction": direction}


def swing(speed, angle, direction=None):
    """Swings back and forth through `angle`; a directional swing starts
    where the template puts it and sets off towards `direction`."""
    if direction is None:
        return {"type": "BoomerangRotatingComponent", "_speed": speed, "angleToScan": angle}
    return {"type": "DirectionalBoomerang", "_speed": speed, "_direction": direction, "angleToScan": angle}


def tall(motion=None, size=1.4):
    """A block that stands taller than the walls (its stretch)."""
    m = dict(motion) if motion else {"type": "Obstacle"}
    m["startSize"] = size
    return m


# --- tier templates ---------------------------------------------------------

def ring(name, *pieces):
    out, at = [], 0
    for p in pieces:
        kind, sweep = p[0], p[1]
        piece = {"kind": kind, "from": at, "sweep": sweep}
        if len(p) > 2:
            piece["motion"] = p[2]
        out.append(piece)
        at += sweep
    if at > 360:
        raise SystemExit(f"{name}: the pieces sweep {at} degrees")
    if 0 < 360 - at < 20 and out[-1]["kind"] == "wall":
        out[-1]["sweep"] += 360 - at  # the last wall closes the ring
        at = 360
    if 0 < 360 - at < 20:
        raise SystemExit(f"{name}: a sliver of {360 - at} degrees is left; close the ring with a real piece")
    if at < 360:
        out.append({"kind": "wall", "from": at, "sweep": 360 - at})
    if not any(p["kind"] == "gap" and (p["sweep"] >= MIN_GAP or p["sweep"] == CRACK) for p in out):
        raise SystemExit(f"{name}: no gap of {MIN_GAP} degrees or more")
    return {"name": name, "pieces": out}


G, W, B, O, X = "gap", "wall", "breakable", "obstacle", "boost"


def gate(name, gap, door, speed, swing_angle, *rest):
    """One way down with a door beside it that swings across it and back:
    the way opens and closes, and a ball that comes down on the closed door
    bounces and waits for it (in super speed it smashes what it lands on
    and bounces all the same). The door swings at most 36 degrees: the room
    it leaves behind it is never more than a crack, so nobody waits there
    for the door to come back."""
    assert swing_angle <= CRACK, name
    return ring(name, (G, gap), (O, door, swing(speed, swing_angle, -1)), *rest)


def crack(name, *around):
    """A tier sealed but for a crack just wide enough for the ball: it slips
    through only when it comes down dead in the middle (a degree to spare
    either side), so most players smash the glass beside it and fall
    through the hole that leaves. `around` follows the glass on the far
    side; the near side is glass too."""
    return ring(name, (B, 40), (G, CRACK), (B, 40), *around)


START = [
    # The first six levels and every revive start here: one wide way down,
    # nothing that can hurt.
    ring("start_wide", (G, 60), (W, 90), (W, 120), (W, 90)),
    ring("start_split", (G, 50), (W, 100), (W, 80), (G, 50), (W, 80)),
    ring("start_crumble", (G, 70), (W, 90), (W, 60), (B, 40), (W, 100)),
    ring("start_double", (G, 55), (W, 70), (W, 110), (G, 55), (W, 70)),
    ring("start_boost", (G, 60), (W, 60), (W, 150), (X, 30), (W, 60)),
]

EASY = [
    # Wide openings, nothing moves; at most one still block far from a gap.
    ring("easy_gap", (W, 90), (W, 90), (G, 60), (W, 120)),
    ring("easy_crumble", (W, 90), (B, 45), (W, 90), (G, 50), (W, 85)),
    ring("easy_two_gaps", (W, 110), (G, 50), (W, 110), (G, 50), (W, 40)),
    ring("easy_wide", (G, 90), (W, 135), (W, 135)),
    ring("easy_three", (G, 55), (W, 65), (G, 55), (W, 65), (G, 55), (W, 65)),
    ring("easy_boost", (G, 65), (W, 100), (X, 30), (W, 165)),
    ring("easy_pebbles", (G, 60), (W, 40), (B, 30), (W, 60), (B, 30), (W, 60), (B, 30), (W, 50)),
    ring("easy_lone_spike", (G, 70), (W, 110), (O, 30), (W, 150)),
    ring("easy_crumble_arc", (W, 70), (B, 40), (B, 40), (B, 40), (W, 70), (G, 60), (W, 40)),
    ring("easy_far_spike", (G, 80), (W, 60), (B, 40), (W, 40), (O, 30), (W, 110)),
]

NORMAL = [
    # Narrower openings, one or two blocks, the first slow movers, and the
    # first cracks to smash open.
    ring("normal_spike", (W, 60), (O, 30), (W, 90), (G, 50), (W, 85), (B, 45)),
    ring("normal_boost", (W, 90), (X, 30), (W, 80), (O, 30), (W, 70), (G, 60)),
    ring("normal_ring", (W, 70), (O, 30), (W, 70), (G, 50), (W, 65), (O, 30), (G, 45)),
    ring("normal_slow_spinner", (G, 60), (W, 90), (O, 30, spin(20, 1)), (W, 180)),
    ring("normal_post", (G, 55), (W, 60), (O, 30), (W, 80), (B, 40), (W, 95)),
    ring("normal_twin_gaps", (G, 50), (W, 100), (O, 30), (W, 40), (G, 50), (W, 90)),
    ring("normal_sway", (G, 55), (W, 70), (O, 30, swing(20, 40)), (W, 70), (G, 55), (W, 80)),
    crack("normal_crack", (W, 120), (O, 30), (W, 94)),
    crack("normal_crack_pair", (W, 60), (B, 40), (W, 60), (B, 40), (W, 44)),
    crack("normal_crack_spike", (W, 60), (O, 30), (W, 60), (O, 30), (W, 64)),
    crack("normal_crack_boost", (W, 100), (X, 30), (W, 114)),
    crack("normal_crack_wide_glass", (B, 40), (W, 80), (O, 30), (W, 94)),
    crack("normal_crack_post", (W, 80), (O, 30, tall()), (W, 134)),
    gate("normal_door", 55, 20, 16, 36, (W, 90), (W, 95), (W, 90)),
    gate("normal_slow_door", 56, 20, 16, 36, (W, 140), (W, 134)),
    gate("normal_glass_door", 54, 20, 16, 36, (W, 100), (O, 30), (W, 146)),
    gate("normal_wide_door", 60, 20, 16, 36, (W, 130), (W, 140)),
    gate("normal_narrow_door", 50, 20, 16, 36, (W, 100), (W, 90), (W, 90)),
    gate("normal_long_door", 55, 20, 16, 36, (W, 90), (W, 90), (W, 85)),
]

HARD = [
    # Openings of about 50 degrees, two or three blocks, turning and swinging.
    ring("hard_spinner", (W, 60), (O, 30, spin(20)), (W, 85), (G, 50), (W, 105), (O, 30)),
    ring("hard_narrow", (O, 30), (W, 80), (O, 30), (W, 60), (G, 45), (W, 85), (O, 30)),
    ring("hard_twin_gaps", (G, 50), (O, 25, spin(20)), (W, 100), (G, 50), (O, 25), (W, 110)),
    ring("hard_pendulum", (G, 50), (W, 50), (O, 30), (W, 20), (O, 30, swing(30, 70, 1)), (W, 100), (O, 30), (W, 50)),
    ring("hard_crumble_field", (G, 48), (B, 30), (O, 30), (B, 30), (W, 50), (B, 30), (O, 30), (B, 30), (W, 82)),
    ring("hard_boost_trap", (G, 50), (W, 70), (O, 30), (X, 30), (O, 30), (W, 150)),
    ring("hard_orbit", (B, 30), (G, 55), (W, 60), (O, 30, spin(30, -1)), (W, 100), (O, 30), (W, 55)),
    ring("hard_tall_teeth", (G, 50), (W, 40), (O, 30, tall()), (W, 60), (O, 30, tall()), (W, 60), (O, 30, tall()), (W, 60)),
    ring("hard_gatekeeper", (G, 50), (W, 50), (O, 30, tall()), (W, 50), (O, 30), (B, 40), (W, 110)),
    crack("hard_crack", (O, 30), (W, 70), (O, 30, tall()), (W, 114)),
    crack("hard_crack_teeth", (W, 40), (O, 30, tall()), (W, 60), (O, 30), (W, 84)),
    crack("hard_crack_posts", (W, 60), (O, 30), (W, 60), (O, 30), (W, 64)),
    gate("hard_heavy_door", 55, 20, 16, 36, (W, 140), (O, 30), (W, 100)),
    gate("hard_quick_door", 50, 20, 16, 36, (W, 90), (W, 90), (W, 105)),
]

# Each moving block costs a little every frame wherever it is in the tower,
# so the kinds that fill the long towers keep their movers to the doors
# and a few that turn or swing.
#
# From Hard on a block beside an opening stays put, and the blocks that move
# keep to their own stretch of wall or turn slowly: the way down seldom
# closes, it is the landing beside it that punishes a miss.

VERYHARD = [
    # Openings under 50 degrees, three or four blocks, most of them moving.
    ring("veryhard_swing", (W, 60), (O, 45, swing(40, 90)), (W, 70), (G, 50), (W, 75), (O, 30), (B, 30)),
    ring("veryhard_sentries", (O, 30), (G, 48), (O, 30), (W, 40), (O, 30, swing(40, 70, 1)), (W, 80), (O, 30)),
    ring("veryhard_double_gate", (G, 46), (O, 30, swing(30, 30, 1)), (W, 60), (G, 46), (O, 30, swing(30, 100, 1)), (W, 148)),
    ring("veryhard_grinder", (G, 50), (W, 40), (O, 30, spin(20, 1)), (W, 60), (G, 46), (O, 30, spin(20, 1)), (W, 60)),
    ring("veryhard_crumble_maze", (B, 30), (G, 46), (B, 30), (O, 30), (W, 30), (O, 30, swing(40, 90, 1)), (W, 100), (O, 30)),
    ring("veryhard_boost_gamble", (O, 30), (X, 30), (O, 30), (W, 60), (G, 46), (O, 30, spin(30)), (W, 134)),
    ring("veryhard_tall_sweep", (G, 48), (O, 30, tall(spin(20, -1))), (W, 80), (O, 30, tall()), (W, 60), (O, 30), (W, 82)),
    ring("veryhard_wide_swing", (B, 30), (G, 50), (W, 40), (O, 40, swing(25, 50, 1)), (W, 90), (O, 30), (W, 80)),
    ring("veryhard_teeth", (O, 30), (G, 46), (O, 30), (W, 30), (O, 30), (W, 30), (O, 30, swing(45, 80, 1)), (W, 114)),
    crack("veryhard_crack", (O, 30), (W, 40), (O, 30, swing(40, 80, 1)), (W, 114), (O, 30)),
    crack("veryhard_crack_jaws", (O, 30), (W, 50), (O, 30), (W, 30), (O, 30, tall()), (W, 74)),
    crack("veryhard_crack_mill", (O, 30), (W, 30), (O, 30, swing(45, 60, 1)), (W, 60), (O, 30, swing(45, 60, 1)), (W, 64)),
    gate("veryhard_door", 50, 20, 16, 36, (W, 90), (W, 110), (W, 85)),
    gate("veryhard_tall_door", 52, 20, 16, 36, (W, 100), (W, 90), (W, 88)),
    gate("veryhard_narrow_door", 46, 20, 14, 36, (W, 80), (O, 30), (W, 100), (W, 84)),
]

INSANE = [
    # Narrow openings with a block on each side, and blocks on the move.
    ring("insane_teeth", (O, 30), (W, 35), (O, 30), (W, 35), (O, 30), (G, 50), (O, 30), (W, 35), (O, 30)),
    ring("insane_gauntlet", (O, 30), (G, 44), (O, 30), (W, 30), (O, 30, swing(50, 80, 1)), (W, 80), (O, 30), (W, 86)),
    ring("insane_twin_jaws", (O, 30), (G, 44), (O, 30), (W, 70), (O, 30), (G, 44), (O, 30), (W, 82)),
    ring("insane_pendulums", (O, 30), (G, 46), (O, 30), (W, 30), (O, 30, swing(45, 70, 1)), (W, 80), (O, 30, swing(45, 70, -1)), (W, 54)),
    ring("insane_mill", (O, 30), (G, 44), (O, 30), (W, 20), (O, 25, swing(55, 90, 1)), (W, 90), (O, 25, swing(55, 90, -1)), (W, 96)),
    ring("insane_tall_jaws", (O, 30, tall()), (G, 46), (O, 30, tall()), (W, 40), (O, 30, swing(50, 100, 1)), (W, 110), (B, 40), (W, 34)),
    ring("insane_crumble_teeth", (O, 30), (G, 44), (O, 30), (B, 30), (O, 30), (B, 30), (W, 20), (O, 30, swing(50, 90, 1)), (W, 116)),
    ring("insane_boost_jaws", (O, 30), (G, 44), (O, 30), (W, 60), (O, 25), (X, 30), (O, 25), (W, 20), (O, 30, swing(50, 50, 1)), (W, 66)),
    ring("insane_sweepers", (O, 30), (G, 46), (O, 30), (W, 30), (O, 30, swing(60, 60, 1)), (W, 60), (O, 30, swing(40, 80, 1)), (W, 104)),
    ring("insane_crack", (O, 30), (B, 40), (G, CRACK), (B, 40), (O, 30), (W, 30), (O, 30, swing(50, 90, 1)), (W, 124)),
    ring("insane_crack_teeth", (O, 30), (B, 40), (G, CRACK), (B, 40), (O, 30), (W, 30), (O, 30, tall()), (W, 30), (O, 30), (W, 34)),
]

JOKER = [
    # Surprises: all glass, a ring of boosts, a windmill, one huge swing.
    ring("joker_crumble", (B, 60), (B, 60), (G, 60), (B, 60), (X, 60), (B, 60)),
    ring("joker_glass", (G, 60), *([(B, 25)] * 12)),
    ring("joker_boost_ring", (G, 60), (W, 40), (X, 30), (W, 50), (X, 30), (W, 50), (X, 30), (W, 70)),
    ring("joker_windmill", (G, 45), (W, 45), (O, 20, spin(20, 1)), (W, 25), (G, 45), (W, 45), (O, 20), (W, 25), (G, 45)),
    ring("joker_big_swing", (G, 100), (W, 20), (O, 40, tall(swing(40, 150, 1))), (W, 200)),
    crack("joker_glass_crack", *([(B, 30)] * 7)),
]

TIERS = {
    "spacing": SPACING,
    "StartGroup": START,
    "Easy": EASY,
    "Normal": NORMAL,
    "Hard": HARD,
    "VeryHard": VERYHARD,
    "Insane": INSANE,
    "Joker": JOKER,
}

# --- levels -----------------------------------------------------------------

KINDS = ["Easy", "Normal", "Hard", "VeryHard", "Insane"]

# The share of each kind, (Easy, Normal, Hard, VeryHard, Insane), at a few
# levels; the levels between take the shares in between.
MIX = [
    (1, (3, 7, 0, 0, 0)),
    (5, (3, 7, 0, 0, 0)),
    (10, (2, 7, 1, 0, 0)),
    (20, (2, 5, 3, 0, 0)),
    (30, (1, 3, 4, 2, 0)),
    (40, (0, 2, 4, 3, 1)),
    (60, (0, 1, 3, 4, 2)),
    (80, (0, 1, 2, 4, 3)),
    (100, (0, 0, 2, 4, 4)),
]


def mix(level):
    for (a, wa), (b, wb) in zip(MIX, MIX[1:]):
        if a <= level <= b:
            t = (level - a) / (b - a)
            return [x + (y - x) * t for x, y in zip(wa, wb)]
    return list(MIX[-1][1])


def tier_count(level, rng):
    # About 21 to 25 tiers in the first ten levels, 23 to 35 up to level
    # 40 and 38 to 50 beyond, with a little play either way.
    if level <= 10:
        base = 22 + (level - 1) * 2 / 9
    elif level <= 40:
        base = 24 + (level - 11) * 10 / 29
    else:
        base = 40 + (level - 41) * 8 / 59
    return int(round(base + rng.uniform(-1.5, 1.5)))


def level_path(level, rng):
    n = tier_count(level, rng)
    weights = mix(level)
    path = ["Start"]
    jokers = 0 if level < 4 else 1 + (level >= 15) + (level >= 50)
    joker_at = set(rng.sample(range(3, n), jokers)) if jokers else set()
    # A breather: a short run of the easiest kind in play, once a level from
    # level 11, so a long tower has a rhythm and not one flat grind.
    breather = rng.randrange(n // 3, n - 3) if level > 10 else -1
    easiest = next(k for k, w in zip(KINDS, weights) if w > 0)
    for i in range(1, n):
        if i in joker_at:
            path.append("Joker")
        elif breather <= i < breather + 2:
            path.append(easiest)
        elif i == 1:
            path.append(easiest)  # one gentle tier after the start
        else:
            path.append(rng.choices(KINDS, weights)[0])
    if level == LEVEL_COUNT:
        # Play goes on past the last level on this level's path, with new
        # templates and yaws each time: every kind has its place in it.
        missing = [k for k in KINDS + ["Joker"] if k not in path]
        for k, at in zip(missing, rng.sample(range(2, n), len(missing))):
            path[at] = k
    return path


LEVEL_COUNT = 100

FIRST_NAMES = [
    "First drop", "Crumble", "Zigzag", "Joker's wild", "Spikes",
    "Spinning", "Swingers", "Deep dive", "Teeth", "The long fall",
]
ADJECTIVES = [
    "Amber", "Brass", "Cobalt", "Dusky", "Ember", "Frosty", "Gilded", "Hollow",
    "Ivory", "Jade", "Keen", "Lunar", "Misty", "Neon", "Onyx", "Pale", "Quick",
    "Rusty", "Silver", "Tidal", "Umber", "Velvet", "Wild", "Young", "Zesty",
]
NOUNS = [
    "Spiral", "Chute", "Well", "Cascade", "Gauntlet", "Helix", "Pit", "Drop",
    "Tower", "Corkscrew", "Maze", "Abyss", "Plunge", "Vortex", "Ladder",
    "Shaft", "Canyon", "Funnel", "Grinder", "Pinwheel",
]


def level_names(rng):
    pairs = [f"{a} {n}" for a in ADJECTIVES for n in NOUNS]
    rng.shuffle(pairs)
    return FIRST_NAMES + pairs[: LEVEL_COUNT - len(FIRST_NAMES)]


def levels():
    rng = random.Random(11)
    names = level_names(random.Random(7))
    return {"levels": [{"levelName": names[i], "GyrelPath": level_path(i + 1, rng)} for i in range(LEVEL_COUNT)]}


# --- output -----------------------------------------------------------------

def text(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="exit 1 when data/ differs from what this writes")
    ap.add_argument("--data", default=str(ROOT / "data"), help="the content folder (default: data/)")
    args = ap.parse_args()
    files = {Path(args.data) / "tiers.json": text(TIERS), Path(args.data) / "levels.json": text(levels())}
    stale = [p for p, t in files.items() if not p.exists() or p.read_text() != t]
    if args.check:
        for p in stale:
            print(f"{p} differs from what {Path(__file__).name} writes", file=sys.stderr)
        return 1 if stale else 0
    for p, t in files.items():
        p.write_text(t)
    return 0


if __name__ == "__main__":
    sys.exit(main())
