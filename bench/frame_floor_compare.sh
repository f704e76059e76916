#!/usr/bin/env bash
# Measures gyrel in a real window side by side with the cheapest SDL2 +
# OpenGL program on this machine (the frame-floor tool), under one Xvfb,
# alternating the programs RUNS times, and prints the medians, gyrel's ratios
# to the floor and whether each goal is met:
#   game frame    process start to the first frame that shows the game (the
#                 sky-coloured splash is gyrel's first swap and does not
#                 count; the floor's first swap is its first frame), with the
#                 shader caches warm and with them empty (XDG_CACHE_HOME empty)
#   peak memory   the highest resident set size (VmHWM) over a run in play
#   CPU per frame process CPU (all threads) over a window of play (the bot
#                 playing), and the CPU share on the pause screen (escape
#                 pressed early, nothing moves), against the paced floor
#   frame times   every interval between swaps over the window of play:
#                 median, 99th percentile, worst, how many exceed 34 ms; and
#                 the worst frame of a run whose second level is a tall tower
#                 (TALL tiers), from the first frame after the splash to the end,
#                 and the worst of the frame that changes into it and the 120
#                 after it (found by the run's trace)
# With --before PATH another gyrel (say, a build of the code before a change)
# is measured in the same rounds, the two taking turns at going first, so its
# figures stand beside these; give it the
# content it was built for with --before-content DIR when that has changed.
# Goals: game frame <= 1.3x the floor warm and <= 1.8x empty; peak memory
# <= 1.5x; CPU <= 6 ms a frame in play; pause CPU <= 1.5x the paced floor's;
# 60 frames a second in play with no frame over 34 ms; no frame over 20 ms at
# the change into the tall tower.
#
# Usage: bench/frame_floor_compare.sh [--gyrel PATH] [--before PATH] [--runs N]
#          [--idle S] [--settle S] [--tall N] [--no-tall] [--keep DIR]
#   --gyrel PATH  the game (default: build-bench/app/gyrel, else build/app/gyrel)
#   --before PATH another build of the game, measured alongside
#   --before-content DIR  the content folder for that build (default: its own)
#   --runs N      alternations (default 5)
#   --idle S      seconds measured per run in play and paused (default 5)
#   --settle S    seconds between the first frame and the measured window (default 2)
#   --tall N      tiers of the tall tower (default 2000)
#   --no-tall     leave the tall-tower runs out
#   --keep DIR    keep every run's raw figures and logs in DIR
# Needs: xvfb (Xvfb), a C compiler, libsdl2-dev, libx11-dev, libxext-dev, awk.
# The floor tool is built from /work/shared/tools/frame-floor (or $FRAME_FLOOR_DIR)
# into a temporary folder; nothing of it lands in the repository.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
floor_src="${FRAME_FLOOR_DIR:-/work/shared/tools/frame-floor}"
gyrel=""
before=""
before_content=""
runs=5
idle=5
settle=2
tall=2000
keep=""

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
die() { echo "frame_floor_compare: $*" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --gyrel) [ $# -ge 2 ] || die "--gyrel needs a path"; gyrel="$2"; shift 2 ;;
    --before) [ $# -ge 2 ] || die "--before needs a path"; before="$2"; shift 2 ;;
    --before-content) [ $# -ge 2 ] || die "--before-content needs a folder"; before_content="$2"; shift 2 ;;
    --runs) [ $# -ge 2 ] || die "--runs needs a number"; runs="$2"; shift 2 ;;
    --idle) [ $# -ge 2 ] || die "--idle needs seconds"; idle="$2"; shift 2 ;;
    --settle) [ $# -ge 2 ] || die "--settle needs seconds"; settle="$2"; shift 2 ;;
    --tall) [ $# -ge 2 ] || die "--tall needs a number of tiers"; tall="$2"; shift 2 ;;
    --no-tall) tall=0; shift ;;
    --keep) [ $# -ge 2 ] || die "--keep needs a folder"; keep="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs must be a whole number above 0, not \"$runs\""
[[ "$idle" =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--idle must be seconds, not \"$idle\""
[[ "$settle" =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--settle must be seconds, not \"$settle\""
[[ "$tall" =~ ^[0-9]+$ ]] || die "--tall must be a whole number of tiers, not \"$tall\""
if [ -z "$gyrel" ]; then
  for g in "$here/build-bench/app/gyrel" "$here/build/app/gyrel"; do
    [ -x "$g" ] && { gyrel="$g"; break; }
  done
fi
[ -n "$gyrel" ] && [ -x "$gyrel" ] || die "no gyrel program found (build it, or pass --gyrel PATH)"
[ -z "$before" ] || [ -x "$before" ] || die "--before: no program at $before"
[ -z "$before_content" ] || [ -f "$before_content/scene.json" ] || die "--before-content: no scene.json in $before_content"
[ -f "$floor_src/build.sh" ] || die "no frame-floor tool at $floor_src (set FRAME_FLOOR_DIR)"
command -v Xvfb >/dev/null || die "Xvfb is missing (scripts/setup installs xvfb)"

work="$(mktemp -d "${TMPDIR:-/tmp}/gyrel-floor-XXXXXX")"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The floor tool, built outside the repository.
cp -r "$floor_src" "$work/floor-src"
rm -rf "$work/floor-src/build"
(cd "$work/floor-src" && ./build.sh >"$work/floor-build.log" 2>&1) ||
  { cat "$work/floor-build.log" >&2; die "the frame-floor tool did not build"; }
tools="$work/floor-src/build"

# Our own shim beside the tool's: it records the time of every swap, so the
# distribution of frame times comes from outside the program, the same way
# for both. It hands each swap on to the next SDL_GL_SwapWindow in line.
cat >"$work/swaptimes.c" <<'EOF'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdint.h>
#include <stdlib.h>
#include <time.h>

typedef struct SDL_Window SDL_Window;
static void (*next_swap)(SDL_Window *);
static uint64_t *stamps;
static size_t count, capacity = 1u << 20;

static void write_stamps(void)
{
    const char *path = getenv("SWAPTIMES_FILE");
    /* Only a program that swapped writes (not the helpers it may start). */
    FILE *f = path && stamps && count ? fopen(path, "w") : NULL;
    if (!f)
        return;
    for (size_t i = 0; i < count; i++)
        fprintf(f, "%llu\n", (unsigned long long)stamps[i]);
    fclose(f);
}

__attribute__((constructor)) static void swaptimes_init(void)
{
    stamps = malloc(capacity * sizeof *stamps);
    atexit(write_stamps);
}

void SDL_GL_SwapWindow(SDL_Window *w)
{
    if (!next_swap)
        next_swap = (void (*)(SDL_Window *))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (next_swap)
        next_swap(w);
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    if (stamps && count < capacity)
        stamps[count++] = (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}
EOF
${CC:-cc} -O2 -shared -fPIC -o "$work/swaptimes.so" "$work/swaptimes.c" -ldl

# One X server for every run: the first free display number from 91.
display=91
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1080x1920x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display}" ] && break; sleep 0.05; done
[ -e "/tmp/.X11-unix/X${display}" ] || die "Xvfb :$display did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$display"
xpid="$xvfb_pid"

# One measured run: NAME RUN SPLASH IDLE CACHE COMMAND...; figures land in
# $work/NAME.RUN.txt. SPLASH is how many swaps come before the first frame
# that shows the program's content (gyrel's splash is one); CACHE is "warm"
# (one cache for all runs) or "empty" (a fresh one for this run).
measure() {
  local name="$1" run="$2" splash="$3" span="$4" cachemode="$5"
  shift 5
  local out="$work/$name.$run" cache="$work/cache-warm"
  [ "$cachemode" = empty ] && cache="$work/cache.$name.$run"
  mkdir -p "$cache"
  # The shim's recording starts at the program's end, the probe's at start.
  SWAPTIMES_FILE="$out.swaps" XDG_CACHE_HOME="$cache" \
    "$tools/probe" --preload "$tools/swaphook.so:$work/swaptimes.so" --hook "$out.hook" \
    --log "$out.log" --settle "$settle" --idle "$span" --xpid "$xpid" -- "$@" >"$out.txt" ||
    { cat "$out.txt" "$out.log" >&2; die "the $name run $run failed"; }
  # The first frame past the splash: the probe gives the first swap's time
  # from the start, the shim every swap's.
  awk -v first_ms="$(sed -n 's/^first_swap_ms=//p' "$out.txt")" -v splash="$splash" '
    NR == 1 { first = $1 }
    NR == splash + 1 && first_ms != "" { printf "game_frame_ms=%.2f\n", first_ms + ($1 - first) / 1e6 }
    NR > splash + 1 && ($1 - last) / 1e6 > worst { worst = ($1 - last) / 1e6; at = NR - splash }
    { last = $1 }
    END { printf "worst_after_splash_ms=%.2f\nworst_after_splash_frame=%d\n", worst, at }
  ' "$out.swaps" >>"$out.txt"
  # Frame times: the intervals between the swaps of the measured window.
  awk -v settle="$settle" -v idle="$span" '
    NR == 1 { first = $1 }
    { t = ($1 - first) / 1e9 }
    t >= settle + 0.5 && t <= settle + 0.5 + idle { if (have) printf "%.3f\n", ($1 - last) / 1e6; last = $1; have = 1 }
  ' "$out.swaps" | sort -g | awk '
    { d[++m] = $1; if ($1 > 34) over++ }
    END {
      if (m < 1) { print "frames_measured=0"; exit }
      p99 = int(m * 0.99); if (p99 < 1) p99 = 1
      printf "frames_measured=%d\nframe_median_ms=%.2f\nframe_p99_ms=%.2f\nframe_max_ms=%.2f\nframes_over_34ms=%d\n",
        m, d[int((m + 1) / 2)], d[p99], d[m], over + 0
    }' >>"$out.txt"
}

# The pause screen: escape half a second in, then nothing moves.
printf '# pause early and stay paused\n30 key escape\n' >"$work/pause.input"
# Content whose second level is a tower of $tall tiers: the bot plays the
# short first level, then taps on into the tall one.
tall_content() {
  local from="$1" to="$2"
  cp -r "$from" "$to"
  awk -v tiers="$tall" 'BEGIN {
    printf "{\"levels\": [{\"levelName\": \"First drop\", \"GyrelPath\": [\"Start\", \"Easy\", \"Easy\", \"Easy\", \"Easy\", \"Easy\"]},\n"
    printf "{\"levelName\": \"Tall\", \"GyrelPath\": [\"Start\""
    for (i = 1; i < tiers; i++) printf ", \"%s\"", (i % 3 ? "Normal" : "Hard")
    printf "]}]}\n"
  }' >"$to/levels.json"
}
if [ "$tall" -gt 0 ]; then
  tall_content "$here/data" "$work/tall-data"
  [ -n "$before_content" ] && tall_content "$before_content" "$work/tall-data-before"
fi

# Every program of a round, in order: NAME SPLASH IDLE CACHE COMMAND...
# (one line each, fields split on tabs). Each gyrel run has a save of its own.
games=(gyrel)
[ -n "$before" ] && games+=(before)
program_of() { if [ "$1" = before ]; then echo "$before"; else echo "$gyrel"; fi; }
# The content options of a game's runs: CONTENT-ARGS for NAME and TALL (0/1).
content_of() {
  if [ "$2" = 1 ]; then
    if [ "$1" = before ] && [ -n "$before_content" ]; then echo "$work/tall-data-before"; else echo "$work/tall-data"; fi
  elif [ "$1" = before ] && [ -n "$before_content" ]; then
    echo "$before_content"
  fi
}
# The trace of a tall run keeps only the two events it is read for, so the
# change frame is measured as a player meets it, not with the whole tower
# written to the trace (a build without --trace-events writes every event).
only_events_of() {
  if "$(program_of "$1")" --help 2>/dev/null | grep -q -- '--trace-events'; then echo "--trace-events next_level,quit"; fi
}
floor_cmd=("$tools/floor" --frames 0 --fps 60 --size 540x960 --quiet)
run_kind() {
  local kind="$1" run="$2" game="${1%%-*}" save c content
  save="$work/save.$kind.$run"
  content=()
  [[ "$kind" == floor* ]] || { c="$(content_of "$game" "$([[ "$kind" == *-tall ]] && echo 1 || echo 0)")"; [ -n "$c" ] && content=(--content-dir "$c"); }
  rm -rf "$save"
  mkdir -p "$save"
  case "$kind" in
    floor) measure floor "$run" 0 "$idle" warm "${floor_cmd[@]}" ;;
    floor-cold) measure floor-cold "$run" 0 1 empty "${floor_cmd[@]}" ;;
    *-cold) measure "$kind" "$run" 1 1 empty "$(program_of "$game")" --autoplay --seed 1 --save-dir "$save" "${content[@]}" ;;
    *-pause) measure "$kind" "$run" 1 "$idle" warm "$(program_of "$game")" --seed 1 --save-dir "$save" \
      --input "$work/pause.input" "${content[@]}" ;;
    *-tall) measure "$kind" "$run" 1 "$idle" warm "$(program_of "$game")" --autoplay --seed 1 --save-dir "$save" \
      --trace "$work/$kind.$run.trace" $(only_events_of "$game") "${content[@]}"
      change_frames "$kind" "$run" ;;
    *) measure "$kind" "$run" 1 "$idle" warm "$(program_of "$game")" --autoplay --seed 1 --save-dir "$save" "${content[@]}" ;;
  esac
}
# The frames of the change into the tall tower: the frame that assembles it
# (the trace's next_level) and the 120 after it, which make its deeper tiers.
# In play every frame is drawn, so frame K's time is the span from swap K to
# swap K + 1 (swap 1 is the splash); when the trace's frames and the swaps do
# not agree, the figure is left out rather than guessed.
change_frames() {
  local out="$work/$1.$2" at
  at="$(grep -m1 '"event":"next_level"' "$out.trace" 2>/dev/null | sed -n 's/.*"frame":\([0-9]*\).*/\1/p')"
  [ -n "$at" ] || { echo "change_frame_ms=-" >>"$out.txt"; return 0; }
  local frames
  frames="$(tail -n 1 "$out.trace" | sed -n 's/.*"frame":\([0-9]*\).*/\1/p')"
  awk -v at="$at" -v frames="$frames" '
    { t[NR] = $1 }
    END {
      if (NR - 1 < frames - 1 || NR - 1 > frames + 1) { print "change_frame_ms=-"; print "change_frames_worst_ms=-"; exit }
      printf "change_frame_ms=%.2f\n", (t[at + 1] - t[at]) / 1e6
      for (k = at; k <= at + 120 && k + 1 <= NR; k++) if ((t[k + 1] - t[k]) / 1e6 > w) w = (t[k + 1] - t[k]) / 1e6
      printf "change_frames_worst_ms=%.2f\n", w
    }' "$out.swaps" >>"$out.txt"
}
# The kinds of run of one round, the games in the order given. A program run
# right after another game's runs starts faster (some 20 % in runs here: the
# libraries and the driver's caches are fresh), so the two games take turns
# at going first, round by round.
kinds_of_round() {
  local order=("${games[@]}") g
  if [ "${#games[@]}" -eq 2 ] && [ $(($1 % 2)) -eq 0 ]; then order=("${games[1]}" "${games[0]}"); fi
  kinds=(floor floor-cold)
  for g in "${order[@]}"; do
    kinds+=("$g" "$g-cold" "$g-pause")
    if [ "$tall" -gt 0 ]; then kinds+=("$g-tall"); fi
  done
}

echo "gyrel: $gyrel"
[ -n "$before" ] && echo "before: $before"
echo "floor: $tools/floor (built from $floor_src)"
echo "display :$display, $runs alternations, settle ${settle}s, idle ${idle}s, tall tower ${tall} tiers"
load_start="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "machine: $(nproc) cores, load average at start $load_start"
# A first run of each, not counted, fills the shader caches for warm runs.
run_kind floor 0
for g in "${games[@]}"; do run_kind "$g" 0; done
for run in $(seq "$runs"); do
  line="run $run:"
  kinds_of_round "$run"
  for kind in "${kinds[@]}"; do
    run_kind "$kind" "$run"
    line+=" $kind $(sed -n 's/^game_frame_ms=//p' "$work/$kind.$run.txt") ms"
  done
  echo "$line (first frames)"
done
load_end="$(cut -d' ' -f1-3 /proc/loadavg)"

# The median of KEY over the runs of NAME.
median_of() {
  local name="$1" key="$2"
  for run in $(seq "$runs"); do sed -n "s/^$key=//p" "$work/$name.$run.txt" 2>/dev/null; done |
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
# The largest KEY over the runs of NAME.
max_of() {
  local name="$1" key="$2"
  for run in $(seq "$runs"); do sed -n "s/^$key=//p" "$work/$name.$run.txt" 2>/dev/null; done | sort -g | tail -1
}
ratio() { awk -v f="$1" -v g="$2" 'BEGIN { if (f + 0 > 0 && g != "-" && g != "") printf "%.2f", g / f; else print "-" }'; }

# Rows: LABEL FLOOR-RUN KEY GAME-SUFFIX KEY ("-" for no floor figure).
rows=(
  "game frame, warm ms|floor|game_frame_ms||game_frame_ms"
  "game frame, empty ms|floor-cold|game_frame_ms|-cold|game_frame_ms"
  "first swap, warm ms|floor|first_swap_ms||first_swap_ms"
  "drawn seen, warm ms|floor|drawn_ms||drawn_ms"
  "CPU to drawn ms|floor|cpu_to_drawn_ms||cpu_to_drawn_ms"
  "peak RSS kB|floor|vmhwm_kb||vmhwm_kb"
  "CPU ms/frame, play|floor|cpu_ms_per_frame||cpu_ms_per_frame"
  "CPU %, play|floor|idle_cpu_pct||idle_cpu_pct"
  "CPU %, pause|floor|idle_cpu_pct|-pause|idle_cpu_pct"
  "CPU ms/frame, pause|floor|cpu_ms_per_frame|-pause|cpu_ms_per_frame"
  "fps, play|floor|fps||fps"
  "frame median ms|floor|frame_median_ms||frame_median_ms"
  "frame p99 ms|floor|frame_p99_ms||frame_p99_ms"
  "frame worst ms, play|floor|frame_max_ms||frame_max_ms"
  "frames over 34 ms|floor|frames_over_34ms||frames_over_34ms"
  "threads|floor|threads||threads"
  "X server CPU %|floor|xserver_cpu_pct||xserver_cpu_pct"
)
[ "$tall" -gt 0 ] && rows+=("worst frame, tall ms|-|-|-tall|worst_after_splash_ms"
  "change frame, tall ms|-|-|-tall|change_frame_ms" "change+120 worst ms|-|-|-tall|change_frames_worst_ms")
echo
header="$(printf '%-22s %10s %10s %6s' figure floor gyrel ratio)"
[ -n "$before" ] && header+="$(printf ' %10s %6s %7s' before ratio 'now/bef')"
echo "$header"
for row in "${rows[@]}"; do
  IFS='|' read -r label frun fkey suffix gkey <<<"$row"
  f="-"
  [ "$frun" != - ] && f="$(median_of "$frun" "$fkey")"
  g="$(median_of "gyrel$suffix" "$gkey")"
  line="$(printf '%-22s %10s %10s %6s' "$label" "$f" "$g" "$(ratio "$f" "$g")")"
  if [ -n "$before" ]; then
    b="$(median_of "before$suffix" "$gkey")"
    line+="$(printf ' %10s %6s %7s' "$b" "$(ratio "$f" "$b")" "$(ratio "$b" "$g")")"
  fi
  echo "$line"
done
echo "(medians of $runs runs; load average at start $load_start, at end $load_end, on $(nproc) cores)"

# The goals, for gyrel (and the before program when given).
for g in "${games[@]}"; do
  worst="$(max_of "$g" frame_max_ms)"
  over="$(for run in $(seq "$runs"); do sed -n 's/^frames_over_34ms=//p' "$work/$g.$run.txt"; done | awk '{ s += $1 } END { print s + 0 }')"
  tall_worst="-"
  [ "$tall" -gt 0 ] && tall_worst="$(max_of "$g-tall" change_frames_worst_ms)"
  echo
  echo "goals for $g (worst frame in play over all runs ${worst} ms, frames over 34 ms ${over}):"
  awk -v fw="$(median_of floor game_frame_ms)" -v gw="$(median_of "$g" game_frame_ms)" \
    -v fc="$(median_of floor-cold game_frame_ms)" -v gc="$(median_of "$g-cold" game_frame_ms)" \
    -v fm="$(median_of floor vmhwm_kb)" -v gm="$(median_of "$g" vmhwm_kb)" \
    -v cpu="$(median_of "$g" cpu_ms_per_frame)" \
    -v fp="$(median_of floor idle_cpu_pct)" -v gp="$(median_of "$g-pause" idle_cpu_pct)" \
    -v fps="$(median_of "$g" fps)" -v over="$over" -v tall="$tall" -v tw="$tall_worst" 'BEGIN {
      printf "  game frame warm <= 1.3x floor:        %-6s (%.2fx)\n", (gw <= 1.3 * fw ? "met" : "MISSED"), gw / fw
      printf "  game frame empty caches <= 1.8x:      %-6s (%.2fx)\n", (gc <= 1.8 * fc ? "met" : "MISSED"), gc / fc
      printf "  peak memory <= 1.5x floor:            %-6s (%.2fx)\n", (gm <= 1.5 * fm ? "met" : "MISSED"), gm / fm
      printf "  CPU per frame in play <= 6 ms:        %-6s (%.2f ms)\n", (cpu <= 6 ? "met" : "MISSED"), cpu
      printf "  pause CPU <= 1.5x paced floor:        %-6s (%.2fx)\n", (gp <= 1.5 * fp ? "met" : "MISSED"), gp / fp
      printf "  60 fps in play, no frame over 34 ms:  %-6s (%.1f fps, %d over)\n", (fps >= 59 && over == 0 ? "met" : "MISSED"), fps, over
      if (tall > 0)
        printf "  no frame over 20 ms into %d tiers:  %-6s (worst %s ms of the change and the 120 frames after it)\n", tall, (tw != "-" && tw <= 20 ? "met" : "MISSED"), tw
    }'
done
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$work"/*.txt "$work"/*.log "$work"/*.swaps "$keep"/ 2>/dev/null || true
  echo "raw figures kept in $keep"
fi
