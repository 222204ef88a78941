#!/bin/sh
# A stop signal ends the program while its start-up message ("Error, Port
# initialisation failed !") is still open, instead of waiting for the box.
set -eu
korvane=$1
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/bounded-wait.sh"

QT_QPA_PLATFORM=offscreen "$korvane" --port parport99 2>/dev/null &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended before the signal"
kill -TERM "$pid"
wait_exit "$pid" 10
[ "$code" -eq 0 ] || fail "the program did not end cleanly: exit $code"
echo "stop signal: all passed"
