#!/bin/sh
# --trace writes a VCD of the whole run that sigrok-cli reads, with the seven
# lines named; the program ends cleanly on SIGTERM and completes the file.
set -eu
korvane=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
. "$(dirname "$0")/bounded-wait.sh"

QT_QPA_PLATFORM=offscreen "$korvane" --port sim --trace "$dir/run.vcd" &
pid=$!
# Let it start (the window is up once the bench writes), run a moment, then
# end it politely.
sleep 2
kill -TERM "$pid"
wait_exit "$pid" 10
[ "$code" -eq 0 ] || fail "the program did not end cleanly on SIGTERM: exit $code"
[ "$(ls -A "$dir")" = "run.vcd" ] || fail "files left beside the trace: $(ls -A "$dir")"

for name in SCL SI RES CE DC SO DREQ; do
  grep -q "\$var wire 1 . $name \$end" "$dir/run.vcd" || fail "no line named $name"
done
command -v sigrok-cli >/dev/null || fail "sigrok-cli is not installed"
channels=$(sigrok-cli -i "$dir/run.vcd" -I vcd --show 2>&1) || fail "sigrok-cli refused the file: $channels"
for name in SCL SI RES CE DC SO DREQ; do
  echo "$channels" | grep -q "$name" || fail "sigrok-cli does not see $name"
done
echo "trace file: all passed"
