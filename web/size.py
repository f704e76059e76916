#!/usr/bin/env python3
"""Download size of the browser build: each file the page fetches, raw and
gzipped (level 9, as a server would send it), and the total against the
2 MB budget. Exit 1 when the total is over the budget or a file is missing.

usage: web/size.py BUILD_DIR [--budget BYTES]
"""
import argparse
import gzip
import os
import sys

FILES = ["index.html", "gyrel.js", "gyrel.wasm", "gyrel.data", "sw.js", "manifest.webmanifest"]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build_dir")
    ap.add_argument("--budget", type=int, default=2 * 1024 * 1024, help="bytes gzipped (default 2 MiB)")
    a = ap.parse_args()
    total_raw = total_gz = 0
    missing = []
    print(f"{'file':<22}{'bytes':>12}{'gzipped':>12}")
    for name in FILES:
        path = os.path.join(a.build_dir, name)
        if not os.path.isfile(path):
            missing.append(name)
            continue
        raw = open(path, "rb").read()
        gz = len(gzip.compress(raw, 9))
        total_raw += len(raw)
        total_gz += gz
        print(f"{name:<22}{len(raw):>12,}{gz:>12,}")
    print(f"{'total':<22}{total_raw:>12,}{total_gz:>12,}  (budget {a.budget:,} gzipped)")
    if missing:
        print(f"size: missing in {a.build_dir}: {', '.join(missing)}", file=sys.stderr)
        return 1
    if total_gz > a.budget:
        print(f"size: {total_gz:,} bytes gzipped is over the budget of {a.budget:,}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
