#!/usr/bin/env python3
"""The level runner tells a clean finish from a death and from a level the
bot cannot get through, on small content folders of its own: a copy of the
shipped content whose first levels use tiers made for each case."""

import argparse
import json
import shutil
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "content"))
import level_runs  # noqa: E402

# A way down only 36 degrees wide, dead on for the ball but too tight for
# the bot, with nothing else to break or fall through: it bounces for ever.
SEALED = {"name": "sealed", "pieces": [{"kind": "wall", "from": 0, "sweep": 162},
                                       {"kind": "gap", "from": 162, "sweep": 36},
                                       {"kind": "wall", "from": 198, "sweep": 162}]}
# The same crack between blocks: wherever the ball lands, it dies.
SPIKED = {"name": "spiked", "pieces": [{"kind": "obstacle", "from": 0, "sweep": 162},
                                       {"kind": "gap", "from": 162, "sweep": 36},
                                       {"kind": "obstacle", "from": 198, "sweep": 162}]}


def content(shipped, tmp):
    d = Path(tmp) / "data"
    shutil.copytree(shipped, d)
    tiers = json.loads((d / "tiers.json").read_text())
    tiers["Joker"] = [SEALED]
    tiers["Insane"] = [SPIKED]
    (d / "tiers.json").write_text(json.dumps(tiers))
    levels = {"levels": [{"levelName": "clean", "GyrelPath": ["Start", "Easy", "Easy"]},
                         {"levelName": "sealed", "GyrelPath": ["Start", "Joker"]},
                         {"levelName": "spiked", "GyrelPath": ["Start", "Insane", "Easy"]}]}
    (d / "levels.json").write_text(json.dumps(levels))
    return str(d)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--exe", required=True)
    ap.add_argument("--content-dir", required=True)
    args = ap.parse_args()
    faults = []

    def expect(ok, what):
        if not ok:
            faults.append(what)

    with tempfile.TemporaryDirectory() as tmp:
        d = content(args.content_dir, tmp)
        clean, sealed, spiked = level_runs.play_all(args.exe, d, [1, 2, 3], [1], 1.0, 3)
        expect(clean.finished and not clean.problem and clean.deaths == 0, "clean level: %s" % clean)
        expect(clean.frames > 0 and clean.score > 0, "clean level has no time or score: %s" % clean)
        expect(not sealed.finished and "not finished within" in sealed.problem, "sealed level: %s" % sealed)
        expect(spiked.deaths >= 1 and "spiked" in spiked.problem and "death" in spiked.problem,
               "spiked level: %s" % spiked)
    for f in faults:
        print("FAIL", f)
    print("runner: %d of 4 checks hold" % (4 - len(faults)))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
