#!/bin/bash
# Takes the pictures of docs/screenshots/: the program runs under Xvfb on a small fixture
# tree, with its settings in a temporary folder, and xdotool drives it. Every picture is
# taken at each screen size of SIZES and named <shot>-<width>x<height>.png.
#
#   scripts/screenshots.sh [BUILD_FOLDER] [SHOT...]     (or: make screenshots)
#
# BUILD_FOLDER defaults to build/; naming shots takes only those (e.g. "main evaluator").
#
# Adding a window:
#   1. Write a function shot_<name> below. It starts a fresh program with start_program
#      (the left pane shows $FIXTURE/left, the right pane $FIXTURE/right, the left one is
#      active), brings the window up with key / type_text / click, waits for it with
#      wait_window "<caption>", takes the picture with capture <name>, and ends with
#      stop_program. Each shot starts from a new settings folder, so shots never depend
#      on each other.
#      The script finds the function by its name; nothing else needs to change.
#   2. If the window needs files, add them to make_fixture (keep it small).
# Then run the script and LOOK at both sizes of the picture.
set -eu

# Every shot_<name> function of this file, in the order they stand.
SHOTS=$(sed -n 's/^shot_\([a-z0-9_]*\)() {$/\1/p' "$0" | tr '\n' ' ')
SIZES="1600x1000 1024x768"

ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUTPUT=$ROOT/docs/screenshots

# ---------------------------------------------------------------------------------------
# Helpers for the shots.

# start_program [ARGUMENT...]: a new settings folder, the fixture panes, the window
# placed over the whole screen; waits until the main window shows and has the focus.
start_program() {
    SETTINGS=$(mktemp -d "$WORK/settings.XXXXXX")
    mkdir -p "$SETTINGS/config/Orvask/registry" "$SETTINGS/run"
    chmod 700 "$SETTINGS/run"
    # The window's placement packs two 16-bit halves: top/left and height/width.
    local Packed
    Packed=$(printf '%08x' $(((SCREEN_HEIGHT << 16) | SCREEN_WIDTH)))
    cat >"$SETTINGS/config/Orvask/registry/HKEY_CURRENT_USER.reg" <<EOF
REGEDIT4

[HKEY_CURRENT_USER\\Software\\Orvask\\Tavrolin]
"IsMaximized"=dword:0000000$WINDOW_MANAGER
"TopLeft"=dword:00000000
"WidthHeight"=dword:$Packed
"Directory1"="$FIXTURE/left/"
"Directory2"="$FIXTURE/right/"
${HIVE_EXTRA:-}
EOF
    (
        cd "$FIXTURE/right"
        export HOME=$FIXTURE XDG_CONFIG_HOME=$SETTINGS/config XDG_DATA_HOME=$SETTINGS/data \
            XDG_CACHE_HOME=$SETTINGS/cache XDG_RUNTIME_DIR=$SETTINGS/run
        exec "$PROGRAM" "$@" >>"$WORK/program.log" 2>&1
    ) &
    PROGRAM_PID=$!
    MAIN_WINDOW=$(wait_window ' - Tavrolin$')
    if [ "$WINDOW_MANAGER" = 0 ]; then
        # Without a window manager the window is placed and focused here.
        xdotool windowmove "$MAIN_WINDOW" 0 0 windowsize "$MAIN_WINDOW" "$SCREEN_WIDTH" "$SCREEN_HEIGHT"
    fi
    xdotool windowfocus "$MAIN_WINDOW"
    settle
}

# stop_program: ends the program started by start_program.
stop_program() {
    kill "$PROGRAM_PID" 2>/dev/null || true
    wait "$PROGRAM_PID" 2>/dev/null || true
    rm -rf "$SETTINGS"
}

# wait_window CAPTION_REGEX [SECONDS]: prints the id of the newest visible window whose
# caption matches, waiting for it to show (10 seconds by default).
wait_window() {
    local Tries=$((${2:-10} * 10)) Id
    while [ "$Tries" -gt 0 ]; do
        Id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1) || true
        if [ -n "$Id" ]; then
            echo "$Id"
            return 0
        fi
        sleep 0.1
        Tries=$((Tries - 1))
    done
    echo "screenshots: no window \"$1\" appeared; program output:" >&2
    cat "$WORK/program.log" >&2
    return 1
}

# focus_window ID: gives a window the keyboard focus (dialogs get it themselves).
focus_window() {
    xdotool windowfocus "$1"
    settle
}

# key KEY...: presses keys in the focused window (xdotool names: F5, Return, ctrl+a).
key() {
    xdotool key --delay 80 "$@"
    settle
}

# type_text TEXT: types text into the focused control.
type_text() {
    xdotool type --delay 20 "$1"
    settle
}

# click X Y: a left click at a point of the screen.
click() {
    xdotool mousemove "$1" "$2" click 1
    settle
}

# settle [SECONDS]: lets the program draw what the last input caused.
settle() {
    sleep "${1:-0.5}"
}

# capture NAME: the whole screen into docs/screenshots/NAME-WxH.png.
capture() {
    import -window root "$OUTPUT/$1-${SCREEN_WIDTH}x${SCREEN_HEIGHT}.png"
    echo "  $1-${SCREEN_WIDTH}x${SCREEN_HEIGHT}.png"
}

# ---------------------------------------------------------------------------------------
# The fixture tree, also the program's home folder: a few folders and files of common
# kinds in each pane.
make_fixture() {
    FIXTURE=$WORK/home
    mkdir -p "$FIXTURE/left" "$FIXTURE/right"
    local Left=$FIXTURE/left Right=$FIXTURE/right
    mkdir -p "$Left/Documents" "$Left/Music" "$Left/Pictures/Holiday 2026" "$Left/Projects/tavrolin"
    printf 'Shopping list\nbread\nmilk\n' >"$Left/notes.txt"
    printf '# Plans\n\nA two-panel file manager.\n' >"$Left/README.md"
    printf 'export EDITOR=vi\n' >"$Left/.bashrc"
    printf 'int main() { return 0; }\n' >"$Left/Projects/tavrolin/main.cpp"
    head -c 180000 /dev/zero >"$Left/Documents/report.pdf"
    head -c 2400000 /dev/zero >"$Left/Music/song.mp3"
    /usr/bin/python3 - "$Left" <<'EOF'
import sys
from PIL import Image
Image.new("RGB", (640, 480), (40, 120, 200)).save(sys.argv[1] + "/photo.png")
Image.new("RGB", (800, 600), (200, 120, 40)).save(sys.argv[1] + "/sunset.jpg", quality=90)
EOF
    (cd "$Left" && zip -q -r archive.zip notes.txt README.md Documents Projects photo.png)
    # Copies for the duplicate search.
    cp "$Left/notes.txt" "$Left/Documents/notes copy.txt"
    cp "$Left/photo.png" "$Left/Pictures/Holiday 2026/photo.png"
    cp "$Left/sunset.jpg" "$Left/Pictures/Holiday 2026/sunset (1).jpg"
    # A source file and a binary for the viewer; their first letters are unique in the pane.
    cp "$ROOT/src/viewer/SyntaxColoring.cpp" "$Left/coloring.cpp"
    head -c 6000 /dev/urandom >"$Left/kernel.bin"
    mkdir -p "$Right/Backup" "$Right/Downloads"
    printf 'Shopping list\nbread\n' >"$Right/notes.txt"
    printf 'id,name\n1,first\n' >"$Right/table.csv"
    touch -d '2026-12-01 09:30' "$Left"/* "$Left"/.bashrc "$Right"/*
}

# make_photos FOLDER: photos with some structure (gradients, rings, a horizon), made by
# Pillow; one has the EXIF orientation 6 and is shown upright.
make_photos() {
    mkdir -p "$1"
    /usr/bin/python3 - "$1" <<'EOF2'
import math, sys
from PIL import Image, ImageDraw
out = sys.argv[1]
def photo(w, h, sky, ground, sun, seed):
    im = Image.new('RGB', (w, h))
    draw = ImageDraw.Draw(im)
    horizon = int(h * (0.45 + 0.1 * math.sin(seed)))
    for y in range(h):
        t = y / h
        c = sky if y < horizon else ground
        f = 0.6 + 0.4 * (t if y < horizon else 1 - t)
        draw.line([(0, y), (w, y)], fill=tuple(int(v * f) for v in c))
    r = h // 8
    cx, cy = int(w * (0.25 + 0.1 * seed % 0.5)), horizon - r - h // 10
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=sun)
    for i in range(12):
        x = int(w * ((i * 0.37 + seed * 0.11) % 1))
        hh = int(h * (0.05 + 0.08 * ((i * 7 + seed) % 5) / 5))
        draw.polygon([(x - hh // 2, horizon + hh), (x, horizon - hh), (x + hh // 2, horizon + hh)], fill=(30, 70 + i * 8, 40))
    return im
specs = [((120, 170, 230), (60, 140, 60), (255, 230, 120)), ((250, 150, 90), (90, 60, 40), (255, 240, 200)),
         ((40, 40, 90), (20, 30, 20), (240, 240, 255)), ((170, 210, 250), (200, 190, 120), (255, 255, 210)),
         ((230, 120, 160), (70, 90, 130), (255, 220, 150)), ((150, 200, 210), (90, 160, 170), (250, 250, 250))]
names = ['garden', 'beach', 'night', 'dunes', 'evening', 'lake']
for i, (name, (sky, ground, sun)) in enumerate(zip(names, specs)):
    im = photo(1200, 800, sky, ground, sun, i)
    exif = Image.Exif()
    exif[0x010f] = 'Maker'
    exif[0x0110] = 'Maker Model 7'
    exif[0x0132] = '2026:07:1%d 18:30:00' % i
    if name == 'lake':
        im = im.transpose(Image.ROTATE_90)
        exif[274] = 6
    im.save('%s/%s.jpg' % (out, name), quality=90, exif=exif.tobytes())
EOF2
}

# ---------------------------------------------------------------------------------------
# The shots.

# The main window as it opens: both panes, the left one active.
shot_main() {
    start_program
    key Down Down
    capture main
    stop_program
}

# The program in German: the language setting names the German language file; the
# file menu ("Datei", Alt+D) is open.
shot_german() {
    HIVE_EXTRA='"Language"="0407_German"' start_program
    key alt+d
    settle
    capture german
    key Escape
    stop_program
}

# Find or compare files (Alt+F7) in German.
shot_german_search() {
    HIVE_EXTRA='"Language"="0407_German"' start_program
    key alt+F7
    wait_window '^Dateien suchen oder vergleichen$' >/dev/null
    settle
    capture german_search
    key Escape
    stop_program
}

# "Automatisch umbenennen..." (Tools, first item) in German, with a mask typed.
shot_german_rename() {
    HIVE_EXTRA='"Language"="0407_German"' start_program
    key End
    key alt+w
    key Return
    wait_window '^Automatisch umbenennen$' >/dev/null
    type_text 'IMG_:3 "*'
    capture german_rename
    key Escape
    stop_program
}

# Alt+Enter on a file in German: its properties with the permissions.
shot_german_properties() {
    HIVE_EXTRA='"Language"="0407_German"' start_program
    key Down Down Down Down Down Down Down
    key alt+Return
    wait_window '^Eigenschaften von' >/dev/null
    settle
    capture german_properties
    key Escape
    stop_program
}

# The menu key on a photo: the panel's context menu with Open with and the clipboard.
shot_context_menu() {
    start_program
    key Down Down Down Down Down Down Down Down Down Down Down Down
    key Menu
    settle 1
    capture context_menu
    key Escape
    stop_program
}

# Alt+Enter on a file: its properties with the permissions.
shot_properties() {
    start_program
    key Down Down Down Down Down Down Down
    key alt+Return
    wait_window '^Properties of' >/dev/null
    settle
    capture properties
    key Escape
    stop_program
}

# F10 and "co": the menu commands that begin with it, then those that contain it.
shot_menu_search() {
    start_program
    key F10
    wait_window '^Menu search$' >/dev/null
    type_text co
    settle
    capture menu_search
    key Escape
    stop_program
}

# F5 on a file: the question for the destination of the copy.
shot_copy_question() {
    start_program
    key End
    key F5
    wait_window '^Copy' >/dev/null
    capture copy_question
    stop_program
}

# Copying a file onto one of the same name: the overwrite question over the progress window.
shot_overwrite_question() {
    start_program
    # notes.txt exists in both panes; the list is sorted by name, files after folders.
    key Home
    key n
    key F5
    wait_window '^Copy' >/dev/null
    key Return
    wait_window 'onfirm|verwrite|xists' >/dev/null
    settle
    capture overwrite_question
    stop_program
}

# The same question in German: title, question, answer buttons and the progress window.
shot_german_overwrite() {
    HIVE_EXTRA='"Language"="0407_German"' start_program
    key Home
    key n
    key F5
    wait_window 'kopieren' >/dev/null
    key Return
    wait_window 'estätigen|berschreiben' >/dev/null
    settle
    capture german_overwrite
    stop_program
}

# Copying out of a damaged RAR archive, in German: the failure report and the CRC error.
shot_german_copy_failure() {
    mkdir -p "$WORK/rar"
    printf 'Shopping list\nbread\nmilk\n' >"$WORK/rar/list.txt"
    (cd "$WORK/rar" && /usr/bin/python3 "$ROOT/tests/support/make_stored_rar.py" 5 "$FIXTURE/left/broken.rar" \
        --bad-crc list.txt list.txt=list.txt)
    HIVE_EXTRA='"Language"="0407_German"' start_program
    key Home
    key b
    key Return
    settle 1
    key End
    key F5
    wait_window 'kopieren' >/dev/null
    key Return
    wait_window '^Hinweis$|^Fehler$' >/dev/null
    settle
    capture german_copy_failure
    stop_program
    rm -f "$FIXTURE/left/broken.rar" "$FIXTURE/right/list.txt"
}

# A damaged settings file: said once at start, over the main window.
shot_damaged_settings() {
    HIVE_EXTRA='"Broken"=bogus:1' start_program
    wait_window '^Warning' >/dev/null
    settle
    capture damaged_settings
    stop_program
}

# The progress window while a large file is copied.
shot_progress() {
    head -c 4000000000 /dev/zero >"$FIXTURE/left/large.iso"
    start_program
    key Home
    key l
    key F5
    wait_window '^Copy' >/dev/null
    key Return
    wait_window '^Progress$' >/dev/null
    settle 0.8
    capture progress
    key Escape
    settle
    stop_program
    rm -f "$FIXTURE/left/large.iso" "$FIXTURE/right/large.iso"
}

# The expression evaluator (F9) with an expression evaluated.
shot_evaluator() {
    start_program
    key F9
    wait_window '^Expression evaluator$' >/dev/null
    type_text ':r=2; pi*r^2'
    key F5
    capture evaluator
    stop_program
}

# A plot opened from the evaluator.
shot_plot() {
    start_program
    key F9
    wait_window '^Expression evaluator$' >/dev/null
    type_text 'plot(sin(x),x)'
    key F5
    wait_window '^Plot of' >/dev/null
    settle
    capture plot
    stop_program
}

# Find or compare files (Alt+F7) on the left folder: duplicates by contents, in groups.
shot_find_duplicates() {
    start_program
    key alt+F7
    wait_window '^Find or compare files$' >/dev/null
    # The group box's accelerator goes to "Name"; three tabs on is "Data".
    key alt+d Tab Tab Tab space Return
    settle 1
    capture find_duplicates
    key Escape
    stop_program
}

# Help, About...: the About window.
shot_about() {
    start_program
    key alt+h
    key Up
    key Return
    wait_window '^About$' >/dev/null
    capture about
    stop_program
}

# "Auto rename..." (Tools, first item) on the focused file with a mask typed: the
# preview of the new name above the mask.
shot_rename_preview() {
    start_program
    key End
    click 92 27
    key Down Return
    wait_window '^Auto rename$' >/dev/null
    type_text 'IMG_:3 "*'
    capture rename_preview
    key Escape
    stop_program
}

# "Synchronize directories..." (Tools, third item) from the left pane to the right one,
# then "Open log": the log in the text window. The right pane is put back afterwards.
shot_sync_log() {
    cp -a "$FIXTURE/right" "$WORK/right-before"
    start_program
    click 92 27
    key Down Down Down Return
    wait_window '^Confirm' >/dev/null
    key Return
    wait_window '^Information' >/dev/null
    key Tab space
    wait_window '^Output$' >/dev/null
    settle
    capture sync_log
    stop_program
    rm -rf "$FIXTURE/right"
    mv "$WORK/right-before" "$FIXTURE/right"
}

# F3 on a C++ source: the viewer window with the text coloured.
shot_viewer_source() {
    start_program
    key c
    key F3
    wait_window 'coloring\.cpp$' >/dev/null
    settle 1
    capture viewer_source
    key Escape
    stop_program
}

# F3 on a binary file: the hex view.
shot_viewer_hex() {
    start_program
    key k
    key F3
    wait_window 'kernel\.bin$' >/dev/null
    settle 1
    capture viewer_hex
    key Escape
    stop_program
}

# open_location TEXT: Ctrl+Tab into the active pane's path box, the location, Enter.
open_location() {
    key ctrl+Tab
    type_text "$1"
    key Return
    settle 1
}

# A ZIP file browsed as a folder in the left pane (Enter on archive.zip, then into a folder).
shot_zip_folder() {
    start_program
    open_location "$FIXTURE/left/archive.zip"
    key Down Down
    capture zip_folder
    stop_program
}

# A file whose name says nothing, browsed as a folder by its first bytes (an xz-compressed
# tar named "backup-2026", Enter on it); the path box shows its location with the final "/".
shot_nameless_archive() {
    mkdir -p "$FIXTURE/left/Projects/old"
    (cd "$FIXTURE/left" && tar -cJf Projects/old/backup-2026 Documents Projects/tavrolin notes.txt)
    start_program
    open_location "$FIXTURE/left/Projects/old"
    key Down Return
    settle 1
    key Down
    capture nameless_archive
    stop_program
    rm -rf "$FIXTURE/left/Projects/old"
}

# An FTP server's folder in the left pane: a real server on 127.0.0.1 serves the fixture;
# the password typed in the path box is not shown or kept.
shot_ftp_folder() {
    local Port Server
    mkfifo "$WORK/ftp-port"
    sleep 60 | /usr/bin/python3 "$ROOT/tests/support/ftp_server.py" "$FIXTURE/left" shots "shot pass" 60 >"$WORK/ftp-port" &
    Server=$!
    Port=$(head -n 1 "$WORK/ftp-port")
    rm -f "$WORK/ftp-port"
    start_program
    open_location "ftp://shots:shot pass@127.0.0.1:$Port/"
    key Down
    capture ftp_folder
    stop_program
    kill "$Server" 2>/dev/null || true
}

# Ctrl+Q: the right pane shows the file focused in the left panel, coloured.
shot_split_view() {
    start_program
    key c
    key ctrl+q
    settle 1.5
    capture split_view
    stop_program
}

# The first start after installation ("tavrolin '*'"): the file format associations.
shot_associations() {
    start_program '*'
    wait_window '^Associate file formats' >/dev/null
    settle
    capture associations
    key Escape
    stop_program
}

# open_photo_in_viewer: a fresh program with a photo in the left pane, shown by F3 in the
# viewer window and scaled to the window (Alt+A).
open_photo_in_viewer() {
    make_photos "$WORK/photos"
    cp "$WORK/photos/garden.jpg" "$FIXTURE/left/"
    start_program
    key g
    key F3
    wait_window 'garden\.jpg$' >/dev/null
    settle 1
    key alt+a
    settle 1.5
}

# F3 on a photo: the viewer window with the picture scaled to the window (Alt+A).
shot_viewer_photo() {
    open_photo_in_viewer
    capture viewer_photo
    key Escape
    stop_program
    rm -f "$FIXTURE/left/garden.jpg"
}

# Alt+C on the photo: the crop selection over the darkened picture.
shot_crop_window() {
    open_photo_in_viewer
    key alt+c
    settle 1
    capture crop_window
    stop_program
    rm -f "$FIXTURE/left/garden.jpg"
}

# Shift+F3 in a folder of photos: the thumbnails view of the right pane.
shot_thumbnails() {
    make_photos "$FIXTURE/right"
    start_program
    key Tab
    key shift+F3
    settle 3
    capture thumbnails
    stop_program
    rm -f "$FIXTURE/right"/*.jpg
}

# ---------------------------------------------------------------------------------------
# Inside Xvfb: every chosen shot at the screen size of this display.
run_inner() {
    SCREEN_WIDTH=${1%x*}
    SCREEN_HEIGHT=${1#*x}
    shift
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/screenshots.XXXXXX")
    trap 'rm -rf "$WORK"' EXIT
    # A window manager draws the captions and frames users see; openbox when installed.
    WINDOW_MANAGER=0
    if command -v openbox >/dev/null; then
        openbox --sm-disable >/dev/null 2>&1 &
        WINDOW_MANAGER=1
        sleep 1
    fi
    make_fixture
    for Shot in "$@"; do
        "shot_$Shot"
    done
}

# The script runs itself under xvfb-run once per size, with PROGRAM in its environment.
if [ "${1:-}" = "--inner" ]; then
    shift
    run_inner "$@"
    exit 0
fi

BUILD=${1:-build}
[ $# -gt 0 ] && shift
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
export PROGRAM=$BUILD/src/app/tavrolin

for Tool in xvfb-run xdotool import; do
    command -v "$Tool" >/dev/null || { echo "screenshots: $Tool is missing (scripts/install-deps.sh)" >&2; exit 1; }
done
[ -x "$PROGRAM" ] || { echo "screenshots: $PROGRAM is not built (make build)" >&2; exit 1; }
Chosen=${*:-$SHOTS}
for Shot in $Chosen; do
    declare -F "shot_$Shot" >/dev/null || { echo "screenshots: no shot \"$Shot\" (known: $SHOTS)" >&2; exit 1; }
done
mkdir -p "$OUTPUT"
for Size in $SIZES; do
    echo "$Size:"
    # shellcheck disable=SC2086
    xvfb-run -a -s "-screen 0 ${Size}x24" "$0" --inner "$Size" $Chosen
done
