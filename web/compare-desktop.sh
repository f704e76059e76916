#!/usr/bin/env bash
# The desktop build's figures beside the browser's: the game in its window
# (540x960) under Xvfb (Mesa's software renderer, as the browser test draws
# with SwiftShader), played by the autopilot. Prints launch-to-first-frame
# (the whole run of one frame, its quit included) and frames per second over
# 300 frames of play, from the trace's real-time stamps.
# usage: web/compare-desktop.sh [BUILD_DIR (build)]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build}/app/gyrel
[ -x "$game" ] || { echo "compare-desktop: no $game (build the desktop game first)" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
run() { xvfb-run -a -s "-screen 0 1280x1024x24" "$game" --save-dir "$tmp/save" --seed 1 "$@" >/dev/null 2>&1; }
t0=$(date +%s.%N); run --frames 1; t1=$(date +%s.%N)
run --frames 360 --autoplay --trace "$tmp/trace.jsonl"
python3 - "$tmp/trace.jsonl" "$t0" "$t1" <<'PY'
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1]) if l.strip()]
real = {}
for r in rows:
    if 'frame' in r and 'real' in r:
        real.setdefault(r['frame'], r['real'])
frames = sorted(f for f in real if 60 <= f <= 360)
span = real[frames[-1]] - real[frames[0]]
fps = (frames[-1] - frames[0]) / span if span > 0 else 0
print(json.dumps({"launchToFirstFrameMs": round((float(sys.argv[3]) - float(sys.argv[2])) * 1000),
                  "fps": round(fps)}))
PY
