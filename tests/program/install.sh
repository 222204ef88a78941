#!/bin/sh
# cmake --install puts the programs, the menu entry, the icons and the udev
# rules for the adapters in place.
set -eu
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
cmake --install "$build" --prefix "$prefix" >/dev/null
[ -x "$prefix/bin/korvane" ] || fail "no program"
[ -x "$prefix/bin/korvane-cli" ] || fail "no korvane-cli"
rules="$prefix/lib/udev/rules.d/70-korvane.rules"
[ -s "$rules" ] || fail "no udev rules"
for id in 'idVendor}=="0403", ATTRS{idProduct}=="6014"' 'idVendor}=="1a86", ATTRS{idProduct}=="5512"' 'KERNEL=="gpiochip\*"'; do
  grep -q "$id" "$rules" || fail "the udev rules leave out $id"
done
if grep -v '^#' "$rules" | grep -v '^$' | grep -vq 'GROUP="plugdev"'; then fail "a rule gives another group"; fi
grep -q '^Exec=korvane$' "$prefix/share/applications/korvane.desktop" || fail "no menu entry"
grep -q '^Icon=korvane$' "$prefix/share/applications/korvane.desktop" || fail "the entry names no icon"
for size in 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/korvane.png"
  [ -s "$icon" ] || fail "no ${size}px icon"
  # PNG width and height are the big-endian words at bytes 16 and 20.
  width=$(od -An -tu1 -j16 -N4 "$icon" | awk '{print $1*16777216+$2*65536+$3*256+$4}')
  [ "$width" -eq "$size" ] || fail "the ${size}px icon is $width wide"
done
echo "install: all passed"
