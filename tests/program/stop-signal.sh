#!/bin/sh
# A stop signal ends the program while its start-up message ("Error, Port
# initialisation failed !") is still open, instead of waiting for the box.
set -eu
korvane=$1
fail() { echo "FAIL: $*"; exit 1; }

QT_QPA_PLATFORM=offscreen "$korvane" --port parport99 2>/dev/null &
pid=$!
sleep 1
kill -0 "$pid" 2>/dev/null || fail "the program ended before the signal"
kill -TERM "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
  kill -KILL "$pid"
  fail "the program was still running 10 s after SIGTERM"
fi
wait "$pid" || fail "the program did not end cleanly"
echo "stop signal: all passed"
