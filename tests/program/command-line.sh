#!/bin/sh
# The program's options: help, version, a refused option, a missing display.
set -eu
korvane=$1
fail() { echo "FAIL: $*"; exit 1; }

"$korvane" --help | grep -q -- '--port' || fail "--help does not list --port"
"$korvane" --version | grep -q '^Korvane 2\.0\.0\.1$' || fail "--version"
if "$korvane" --bogus 2>err.txt; then fail "an unknown option was accepted"; fi
grep -q "unknown option '--bogus'" err.txt || fail "no clear message for an unknown option"
if "$korvane" --port lpt9 2>err.txt; then fail "an unknown port name was accepted"; fi
grep -q "unknown port 'lpt9'" err.txt || fail "no clear message for an unknown port"
if "$korvane" --port-reads sometimes 2>err.txt; then fail "an unknown port-reads mode was accepted"; fi
grep -q "port-reads is read-back or cached, not 'sometimes'" err.txt || fail "no clear message for a bad port-reads mode"
if "$korvane" --sound-file /nonexistent/dir/out.wav 2>err.txt; then fail "an unwritable sound file was accepted"; fi
grep -q "cannot write /nonexistent/dir/out.wav: No such file or directory" err.txt || fail "no clear message for an unwritable sound file"
if "$korvane" --port parport0 --trace "$PWD/t.vcd" 2>err.txt; then fail "a trace of a real port was accepted"; fi
grep -q "^korvane: --trace records the simulated bench; use it with --port sim$" err.txt || fail "no clear message for a trace of a real port"
if "$korvane" --trace /nonexistent/dir/t.vcd 2>err.txt; then fail "an unwritable trace file was accepted"; fi
grep -q "^korvane: cannot write /nonexistent/dir/t.vcd: No such file or directory$" err.txt || fail "no clear message for an unwritable trace file"
# The bench's flash image: the command line's file, checked before the window.
head -c 4096 /dev/zero > small.bin
if "$korvane" --flash-image small.bin 2>err.txt; then fail "an image of the wrong size was accepted"; fi
grep -q "^korvane: cannot use the flash image small.bin: it holds 4096 bytes, not the chip's 1048576$" err.txt \
  || fail "no clear message for an image of the wrong size: $(cat err.txt)"
head -c 1048576 /dev/zero > image.bin
if "$korvane" --flash-image image.bin --trace image.bin 2>err.txt; then fail "a trace over the image was accepted"; fi
grep -q "^korvane: --trace image.bin is --flash-image image.bin (the same file)" err.txt \
  || fail "no clear message for a trace over the image: $(cat err.txt)"
if "$korvane" --port parport0 --flash-image image.bin 2>err.txt; then fail "an image for a real port was accepted"; fi
grep -q "^korvane: --flash-image holds the simulated bench's flash; use it with --port sim$" err.txt \
  || fail "no clear message for an image with a real port: $(cat err.txt)"
# Whatever is no image file is refused before the window opens.
rm -rf folder.bin pipe.bin
mkdir folder.bin
mkfifo pipe.bin
for path in folder.bin:"it is a folder" pipe.bin:"a flash image must be a regular file" \
  /dev/zero:"a flash image must be a regular file"; do
  if timeout 10 "$korvane" --port sim --flash-image "${path%%:*}" 2>err.txt; then fail "${path%%:*} was taken as the flash image"; fi
  grep -q "^korvane: cannot use the flash image ${path%%:*}: ${path#*:}$" err.txt \
    || fail "no clear message for ${path%%:*} as the flash image: $(cat err.txt)"
done
# One image serves one run at a time: the window's holds it from another window and from korvane-cli.
QT_QPA_PLATFORM=offscreen "$korvane" --port sim --flash-image image.bin 2>/dev/null >/dev/null &
holder=$!
trap 'kill $holder 2>/dev/null' EXIT
inode=$(stat -c %i image.bin)
for _ in $(seq 100); do grep -q ":$inode " /proc/locks && break; sleep 0.2; done
for second in "$korvane --port sim" "$(dirname "$korvane")/korvane-cli flash id"; do
  # shellcheck disable=SC2086
  if QT_QPA_PLATFORM=offscreen timeout 10 $second --flash-image image.bin >/dev/null 2>err.txt; then fail "$second used an image another run holds"; fi
  grep -q "cannot use the flash image image.bin: another run of korvane-cli or Korvane is using it$" err.txt \
    || fail "no clear message for an image another run holds: $(cat err.txt)"
done
kill -TERM $holder
wait $holder || fail "the run holding the image did not end well on a stop signal"
trap - EXIT
# A new image is made when the program ends, holding the erased chip.
rm -f new.bin
QT_QPA_PLATFORM=offscreen "$korvane" --port sim --flash-image new.bin 2>err.txt &
sleep 2
kill -TERM $!
wait $! || fail "the program did not end well on a stop signal: $(cat err.txt)"
[ "$(od -An -tx1 -v new.bin | tr -d ' \n' | tr -d f | wc -c)" = 0 ] && [ "$(wc -c < new.bin)" = 1048576 ] \
  || fail "the new image does not hold the erased chip"
grep -q "made the flash image new.bin" err.txt || fail "the new image was not said: $(cat err.txt)"
if env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$korvane" 2>err.txt; then fail "started without a display"; fi
grep -q "no display available" err.txt || fail "no clear message without a display"
echo "command line: all passed"
