#!/bin/sh
# "make run" starts the program the build made: the path it runs exists.
set -eu
src=$1
build=$2
fail() { echo "FAIL: $*"; exit 1; }
line=$(make --no-print-directory -C "$src" -n run BUILD="$build" | tail -n 1)
program=${line%% *}
[ -x "$program" ] || fail "make run starts '$program', which the build did not make"
case "$line" in *"--port sim"*) ;; *) fail "make run does not start the simulated bench: $line" ;; esac
echo "make run: all passed"
