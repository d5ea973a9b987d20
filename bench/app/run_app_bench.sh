#!/usr/bin/env bash
# Whole-process benchmarks of Somnicue against two Qt Widgets programs built with the benchmarks, a
# minimal window and a window with the same kinds of controls and no program behind it, side by
# side on one private Xvfb display:
#   1. start-up until the main window is mapped: goal within 1.05x of the same-controls window;
#   2. resident memory one second after start-up: goal within 1.10x of the same-controls window.
#      The media layer is started at the first sound or output check, not at start-up: with the
#      night engaged at start, that is the one-off output check at the first trigger check (5 s
#      after start), after this reading; the tray's reading (5.) comes after it;
#   3. shared libraries the dynamic loader loads at start (what `ldd` lists): goal at most 55; for
#      context, the shared objects mapped one second after start-up, Qt's plug-ins included;
#   4. idle cost while engaged and waiting for a distant episode: goal below 0.05 % of one core and
#      at most 0.2 wake-ups a second (the trigger check every 5 s), CPU time and context switches
#      of all threads read from /proc over IDLE_SECONDS (default 60). Engaging asks for a one-off
#      check of the sound output at the first trigger check (at most 5 s after start), which loads
#      the media layer and, without a sound server, waits for it a few seconds; Qt's pooled worker
#      threads of start-up end 30 s after their last task. The count starts 40 s after start, past
#      both, and the CPU time until then (start-up, engaging and that check) is shown on its own.
#      The wake-ups of each thread are shown too: the window's thread wakes for the 5-second check
#      (12 a minute), and repainting the countdown each minute adds none;
#   5. resident memory hidden in the tray with memory mode 1 (trim when hidden), on a tray from
#      `trayer`: the window is hidden by `somnicue -minimize` 10 s after start, past the one-off
#      output check that loads the media layer, and the memory is read 6 s later, past one more
#      trigger check, as it stays for the night: goal at most the minimal window's resident
#      memory after start-up.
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
tray_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$tray_pid" ] && kill "$tray_pid" 2>/dev/null || true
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
# Extra lines of settings may be given (the tray round's memory mode).
write_settings() {
    printf '[OptionsForm.rsPropSaver]\nCheckBoxStartEngaged.Checked=True\n'`
          `'NumberEditFirstEpisodeMinutes.Value=600\nNumberEditScheduleRandomizationPercent.Value=0\n' \
        >"$work/config/Somnicue.ini"
    for line in "$@"; do echo "$line" >>"$work/config/Somnicue.ini"; done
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
min_libs=$(field libraries <"$work/minimal.txt" | median)
text_libs=$(field libraries <"$work/text.txt" | median)
som_libs=$(field libraries <"$work/somnicue.txt" | median)

verdict() { awk -v a="$1" -v b="$2" -v limit="$3" 'BEGIN {r = a / b; printf "%.2fx the same-controls window (goal <= %.2fx) %s", r, limit, (r <= limit ? "PASS" : "FAIL")}'; }
start_line=$(verdict "$som_ms" "$text_ms" 1.05)
rss_line=$(verdict "$som_kb" "$text_kb" 1.10)
# What the dynamic loader loads before main(), as ldd lists it.
loaded_at_start() { LD_TRACE_LOADED_OBJECTS=1 "$1" | wc -l; }
som_start_libs=$(loaded_at_start "$somnicue")
min_start_libs=$(loaded_at_start "$minimal")
text_start_libs=$(loaded_at_start "$textwin")
libs_line=$(awk -v n="$som_start_libs" 'BEGIN {printf "(goal <= 55) %s", (n <= 55 ? "PASS" : "FAIL")}')

# Idle: engaged, the episode ten hours away; CPU time of all threads from schedstat (ns).
write_settings
"$somnicue" >/dev/null 2>&1 &
app_pid=$!
for _ in $(seq 200); do
    grep -q "Starting Somnicue" "$work/config/OperationsLog.txt" 2>/dev/null && break
    sleep 0.05
done
sleep 40
cpu_ns() { cat /proc/"$app_pid"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }
# Since the process began: start-up, engaging and the output check (user and system time).
startup_cpu_ms=$(awk '{printf "%.0f", ($14 + $15) * 1000 / '"$(getconf CLK_TCK)"'}' /proc/"$app_pid"/stat)
# Each voluntary switch is a thread going to sleep, followed by its wake-up; a non-voluntary one is
# the scheduler taking the core from a thread that runs (more of them on a loaded machine), not a
# wake-up. Per thread, so that a thread that ends meanwhile takes its count with it.
switches() {
    for task in /proc/"$app_pid"/task/*; do
        awk -v t="${task##*/}" '/^Name:/ {n = $2} /^voluntary_ctxt_switches:/ {s += $2}
            END {print t, s + 0, n}' "$task/status" 2>/dev/null || true
    done
}
before=$(cpu_ns)
switches >"$work/switches_before.txt"
sleep "$idle_seconds"
after=$(cpu_ns)
switches >"$work/switches_after.txt"
# Threads that ran through the whole count; one started meanwhile counts from zero.
wakeups=$(awk 'NR == FNR {b[$1] = $2; next} {s += $2 - ($1 in b ? b[$1] : 0)} END {print s + 0}' \
    "$work/switches_before.txt" "$work/switches_after.txt")
# Per thread, by name (the window's thread has the program's name).
thread_wakeups=$(awk 'NR == FNR {b[$1] = $2; next}
    {printf "%s%s %d", (n++ ? ", " : ""), $3, $2 - ($1 in b ? b[$1] : 0)}' \
    "$work/switches_before.txt" "$work/switches_after.txt")
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=""
idle_line=$(awk -v d="$((after - before))" -v w="$wakeups" \
    -v s="$idle_seconds" 'BEGIN {
    p = d / (s * 1e9) * 100; r = w / s
    printf "%.4f %% of one core, %.2f wake-ups a second over %d s (goal < 0.05 %%, <= 0.2 a second) %s",
        p, r, s, (p < 0.05 && r <= 0.2 ? "PASS" : "FAIL")}')

# Hidden in the tray with memory mode 1: the window is shown at start, then hidden by a second
# start with -minimize, which the running copy obeys.
if command -v trayer >/dev/null; then
    trayer --expand false --widthtype request >/dev/null 2>&1 &
    tray_pid=$!
    sleep 1
    write_settings 'ComboBoxWhenShowTrayIcon.ItemIndex=0' 'ComboBoxInactiveMemUse.ItemIndex=1'
    rm -f "$work/config/OperationsLog.txt"
    "$somnicue" >/dev/null 2>&1 &
    app_pid=$!
    for _ in $(seq 200); do
        grep -q "Starting Somnicue" "$work/config/OperationsLog.txt" 2>/dev/null && break
        sleep 0.05
    done
    sleep 10
    "$somnicue" -minimize >/dev/null 2>&1 || true
    sleep 6
    tray_kb=$(awk '/^VmRSS:/ {print $2}' /proc/"$app_pid"/status)
    kill -TERM "$app_pid"
    wait "$app_pid" || true
    app_pid=""
    tray_line=$(awk -v a="$tray_kb" -v b="$min_kb" 'BEGIN {
        printf "%d kB, %.2fx the minimal window (goal <= 1.00x) %s", a, a / b, (a <= b ? "PASS" : "FAIL")}')
else
    tray_line="not measured: trayer is not installed SKIP"
fi

echo "Rounds: $rounds (medians)"
echo "Start-up to window shown: somnicue ${som_ms} ms, minimal Qt ${min_ms} ms, same controls ${text_ms} ms: $start_line"
echo "Resident memory after start-up: somnicue ${som_kb} kB, minimal Qt ${min_kb} kB, same controls ${text_kb} kB: $rss_line"
echo "Libraries loaded at start: somnicue ${som_start_libs}, minimal Qt ${min_start_libs}, same controls ${text_start_libs}: $libs_line"
echo "For context, shared objects mapped 1 s after start-up: somnicue ${som_libs}, minimal Qt ${min_libs}, same controls ${text_libs}"
echo "Idle while engaged: $idle_line"
echo "For context, wake-ups per thread over the ${idle_seconds} s: ${thread_wakeups}"
echo "For context, CPU time of start-up, engaging and the one-off output check: ${startup_cpu_ms} ms"
echo "  (the count starts 40 s after start: the one-off output check after engaging, at the first"
echo "  trigger check 5 s after start, falls before it and is counted in this CPU time only)"
echo "Hidden in the tray with memory mode 1: $tray_line"
if echo "$start_line $rss_line $libs_line $idle_line $tray_line" | grep -q FAIL; then exit 1; fi
