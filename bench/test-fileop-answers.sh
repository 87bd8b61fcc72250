#!/bin/bash
# The file operation subcommands on the cases that used to lose data: each must fail
# with an error and leave every file as it was.
#   test-fileop-answers.sh TAVROLIN-BENCH
set -u
bench=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrolin-fileop-answers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
failed=0
# expect_failure TITLE COMMAND...: the command must exit non-zero with an "error:" line
expect_failure() {
    local title=$1
    shift
    if "$@" >out.txt 2>&1; then
        echo "FAIL $title: exited 0"; failed=1
    elif ! grep -q '^error: ' out.txt; then
        echo "FAIL $title: no error line"; cat out.txt; failed=1
    fi
}
check() { if ! eval "$2"; then echo "FAIL $1"; failed=1; fi; }

mkdir -p x y
echo PRECIOUS > x/a
ln -s "$PWD/x/a" y/a
expect_failure "move of a link over its file" "$bench" move y/a x --overwrite=yes
expect_failure "copy of a link over its file" "$bench" copy y/a x --overwrite=yes
check "the file survives" '[ ! -L x/a ] && [ "$(cat x/a)" = PRECIOUS ] && [ -L y/a ]'

mkdir -p x/d/e x/d/f
ln -s x xl
expect_failure "move of a folder onto itself" "$bench" move x/d x/
expect_failure "move through a linked folder" "$bench" move xl/d x/
check "the empty folders survive" '[ -d x/d/e ] && [ -d x/d/f ]'

echo new > y/b
echo old > x/b
expect_failure "move with a rename answer" "$bench" move y/b x --overwrite=rename
check "nothing moved" '[ "$(cat x/b)" = old ] && [ "$(cat y/b)" = new ]'
"$bench" move y/b x --overwrite=yes >/dev/null 2>&1
check "a move with yes replaces" '[ "$(cat x/b)" = new ] && [ ! -e y/b ]'
exit $failed
