#!/bin/sh
# korvane-cli as a flash programmer on the bench: what one run writes survives
# in --flash-image and reads back the same in a second; verify names a
# corrupted byte; bad input gets one line, its exit code, and leaves the
# image file as it was.
set -eu
cli=$1
. "$(dirname "$0")/cli-expect.sh"
image="$dir/flash.bin"

head -c 65536 /dev/urandom > "$dir/random.bin"
expect_exit 0 "$cli" --flash-image "$image" flash write "$dir/random.bin" --offset 0x40000
grep -q "verified 65536 bytes at 0x040000" "$dir/out" || fail "the write was not verified: $(cat "$dir/out")"
expect_exit 0 "$cli" --flash-image "$image" flash read "$dir/back.bin" --offset 0x40000 --length 65536
cmp -s "$dir/random.bin" "$dir/back.bin" || fail "what was read back differs from what was written"

# One byte flipped in the image: verify finds it and says where.
cp "$image" "$dir/before.bin"
printf '\001' | dd of="$image" bs=1 seek=290000 conv=notrunc 2>/dev/null
[ "$(od -An -tu1 -j290000 -N1 "$image")" != "$(od -An -tu1 -j27856 -N1 "$dir/random.bin")" ] \
  || printf '\002' | dd of="$image" bs=1 seek=290000 conv=notrunc 2>/dev/null
expect_exit 1 "$cli" --flash-image "$image" flash verify "$dir/random.bin" --offset 0x40000
grep -q "first difference is at 0x046CD0" "$dir/err" || fail "no address of the difference: $(cat "$dir/err")"

# Bad input, each leaving the image as it was.
cp "$image" "$dir/kept.bin"
head -c 1048577 /dev/zero > "$dir/big.bin"
expect_exit 2 "$cli" --flash-image "$image" flash write "$dir/big.bin"
expect_exit 2 "$cli" --flash-image "$image" flash write "$dir/missing.bin"
expect_exit 2 "$cli" --flash-image "$image" flash program "$dir/random.bin"
expect_exit 2 "$cli" --flash-image "$image" frobnicate
expect_exit 2 "$cli" --flash-image "$image" flash read "$dir/x.bin" --offset 12z
expect_exit 3 "$cli" --port parport99 flash id
cmp -s "$image" "$dir/kept.bin" || fail "a failed run changed the image file"
[ ! -e "$dir/x.bin" ] || fail "a failed read left a file"

expect_exit 0 "$cli" --json flash id
grep -q '"id": "EF4014"' "$dir/out" || fail "no JSON ID: $(cat "$dir/out")"
echo "korvane-cli flash: all passed"
