#!/bin/sh
# korvane-cli's lcd and decoder commands as a user runs them: help for a
# group and a command, the ".db" export, a playback recorded to a WAV file,
# Ctrl+C during a playback (exit 130, files complete), no display needed, and bad input: one
# line, its exit code, nothing written.
set -eu
cli=$1
fixtures=$2
. "$(dirname "$0")/cli-expect.sh"
# A WAV file whose header counts exactly the sound it holds.
complete_wav() {
  [ "$(head -c 4 "$1")" = RIFF ] || return 1
  data=$(od -An -tu4 -j40 -N4 "$1" | tr -d ' ')
  [ "$data" -gt 0 ] && [ $((data + 44)) -eq "$(wc -c < "$1")" ]
}

# Qt Core and Gui at most, and no display: pictures are read and converted
# without one.
if ldd "$cli" | grep -q 'libQt6Widgets'; then fail "korvane-cli links Qt Widgets"; fi
expect_exit 0 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$cli" lcd image "$fixtures/converter-pattern.bmp"

expect_exit 0 "$cli" lcd --help
grep -q "^  export-image  *Writes a picture" "$dir/out" || fail "lcd --help does not list export-image"
expect_exit 0 "$cli" decoder play --help
grep -q "exit code 130" "$dir/out" || fail "decoder play --help does not explain Ctrl+C"
! grep -q "lcd init" "$dir/out" || fail "a command's help lists others"
expect_exit 2 "$cli" lcd frobnicate --help

expect_exit 0 "$cli" lcd export-image "$fixtures/converter-pattern.bmp" "$dir/pattern.txt"
cmp -s "$dir/pattern.txt" "$fixtures/converter-pattern.txt" || fail "the export differs from the window's"
cp "$dir/pattern.txt" "$dir/kept.txt"
expect_exit 2 "$cli" lcd export-image "$fixtures/one-command.cms" "$dir/pattern.txt"
cmp -s "$dir/pattern.txt" "$dir/kept.txt" || fail "a failed export changed the output"
expect_exit 2 "$cli" lcd export-image "$dir/missing.png" "$dir/new.txt"
[ ! -e "$dir/new.txt" ] || fail "a failed export left a file"

for bad in "lcd vop 128" "lcd contrast x" "lcd mode sideways" "lcd text Hi --x 84" "lcd image $dir/missing.bmp" \
           "decoder init --crystal 10" "decoder volume 10 256" "decoder sine maybe" "decoder play $dir/missing.mp3" \
           "decoder play" "lcd"; do
  # shellcheck disable=SC2086
  expect_exit 2 "$cli" $bad
done
expect_exit 3 "$cli" --port parport99 lcd init
grep -q "no parallel port named parport99" "$dir/err" || fail "the refusal does not say why: $(cat "$dir/err")"

expect_exit 0 "$cli" --json lcd text Hello --y 8
grep -q '"command": "lcd text"' "$dir/out" || fail "no JSON for lcd text: $(cat "$dir/out")"
expect_exit 0 "$cli" --json --sound-file "$dir/played.wav" decoder play "$fixtures/tone-44100-stereo-128k.mp3" --read-time
grep -q '"bytes_sent": 56424, "decode_time": "0:03", "stream": "128Kbits/s 44100 Hz Stereo"' "$dir/out" \
  || fail "the playback's JSON differs: $(cat "$dir/out")"
complete_wav "$dir/played.wav" || fail "the sound file is not a complete WAV"

# What a real chip would ignore is said with --bench-log, and the run goes on.
expect_exit 0 "$cli" --bench-log spi send 02 00 01 00 AA
grep -q "Flash: page program ignored, write not enabled" "$dir/err" || fail "the bench log said: $(cat "$dir/err")"
expect_exit 2 "$cli" --port parport0 --bench-log lcd init
# The bench's crystal and the one init tells the chip must agree.
expect_exit 0 "$cli" --bench-log decoder init --crystal 12.288
grep -q "Decoder: CLOCKF 0x9800 with a 24.576 MHz crystal" "$dir/err" || fail "the bench log said: $(cat "$dir/err")"
expect_exit 0 "$cli" --bench-log --bench-crystal 12.288 decoder init --crystal 12.288
[ ! -s "$dir/err" ] || fail "matching crystals, yet the bench log said: $(cat "$dir/err")"
expect_exit 2 "$cli" --bench-crystal 16 decoder init
expect_exit 2 "$cli" --port parport0 --bench-crystal 12.288 decoder init

# At the wall clock's pace, Ctrl+C after a second stops the playback as "Stop"
# does; the sound so far is complete.
set +e
"$cli" --access-time 0 --sound-file "$dir/stopped.wav" decoder play "$fixtures/tone-44100-stereo-128k.mp3" > "$dir/out" 2> "$dir/err" &
pid=$!
sleep 1
kill -INT "$pid"
set -e
wait_exit "$pid" 10
got=$code
[ "$got" -eq 130 ] || fail "Ctrl+C gave exit code $got, not 130: $(cat "$dir/err")"
grep -q "stopped by a signal after" "$dir/err" || fail "the stop was not reported: $(cat "$dir/err")"
complete_wav "$dir/stopped.wav" || fail "the sound file after Ctrl+C is not a complete WAV"
[ "$(wc -c < "$dir/stopped.wav")" -lt "$(wc -c < "$dir/played.wav")" ] || fail "the whole file played despite Ctrl+C"
echo "korvane-cli lcd and decoder: all passed"
