#!/bin/sh
# korvane-cli spi on the bench's flash: data items as "Send Data List" sends
# them and the read lines as "Input Data" shows them; lines set as "Init
# Port" sets them; a bad item or command name is refused with exit code 2.
set -eu
cli=$1
fixtures=$2
fail() { echo "FAIL: $*"; exit 1; }
# Each run for at most a minute.
run() { timeout --kill-after=5 60 "$cli" "$@"; }

[ "$(run spi send 9F R3)" = "EF 40 14" ] || fail "the JEDEC ID read differs"
[ "$(run spi send 9F V1 --data1 03)" = "" ] || fail "a send without reads printed something"
[ "$(run spi send 9F R2 --read16)" = "EF40 14EF" ] || fail "16-bit reads differ (the ID repeats)"
[ "$(run spi lines 1 0 1 1 0)" = "CLK 1 DATA 0 CE 1 RES 1 DC 0" ] || fail "the lines read back differ"
run spi list "$fixtures/one-command.cms" | grep -q "^Reset: V1 R1" || fail "the command set is not listed"
set +e
run spi send 9G 2>/dev/null; [ $? -eq 2 ] || fail "a bad item was not refused with 2"
run spi run "$fixtures/one-command.cms" nosuch 2>/dev/null; [ $? -eq 2 ] || fail "an unknown command name was not refused"
run spi list "$fixtures/converter-pattern.bmp" 2>/dev/null; [ $? -eq 2 ] || fail "a damaged set file was not refused"
echo "korvane-cli spi: all passed"
