#!/usr/bin/env bash
# Resident memory of the real program over a long night of short episodes: the executable runs on
# a private Xvfb display with a private home and configuration, its sounds go to a GStreamer
# `fakesink` that takes them as fast as they decode, and "Simulate/test episode" (Edit menu,
# reached by the keyboard through `xdotool`) plays one episode after another: each picks a chime
# and a message, writes its lines to the event history and the operations log, and plays both.
# After WARM_UP episodes (default 50: the media layer, the plug-ins and the history's first
# screens are in place) the resident memory is read from /proc, then again after EPISODES more
# (default 1000), and every STEP (default 100) in between.
# Goal: the growth over the EPISODES is at most 1 MB (1024 kB).
# Usage: bench/app/long_night_memory.sh [build folder (default build)]
# Needs Xvfb and xdotool. Prints the figures and "PASS"/"FAIL"; the exit code is 1 on FAIL.
set -euo pipefail

build=$(cd "${1:-build}" && pwd)
warm_up=${WARM_UP:-50}
episodes=${EPISODES:-1000}
step=${STEP:-100}
[ -x "$build/Somnicue/somnicue" ] || { echo "missing $build/Somnicue/somnicue" >&2; exit 2; }
command -v xdotool >/dev/null || { echo "xdotool is needed (apt-get install xdotool)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
app_pid=""
cleanup() {
    [ -n "$app_pid" ] && kill -9 "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

display=""
for n in $(seq 131 170); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 2; }
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=$display QT_QPA_PLATFORM=xcb HOME=$work/home
export XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_DATA_HOME=$work/home/.local/share XDG_RUNTIME_DIR=$work/run
export SOMNICUE_AUDIO_SINK="fakesink sync=false"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$work/config" && chmod 700 "$XDG_RUNTIME_DIR"
for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.05; done

cp -r "$build/Somnicue" "$work/Somnicue"
echo "CONFIGDIR=$work/config/" >"$work/Somnicue/ConfigDir.ini"
log=$work/config/OperationsLog.txt

"$work/Somnicue/somnicue" -show >"$work/stdout.txt" 2>&1 &
app_pid=$!
window=$(xdotool search --sync --onlyvisible --pid "$app_pid" --name Somnicue | head -1)
for _ in $(seq 200); do
    grep -q "Starting Somnicue" "$log" 2>/dev/null && break
    sleep 0.05
done

rss_kb() { awk '/^VmRSS:/ {print $2}' /proc/"$app_pid"/status; }
# An episode opens and reads its chime and message: the bytes the program has read grow. The
# event history, the only place a test episode is written, cannot be read from outside.
read_bytes() { awk '/^rchar:/ {print $2}' /proc/"$app_pid"/io; }
played=0
# Plays episodes until `target` of them have been played, one key sequence at a time.
play_until() {
    local target=$1 before
    while [ "$played" -lt "$target" ]; do
        before=$(read_bytes)
        xdotool windowfocus --sync "$window" 2>/dev/null || true
        xdotool key --delay 10 alt+e Down Return
        for _ in $(seq 200); do [ "$(read_bytes)" -gt $((before + 2000)) ] && break; sleep 0.01; done
        [ "$(read_bytes)" -gt $((before + 2000)) ] || { echo "no episode after $played" >&2; exit 2; }
        played=$((played + 1))
        sleep 0.05  # both sounds have played out
    done
}

play_until "$warm_up"
sleep 1
start_kb=$(rss_kb)
echo "after $warm_up warm-up episodes: $start_kb kB resident"
done_count=0
while [ "$done_count" -lt "$episodes" ]; do
    done_count=$((done_count + step))
    [ "$done_count" -le "$episodes" ] || done_count=$episodes
    play_until $((warm_up + done_count))
    echo "after $done_count more: $(rss_kb) kB"
done
sleep 1
end_kb=$(rss_kb)
grew=$((end_kb - start_kb))
awk -v g="$grew" -v n="$episodes" 'BEGIN {
    printf "resident memory grew %d kB over %d episodes (%.2f kB each; goal <= 1024 kB) %s\n",
        g, n, g / n, (g <= 1024 ? "PASS" : "FAIL")}'
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=""
[ "$grew" -le 1024 ]
