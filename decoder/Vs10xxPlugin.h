#pragma once

#include "chips/Vs10xxRegisters.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TSession;

// How the file held its words.
enum class TPluginForm {
    CSource, // VLSI's .plg: C arrays with their preprocessor lines and comments
    NumberList, // numbers without braces
    BinaryHighFirst, // 16-bit words, high byte first [unconfirmed: as VLSI's .IMG boot records store words]
    BinaryLowFirst, // low byte first, as SparkFun's vs_plg_to_bin.pl writes its .053 files (pack 's<')
};

// A plugin or patch in VLSI's compressed form: records of a register
// address, a count, and the words for it; a count with bit 15 set writes the
// one word that follows that many times. A file with several arrays holds
// several such vectors, loaded in the file's order as VLSI's loader is called
// for each.
struct TVs10xxPlugin {
    std::vector<uint16_t> Words; // every vector's words, in order
    size_t Records = 0;
    size_t Writes = 0; // register writes it makes
    TPluginForm Form = TPluginForm::CSource;
    std::vector<std::string> Arrays; // C source: the arrays' names ("" for a bare vector)
    std::string FormText; // "C source, the array plugin[9]", for the user
};

// A damaged plugin file: the text says which record or word.
class TPluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most writes a plugin may make: every SCI_WRAMADDR address once, the
// instruction RAM's 32-bit words twice (81,920; VS1053b data sheet 1.22,
// 9.6.7). VLSI's largest plugins make a few thousand; a file that expands
// past this is refused as no plugin.
inline constexpr size_t MostPluginWrites = 0x10000 + (Vs10xx::InstructionLast - Vs10xx::InstructionFirst + 1);

// The words of a plugin file, in whichever form it holds them: text (C source
// or a list of numbers) when it has no NUL byte, else binary (every record's
// address word, 0x0000 to 0x000F, holds one). Binary is read high byte first unless Name
// ends in .053 or .vs (SparkFun's), and in the other order where only that
// one is a valid record stream. Every record is checked before anything is
// sent.
TVs10xxPlugin ReadVs10xxPlugin(const std::vector<uint8_t>& Bytes, std::string_view Name = {});
// The same of a file of at most 1 MiB: a file that cannot be read throws the
// file layer's error, a damaged one TPluginError.
TVs10xxPlugin ReadVs10xxPluginFile(const std::string& Path);

// "4 records, 10 register writes", for the user.
std::string PluginSizeText(const TVs10xxPlugin& Plugin);

// Every write the plugin makes, in order: SCI register and value.
void ForEachPluginWrite(const TVs10xxPlugin& Plugin, const std::function<void(uint8_t, uint16_t)>& Write);

// What a load sent.
struct TPluginSent {
    size_t Writes = 0;
    size_t Records = 0; // records sent whole
    bool Stopped = false;
};
// Told the writes done and the plugin's total every PluginProgressEvery writes.
using TPluginProgress = std::function<void(size_t Done, size_t Total)>;
inline constexpr size_t PluginProgressEvery = 256;
// Sends it to the chip. Stop is asked before every write, as the player asks
// before every burst; a stop leaves the chip with the writes sent so far.
TPluginSent LoadVs10xxPlugin(TSession& Session, const TVs10xxPlugin& Plugin, const std::function<bool()>& Stop = {},
    const TPluginProgress& Progress = {});
