#!/bin/sh
# The C arrays on the board they are meant for: korvane-cli exports a
# sprite in the layouts Adafruit GFX's drawBitmap and drawRGBBitmap and
# u8g2's drawXBMP read from flash, avr-gcc builds them into a program of
# ours (tests/avr/ReadBack.c) that reads them back through pgm_read_byte
# and pgm_read_word as those calls do, and simavr runs it on an ATmega328P;
# what it printed on its UART must be the picture. The same files compile
# off the AVR, where PROGMEM is defined away.
set -eu
cli=$1
reader=$2
. "$(dirname "$0")/cli-expect.sh"
for tool in avr-gcc avr-nm simavr cc; do
  command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/install-deps installs it)"
done

# 13 x 10: rows that end inside a byte, pages that end inside a page.
picture='-------------
-###########-
-#---------#-
-#-##---##-#-
-#----#----#-
-#-#-----#-#-
-#--#####--#-
-#---------#-
-############
------------#'
colours='RRRRGGGGBBBB#
R-----------#
R-GGG---BBB-#
R-----#-----#
R-B-------G-#
R--BBBBBBB--#
R-----------#
RRRRRRRRRRRR#
-------------
#############'
width=13
height=10

# The letters as a plain PPM: # white, - black, R, G and B at full strength.
ppm() {
  printf 'P3\n%s %s\n255\n' "$width" "$height"
  printf '%s\n' "$1" | sed -e 's/./& /g' \
    -e 's/#/255 255 255/g' -e 's/-/0 0 0/g' -e 's/R/255 0 0/g' -e 's/G/0 255 0/g' -e 's/B/0 0 255/g'
}
ppm "$picture" > "$dir/picture.ppm"
ppm "$colours" > "$dir/colours.ppm"

export_as() {
  name=$1 controller=$2 source=$3; shift 3
  expect_exit 0 "$cli" display --controller "$controller" export-image "$dir/$source" "$dir/$name.c" --sprite \
    --name "$name" --dither threshold "$@"
}
export_as msb ssd1306 picture.ppm --layout rows-msb
export_as lsb ssd1306 picture.ppm --layout rows-lsb
export_as msb_inverted ssd1306 picture.ppm --layout rows-msb --invert
export_as pages ssd1306 picture.ppm --layout pages
export_as rgb565 ili9341 colours.ppm --layout rgb565

for name in msb lsb msb_inverted pages rgb565; do
  cc -std=c99 -Wall -Wextra -Werror -c "$dir/$name.c" -o "$dir/$name.o" || fail "$name.c does not compile off the AVR"
done

avr-gcc -mmcu=atmega328p -Os -std=gnu99 -Wall -Wextra -Werror -DWIDTH=$width -DHEIGHT=$height -I"$dir" \
  "$reader/ReadBack.c" -o "$dir/readback.elf" || fail "the AVR program does not build"
# The arrays the flash calls read lie in flash (.text, below the AVR's RAM
# addresses at 0x800000), the pages in RAM.
for name in msb lsb msb_inverted rgb565; do
  avr-nm "$dir/readback.elf" | grep -q "^00[0-7][0-9a-f]* [TtRr] $name\$" || fail "$name is not in flash"
done
avr-nm "$dir/readback.elf" | grep -q "^0080[0-9a-f]* [DdBb] pages\$" || fail "pages is not in RAM"

set +e
timeout --kill-after=5 60 simavr -m atmega328p -f 16000000 "$dir/readback.elf" > "$dir/simavr" 2>&1
ran=$?
set -e
[ "$ran" -eq 0 ] || fail "simavr exited $ran: $(cat "$dir/simavr")"
# simavr prints each UART line in colour, its newline as a dot.
sed -n 's/^.*\[32m\(.*\)\.$/\1/p' "$dir/simavr" > "$dir/read"
{
  echo msb; printf '%s\n' "$picture"
  echo lsb; printf '%s\n' "$picture"
  echo msb_inverted; printf '%s\n' "$picture" | tr '#-' '-#'
  echo pages; printf '%s\n' "$picture"
  echo rgb565; printf '%s\n' "$colours"
  echo end
} > "$dir/expected"
diff "$dir/expected" "$dir/read" >&2 || fail "the AVR read other than the picture"
echo "avr read-back: all passed"
