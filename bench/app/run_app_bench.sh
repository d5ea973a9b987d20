#!/usr/bin/env bash
# Whole-process benchmarks of Somnicue against a minimal Qt Widgets program (both built with the
# benchmarks), side by side on one private Xvfb display:
#   1. start-up until the main window is mapped: goal within 1.5x of the minimal program;
#   2. resident memory one second after start-up: goal within 1.3x of the minimal program;
#   (for context, a window with the same kinds of controls and no program behind it is timed too:
#   it shows what drawing any text costs over the blank minimal window)
#   3. idle cost while engaged and waiting for a distant episode: goal below 0.1 % of one core,
#      CPU time read from /proc over IDLE_SECONDS (default 60).
# Usage: bench/app/run_app_bench.sh [build folder (default build)] [rounds (default 10)]
# Prints the figures and "PASS"/"FAIL" per goal; the exit code is 1 when a goal is missed.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
rounds=${2:-10}
idle_seconds=${IDLE_SECONDS:-60}
probe=$build/bench/app/somnicue_launch_probe
minimal=$build/bench/app/somnicue_minimal_window
textwin=$build/bench/app/somnicue_text_window
for f in "$probe" "$minimal" "$textwin" "$build/Somnicue/somnicue"; do
    [ -x "$f" ] || { echo "missing $f: build the targets somnicue and bench first" >&2; exit 2; }
done

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# A private display, a private home, and a program folder whose configuration lives in $work.
display=""
for n in $(seq 90 130); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/run
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/config" && chmod 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done

cp -r "$build/Somnicue" "$work/Somnicue"
echo "CONFIGDIR=$work/config/" >"$work/Somnicue/ConfigDir.ini"
write_settings() {
    printf '[OptionsForm.rsPropSaver]\nCheckBoxStartEngaged.Checked=True\n'`
          `'NumberEditFirstEpisodeMinutes.Value=600\nNumberEditScheduleRandomizationPercent.Value=0\n' \
        >"$work/config/Somnicue.ini"
}
somnicue=$work/Somnicue/somnicue

field() { sed -n "s/.*\"$1\": \([0-9.]*\).*/\1/p"; }
median() { sort -g | awk '{v[NR]=$1} END {print (NR%2 ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2)}'; }

# One warm-up run each (file caches, GStreamer's plugin registry), then alternating rounds.
write_settings
"$probe" 1000 "$minimal" >/dev/null
"$probe" 1000 "$somnicue" >/dev/null
: >"$work/minimal.txt"
: >"$work/text.txt"
: >"$work/somnicue.txt"
for _ in $(seq "$rounds"); do
    "$probe" 1000 "$minimal" >>"$work/minimal.txt"
    "$probe" 1000 "$textwin" >>"$work/text.txt"
    write_settings
    "$probe" 1000 "$somnicue" >>"$work/somnicue.txt"
done
min_ms=$(field shown_ms <"$work/minimal.txt" | median)
som_ms=$(field shown_ms <"$work/somnicue.txt" | median)
min_kb=$(field rss_kb <"$work/minimal.txt" | median)
text_ms=$(field shown_ms <"$work/text.txt" | median)
text_kb=$(field rss_kb <"$work/text.txt" | median)
som_kb=$(field rss_kb <"$work/somnicue.txt" | median)

verdict() { awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN {r = a / b; printf "%.2fx (goal <= %.1fx) %s", r, limit, (r <= limit ? "PASS" : "FAIL")}'; }
start_line=$(verdict "$som_ms" "$min_ms" 1.5)
rss_line=$(verdict "$som_kb" "$min_kb" 1.3)

# Idle: engaged, the episode ten hours away; CPU time of all threads from schedstat (ns).
write_settings
"$somnicue" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 200); do
    grep -q "Starting Somnicue" "$work/config/OperationsLog.txt" 2>/dev/null && break
    sleep 0.05
done
sleep 2
cpu_ns() { cat /proc/"$app_pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
before=$(cpu_ns)
sleep "$idle_seconds"
after=$(cpu_ns)
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=""
idle_line=$(awk -v d="$((after - before))" -v s="$idle_seconds" 'BEGIN {
    p = d / (s * 1e9) * 100; printf "%.4f %% of one core over %d s (goal < 0.1 %%) %s", p, s, (p < 0.1 ? "PASS" : "FAIL")}')

echo "Rounds: $rounds (medians)"
echo "Start-up to window shown: somnicue ${som_ms} ms, minimal Qt ${min_ms} ms: $start_line"
echo "Resident memory after start-up: somnicue ${som_kb} kB, minimal Qt ${min_kb} kB: $rss_line"
echo "For context, a window with text and no program: ${text_ms} ms, ${text_kb} kB"
echo "Idle while engaged: $idle_line"
if echo "$start_line $rss_line $idle_line" | grep -q FAIL; then exit 1; fi
