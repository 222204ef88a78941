#!/bin/sh
# --sound-file puts a complete WAV file in place when the program ends, and
# nothing before. (What it holds is checked in the program's own tests.)
set -eu
korvane=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/bounded-wait.sh"

QT_QPA_PLATFORM=offscreen "$korvane" --port sim --sound-file "$dir/run.wav" &
pid=$!
sleep 2
[ -e "$dir/run.wav" ] && fail "the sound file was in place before the end"
kill -TERM "$pid"
wait_exit "$pid" 10
[ "$code" -eq 0 ] || fail "the program did not end cleanly on SIGTERM: exit $code"
python3 - "$dir/run.wav" <<'PY' || fail "the sound file is not a valid WAV file"
import sys, wave
with wave.open(sys.argv[1]) as w:
    assert w.getnchannels() == 2 and w.getsampwidth() == 2 and w.getframerate() == 44100
PY
[ "$(ls -A "$dir")" = "run.wav" ] || fail "files left beside the sound file: $(ls -A "$dir")"
echo "sound file: all passed"
