#!/bin/sh
# Installs the Debian package built in BUILD, checks that the program, the uninstaller, the
# data, the desktop entry and the icons are in place and that the program starts, then
# removes the package and checks that nothing of it is left. Needs root (dpkg).
set -eu
BUILD=${1:-build}
DEB=$(ls -t "$BUILD"/tavrolin_*.deb | head -n 1)
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"

fail() { echo "test-package: $*" >&2; exit 1; }

if dpkg-query -W -f='${Status}' tavrolin 2>/dev/null | grep -q "install ok installed"; then
    fail "a tavrolin package is already installed; remove it first"
fi

$SUDO dpkg -i "$DEB"
for f in /usr/bin/tavrolin /usr/libexec/tavrolin/uninstall /usr/share/tavrolin/AliasList.ini \
         /usr/share/applications/tavrolin.desktop /usr/share/icons/hicolor/48x48/apps/tavrolin.png \
         /usr/share/icons/hicolor/scalable/apps/tavrolin.svg; do
    [ -e "$f" ] || fail "$f is missing after installation"
done
[ -d /usr/share/tavrolin/Syntax ] || fail "/usr/share/tavrolin/Syntax is missing after installation"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate /usr/share/applications/tavrolin.desktop
fi

# The installed program starts and ends on a termination signal, with its settings in a
# temporary folder so the user's own stay untouched.
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
HOME="$HOME_DIR" XDG_CONFIG_HOME="$HOME_DIR/config" XDG_DATA_HOME="$HOME_DIR/data" \
    ORVASK_REGISTRY_USER_DIR="$HOME_DIR/registry" QT_QPA_PLATFORM=offscreen \
    /usr/bin/tavrolin "$HOME_DIR" >"$HOME_DIR/out.log" 2>&1 &
PID=$!
sleep 3
kill -0 "$PID" 2>/dev/null || { cat "$HOME_DIR/out.log"; fail "the installed program did not stay up"; }
kill -TERM "$PID"
wait "$PID" || true

$SUDO dpkg -r tavrolin
for f in /usr/bin/tavrolin /usr/libexec/tavrolin /usr/share/tavrolin /usr/share/applications/tavrolin.desktop \
         /usr/share/icons/hicolor/48x48/apps/tavrolin.png; do
    [ ! -e "$f" ] || fail "$f is left after removal"
done
echo "test-package: installed, started and removed cleanly"
