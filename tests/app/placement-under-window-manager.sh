#!/bin/bash
# The main window under a real X11 window manager (Xvfb with openbox) keeps the place it
# was closed at over several starts: the frame the manager adds must not move it.
#   placement-under-window-manager.sh PROGRAM      (run by ctest under xvfb-run)
set -eu
PROGRAM=$1
WORK=$(mktemp -d)
trap 'kill $MANAGER 2>/dev/null || true; rm -rf "$WORK"' EXIT
openbox --sm-disable >/dev/null 2>&1 &
MANAGER=$!
sleep 1
mkdir -p "$WORK/config/Orvask/registry" "$WORK/run"
chmod 700 "$WORK/run"
Hive=$WORK/config/Orvask/registry/HKEY_CURRENT_USER.reg
# Top 100, left 120 (high and low halves); height 500, width 700.
cat >"$Hive" <<'REG'
REGEDIT4

[HKEY_CURRENT_USER\Software\Orvask\Tavrolin]
"IsMaximized"=dword:00000000
"TopLeft"=dword:00640078
"WidthHeight"=dword:01f402bc
REG
for Start in 1 2 3; do
    HOME=$WORK XDG_CONFIG_HOME=$WORK/config XDG_RUNTIME_DIR=$WORK/run "$PROGRAM" >"$WORK/log" 2>&1 &
    Program=$!
    Window=""
    for _ in $(seq 100); do
        Window=$(xdotool search --onlyvisible --name ' - Tavrolin$' 2>/dev/null | tail -n 1) || true
        [ -n "$Window" ] && break
        sleep 0.1
    done
    [ -n "$Window" ] || { echo "start $Start: no main window"; cat "$WORK/log"; exit 1; }
    sleep 0.5
    Geometry=$(xdotool getwindowgeometry "$Window" | grep -E 'Position|Geometry' | tr -s ' \n' ' ')
    kill -TERM "$Program"
    wait "$Program" || true
    Saved=$(grep -E '"(TopLeft|WidthHeight)"' "$Hive" | tr '\n' ' ')
    if [ "$Saved" != '"TopLeft"=dword:00640078 "WidthHeight"=dword:01f402bc ' ]; then
        echo "start $Start: saved $Saved"
        echo "$Geometry"
        exit 1
    fi
    # What xdotool reports mixes in the frame; it must only stay the same.
    First=${First:-$Geometry}
    if [ "$Geometry" != "$First" ]; then
        echo "start $Start: the window moved: $First -> $Geometry"
        exit 1
    fi
done
echo "three starts at 120,100, 700x500"
