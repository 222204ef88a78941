// Reads korvane-cli's exported arrays back on an ATmega328P as the display
// libraries' calls read them, and prints each on the UART (which simavr
// shows) as its name, then rows of '#' (lit) and '-' (unlit), or for the
// RGB565 words a letter a pixel. Sleeping with interrupts off ends the run.
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stdint.h>

// The exports, each WIDTH x HEIGHT (given by the build).
#include "lsb.c"
#include "msb.c"
#include "msb_inverted.c"
#include "pages.c"
#include "rgb565.c"

static void Put(char C)
{
    while (!(UCSR0A & (1 << UDRE0))) { }
    UDR0 = C;
}

static void PutLine(const char* Text)
{
    while (*Text)
        Put(*Text++);
    Put('\n');
}

enum Reading { MsbRows, LsbRows, Pages };

// Adafruit GFX's drawBitmap: rows of (w + 7) / 8 bytes from flash, the
// leftmost pixel in bit 7. u8g2's drawXBMP: the same rows, the leftmost in
// bit 0. The pages stay in RAM: a byte per column, bit 0 the top row of 8.
static uint8_t Lit(enum Reading How, const uint8_t* Bits, int X, int Y)
{
    const int RowBytes = (WIDTH + 7) / 8;
    switch (How) {
    case MsbRows:
        return pgm_read_byte(&Bits[Y * RowBytes + X / 8]) & (0x80 >> (X & 7));
    case LsbRows:
        return pgm_read_byte(&Bits[Y * RowBytes + X / 8]) & (1 << (X & 7));
    case Pages:
        break;
    }
    return Bits[(Y / 8) * WIDTH + X] & (1 << (Y & 7));
}

static void PrintBits(const char* Name, enum Reading How, const uint8_t* Bits)
{
    char Row[WIDTH + 1];
    PutLine(Name);
    for (int Y = 0; Y < HEIGHT; ++Y) {
        for (int X = 0; X < WIDTH; ++X)
            Row[X] = Lit(How, Bits, X, Y) ? '#' : '-';
        Row[WIDTH] = 0;
        PutLine(Row);
    }
}

// drawRGBBitmap's words from flash, named by the colours the picture uses.
static char ColourLetter(uint16_t Word)
{
    switch (Word) {
    case 0x0000:
        return '-';
    case 0xFFFF:
        return '#';
    case 0xF800:
        return 'R';
    case 0x07E0:
        return 'G';
    case 0x001F:
        return 'B';
    }
    return '?';
}

static void PrintWords(const char* Name, const uint16_t* Words)
{
    char Row[WIDTH + 1];
    PutLine(Name);
    for (int Y = 0; Y < HEIGHT; ++Y) {
        for (int X = 0; X < WIDTH; ++X)
            Row[X] = ColourLetter(pgm_read_word(&Words[Y * WIDTH + X]));
        Row[WIDTH] = 0;
        PutLine(Row);
    }
}

int main(void)
{
    UBRR0 = 0;
    UCSR0B = 1 << TXEN0;
    UCSR0C = 3 << UCSZ00;
    PrintBits("msb", MsbRows, msb);
    PrintBits("lsb", LsbRows, lsb);
    PrintBits("msb_inverted", MsbRows, msb_inverted);
    PrintBits("pages", Pages, pages);
    PrintWords("rgb565", rgb565);
    PutLine("end");
    cli();
    sleep_mode();
    return 0;
}
