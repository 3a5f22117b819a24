#!/usr/bin/env bash
# Runs a command on a virtual X display with a window manager (JUCE's X11 code needs one to
# show windows). Uses the current display when one is already set.
set -euo pipefail

if [ -z "${QUIVET_INSIDE_XVFB:-}" ]; then
    if [ -n "${DISPLAY:-}" ]; then
        exec "$@"
    fi
    export QUIVET_INSIDE_XVFB=1
    exec xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" "$0" "$@"
fi

matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
wm=$!
trap 'kill $wm 2>/dev/null || true' EXIT
sleep 0.5
"$@"
