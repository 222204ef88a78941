#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class TSession;

// A plugin or patch in VLSI's compressed form: records of a register
// address, a count, and the words for it; a count with bit 15 set writes the
// one word that follows that many times.
struct TVs10xxPlugin {
    std::vector<uint16_t> Words;
    size_t Records = 0;
    size_t Writes = 0; // register writes it makes
};

// A damaged plugin file: the text says which record or word.
class TPluginError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The .plg C source (the vector between braces, hex or decimal, comments
// allowed), or its binary form: the same words, high byte first [unconfirmed:
// as VLSI's .IMG files store words]. Every record is checked before anything
// is sent.
TVs10xxPlugin ReadVs10xxPlugin(const std::vector<uint8_t>& Bytes);
// The same of a file of at most 1 MiB: a file that cannot be read throws the
// file layer's error, a damaged one TPluginError.
TVs10xxPlugin ReadVs10xxPluginFile(const std::string& Path);

// Every write the plugin makes, in order: SCI register and value.
void ForEachPluginWrite(const TVs10xxPlugin& Plugin, const std::function<void(uint8_t, uint16_t)>& Write);
// Sends it to the chip, Done called after every record with the writes so far.
void LoadVs10xxPlugin(TSession& Session, const TVs10xxPlugin& Plugin, const std::function<void(size_t)>& Done = {});
