#!/usr/bin/env bash
# Measures gyrel in a real window, in play (the autoplay bot), side by side
# with the cheapest SDL2 + OpenGL program on this machine (the frame-floor
# tool), under one Xvfb, alternating the two RUNS times:
#   first frame   process start to the first swapped frame, and to the first
#                 frame seen drawn on the X server
#   peak memory   the highest resident set size (VmHWM) over the run
#   CPU per frame process CPU (all threads) over an idle window of play
#   frame times   every interval between swaps over that window: median,
#                 99th percentile, worst, and how many exceed 34 ms
# and prints the medians and gyrel's ratios to the floor. Goals: first frame
# and peak memory at most 1.5 × the floor's; 60 frames a second held in play
# with no frame over 34 ms.
#
# Usage: bench/frame_floor_compare.sh [--gyrel PATH] [--runs N] [--idle S]
#          [--settle S] [--cold] [--keep DIR]
#   --gyrel PATH  the game (default: build-bench/app/gyrel, else build/app/gyrel)
#   --runs N      alternations (default 5)
#   --idle S      seconds of play measured per run (default 5)
#   --settle S    seconds between the first frame and the measured window (default 2)
#   --cold        an empty shader cache for every run (a first launch)
#   --keep DIR    keep every run's raw figures and logs in DIR
# Needs: xvfb (Xvfb), a C compiler, libsdl2-dev, libx11-dev, libxext-dev, awk.
# The floor tool is built from /work/shared/tools/frame-floor (or $FRAME_FLOOR_DIR)
# into a temporary folder; nothing of it lands in the repository.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
floor_src="${FRAME_FLOOR_DIR:-/work/shared/tools/frame-floor}"
gyrel=""
runs=5
idle=5
settle=2
cold=0
keep=""

usage() { sed -n '2,/^set -euo/p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'; }
die() { echo "frame_floor_compare: $*" >&2; exit 2; }

while [ $# -gt 0 ]; do
  case "$1" in
    --gyrel) [ $# -ge 2 ] || die "--gyrel needs a path"; gyrel="$2"; shift 2 ;;
    --runs) [ $# -ge 2 ] || die "--runs needs a number"; runs="$2"; shift 2 ;;
    --idle) [ $# -ge 2 ] || die "--idle needs seconds"; idle="$2"; shift 2 ;;
    --settle) [ $# -ge 2 ] || die "--settle needs seconds"; settle="$2"; shift 2 ;;
    --cold) cold=1; shift ;;
    --keep) [ $# -ge 2 ] || die "--keep needs a folder"; keep="$2"; shift 2 ;;
    -h|--help) usage; exit 0 ;;
    *) die "unknown option $1 (see --help)" ;;
  esac
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "--runs must be a whole number above 0, not \"$runs\""
[[ "$idle" =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--idle must be seconds, not \"$idle\""
[[ "$settle" =~ ^[0-9]+([.][0-9]+)?$ ]] || die "--settle must be seconds, not \"$settle\""
if [ -z "$gyrel" ]; then
  for g in "$here/build-bench/app/gyrel" "$here/build/app/gyrel"; do
    [ -x "$g" ] && { gyrel="$g"; break; }
  done
fi
[ -n "$gyrel" ] && [ -x "$gyrel" ] || die "no gyrel program found (build it, or pass --gyrel PATH)"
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

# One measured run: NAME RUN COMMAND...; figures land in $work/NAME.RUN.txt.
measure() {
  local name="$1" run="$2"
  shift 2
  local out="$work/$name.$run" cache="$work/cache-warm"
  [ "$cold" = 1 ] && cache="$work/cache.$name.$run"
  mkdir -p "$cache"
  # The shim's recording starts at the program's end, the probe's at start.
  SWAPTIMES_FILE="$out.swaps" XDG_CACHE_HOME="$cache" \
    "$tools/probe" --preload "$tools/swaphook.so:$work/swaptimes.so" --hook "$out.hook" \
    --log "$out.log" --settle "$settle" --idle "$idle" --xpid "$xpid" -- "$@" >"$out.txt" ||
    { cat "$out.txt" "$out.log" >&2; die "the $name run $run failed"; }
  # Frame times: the intervals between the swaps of the measured window.
  awk -v settle="$settle" -v idle="$idle" '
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

save="$work/save"
mkdir -p "$save"
# The game in play: its window, the bot playing, a save of its own; SIGTERM
# at the end of the measured window ends it the way a session logout does.
gyrel_cmd=("$gyrel" --autoplay --seed 1 --save-dir "$save")
floor_cmd=("$tools/floor" --frames 0 --fps 60 --size 540x960 --quiet)

echo "gyrel: $gyrel"
echo "floor: $tools/floor (built from $floor_src)"
echo "display :$display, $runs alternations, settle ${settle}s, idle ${idle}s, shader cache $([ "$cold" = 1 ] && echo empty || echo warm)"
# A first run of each, not counted, fills the shader cache for warm runs.
[ "$cold" = 1 ] || { measure floor 0 "${floor_cmd[@]}"; measure gyrel 0 "${gyrel_cmd[@]}"; }
for run in $(seq "$runs"); do
  measure floor "$run" "${floor_cmd[@]}"
  measure gyrel "$run" "${gyrel_cmd[@]}"
  printf 'run %d: floor first swap %s ms, peak %s kB | gyrel first swap %s ms, peak %s kB, %s fps\n' "$run" \
    "$(sed -n 's/^first_swap_ms=//p' "$work/floor.$run.txt")" "$(sed -n 's/^vmhwm_kb=//p' "$work/floor.$run.txt")" \
    "$(sed -n 's/^first_swap_ms=//p' "$work/gyrel.$run.txt")" "$(sed -n 's/^vmhwm_kb=//p' "$work/gyrel.$run.txt")" \
    "$(sed -n 's/^fps=//p' "$work/gyrel.$run.txt")"
done

# Medians of each figure over the runs, and gyrel's ratio to the floor.
median_of() {
  local name="$1" key="$2"
  for run in $(seq "$runs"); do sed -n "s/^$key=//p" "$work/$name.$run.txt"; done |
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
echo
printf '%-22s %12s %12s %8s\n' figure floor gyrel ratio
for key in first_swap_ms drawn_ms cpu_to_drawn_ms vmhwm_kb maxrss_kb idle_cpu_pct cpu_ms_per_frame fps \
  frame_median_ms frame_p99_ms frame_max_ms frames_over_34ms threads xserver_cpu_pct; do
  f="$(median_of floor "$key")"
  g="$(median_of gyrel "$key")"
  ratio="$(awk -v f="$f" -v g="$g" 'BEGIN { if (f + 0 > 0 && g != "-") printf "%.2f", g / f; else print "-" }')"
  printf '%-22s %12s %12s %8s\n' "$key" "$f" "$g" "$ratio"
done
worst_frame="$(for run in $(seq "$runs"); do sed -n 's/^frame_max_ms=//p' "$work/gyrel.$run.txt"; done | sort -g | tail -1)"
over_total="$(for run in $(seq "$runs"); do sed -n 's/^frames_over_34ms=//p' "$work/gyrel.$run.txt"; done | awk '{ s += $1 } END { print s + 0 }')"
echo
echo "gyrel's worst frame over all runs: ${worst_frame} ms; frames over 34 ms over all runs: ${over_total}"
awk -v fs="$(median_of floor first_swap_ms)" -v gs="$(median_of gyrel first_swap_ms)" \
  -v fm="$(median_of floor vmhwm_kb)" -v gm="$(median_of gyrel vmhwm_kb)" \
  -v fps="$(median_of gyrel fps)" -v over="$over_total" 'BEGIN {
    first = "MISSED"; if (gs <= 1.5 * fs) first = "met"
    memory = "MISSED"; if (gm <= 1.5 * fm) memory = "met"
    pace = "MISSED"; if (fps >= 59 && over == 0) pace = "met"
    printf "goal first frame <= 1.5x floor: %s (%.2fx)\n", first, gs / fs
    printf "goal peak memory <= 1.5x floor: %s (%.2fx)\n", memory, gm / fm
    printf "goal 60 fps in play, no frame over 34 ms: %s (%.1f fps, %d over)\n", pace, fps, over
  }'
if [ -n "$keep" ]; then
  mkdir -p "$keep"
  cp "$work"/*.txt "$work"/*.log "$work"/*.swaps "$keep"/ 2>/dev/null || true
  echo "raw figures kept in $keep"
fi
