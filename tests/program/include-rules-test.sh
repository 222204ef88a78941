#!/bin/sh
# The include rules hold on the tree, and a planted include of a folder that
# may not be used is caught, whether written from the root or relative.
set -eu
src=$1
check="$src/scripts/check-includes"
fail() { echo "FAIL: $*"; exit 1; }

"$check" "$src" || fail "the tree breaks the include rules"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
plant() { # folder file line expected-message
  rm -rf "$work/tree" && mkdir -p "$work/tree/scripts"
  for folder in port chips sound sim capture spi lcd decoder widgets app; do cp -r "$src/$folder" "$work/tree/"; done
  printf '%s\n' "$3" >> "$work/tree/$1/$2"
  if out=$("$check" "$work/tree"); then fail "$1/$2 with '$3' passed"; fi
  echo "$out" | grep -q "$4" || fail "no word of '$4' in: $out"
}
plant port Session.cpp '#include "app/Main.h"' "port/Session.cpp: includes app/Main.h, but port/ may not use app/"
plant sim Bench.cpp '#include "decoder/DecoderTransactions.h"' "sim/ may not use decoder/"
plant sim Trace.cpp '#include "capture/VcdWriter.h"' "sim/ may not use capture/"
plant spi DataItems.cpp '#include "sim/Bench.h"' "spi/ may not use sim/"
plant sound WavDecoder.cpp '#include "sim/BenchLog.h"' "sound/ may not use sim/"
plant lcd/page LcdPage.cpp '#include "spi/page/SpiPage.h"' "lcd/page/ may not use spi/page/"
plant decoder Player.cpp '#include "page/DecoderPage.h"' "decoder/ may not use decoder/page/"
plant widgets ImageView.h '#include "../app/Main.h"' "widgets/ may not use app/"
echo "include rules: all passed"
