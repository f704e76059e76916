#!/usr/bin/env python3
"""Every shipped level is finished by the bot at full skill: each level is
started on its own (--start-level N) with a fresh save folder, for each
seed, and must reach its end within its frame budget without the ball ever
dying (so without a revive). Prints each failing level and seed with what
went wrong, and exits 1 if there is one."""

import argparse
import os
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "tools" / "content"))
import level_runs  # noqa: E402


def numbers(text):
    return [int(x) for x in text.split(",") if x]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--exe", required=True, help="the gyrel program")
    ap.add_argument("--content-dir", required=True)
    ap.add_argument("--seeds", type=numbers, default=[1, 2, 3])
    ap.add_argument("--levels", type=numbers, help="level numbers (default: every level)")
    ap.add_argument("--jobs", type=int, default=max(2, min(12, (os.cpu_count() or 4) - 2)))
    args = ap.parse_args()

    count = len(level_runs.level_paths(args.content_dir))
    levels = args.levels or list(range(1, count + 1))
    start = time.monotonic()
    runs = level_runs.play_all(args.exe, args.content_dir, levels, args.seeds, 1.0, args.jobs)
    failed = [r for r in runs if r.problem or not r.finished]
    for r in failed:
        print("level %d, seed %d: %s" % (r.level, r.seed, r.problem or "not finished"))
    print("%d of %d runs (%d levels x %d seeds) finished without a death, in %.0f s" %
          (len(runs) - len(failed), len(runs), len(levels), len(args.seeds), time.monotonic() - start))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
