#pragma once

#include <cstddef>
#include <cstdint>

// Every reader of outside bytes, driven as a fuzzer drives it. Each keeps its
// promise for any input or aborts: no crash, no hang, bounded memory.
namespace Fuzz {
// A command-set file is refused whole, or read into a set that writes back
// to bytes the reader takes again unchanged.
void CommandSet(const uint8_t* Data, size_t Size);
// A flash image is refused when larger than the chip; else the chip holds it,
// erased beyond, and reads it back over the wire.
void FlashImage(const uint8_t* Data, size_t Size);
// An SFDP space is refused with a reason, or read into a table with a size
// and erase types in range, which a part built from it answers again.
void Sfdp(const uint8_t* Data, size_t Size);
// A picture file in any format Qt reads becomes 504 panel bytes and their
// ".db" text, or is refused.
void Picture(const uint8_t* Data, size_t Size);
// The decoder model fed stream bytes, register writes and reads, resets and
// time, chosen by the input.
void DecoderModel(const uint8_t* Data, size_t Size);
// An OLED or TFT model, its controller and panel chosen by the input, fed
// line changes at the input's times: its glass drawn, its state saved and
// taken back unchanged.
void DisplayModels(const uint8_t* Data, size_t Size);
// The first byte chooses: a VLSI plugin file (refused with its damage, or
// every write to an SCI register), or a VS1003/VS1053b model (and its MIDI
// strap) fed stream bytes, cut bytes, register writes and reads, resets and
// time.
void Vs10xx(const uint8_t* Data, size_t Size);
// The start of a stream searched for MPEG audio: a whole stream is decided,
// and what is read ahead to look comes out again, every byte in order.
void MpegAudio(const uint8_t* Data, size_t Size);
// Text from files and the command line as korvane-cli prints it: no control
// character reaches the terminal, and its JSON strings read back as given.
void CliText(const uint8_t* Data, size_t Size);
// A bench state is refused, the bench unchanged, or loaded; written back by a
// run that used no device, it loads again to the same bytes.
void BenchState(const uint8_t* Data, size_t Size);
} // namespace Fuzz
