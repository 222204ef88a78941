#pragma once

#include "OutputFile.h"

#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

// A buffered std::ostream into an output file. A write that fails sets the
// stream's badbit and keeps the reason, so writers that only know streams
// report it when they finish.
class TOutputStream final : private std::streambuf, public std::ostream {
public:
    explicit TOutputStream(TOutputFile& File);
    ~TOutputStream() override;

    // Flushes; false, with the reason in ErrorText, when any write failed.
    bool FlushAll();
    const std::string& ErrorText() const { return Error; }

private:
    std::streambuf::int_type overflow(std::streambuf::int_type Character) override;
    int sync() override;
    bool Drain();

    TOutputFile& File;
    std::vector<char> Buffer;
    std::string Error;
};
