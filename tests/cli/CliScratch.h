#pragma once

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

// korvane-cli run as a user runs it, in a scratch folder of its own.
class TCliScratch : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A path in the scratch folder.
    std::string At(const std::string& Name) const { return Folder + "/" + Name; }
    // Text with "{dir}" and "{fixtures}" put in.
    std::string Filled(std::string Text) const;
    // Arguments filled in, after the program.
    std::vector<std::string> Command(const std::vector<std::string>& Arguments) const;
    TChildProcess::TResult Run(
        const std::vector<std::string>& Arguments, std::chrono::milliseconds Limit = std::chrono::seconds(60)) const;
    // Every entry of the folder: its kind, size, mode, owner and bytes.
    std::map<std::string, std::string> State() const;
    void WriteFile(const std::string& Name, const std::string& Bytes) const;

    std::string Folder;
};

std::string RandomBytes(size_t Count, unsigned Seed);
// The lines of a text, without their line ends.
std::vector<std::string> TextLines(const std::string& Text);
