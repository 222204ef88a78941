// Every stored fuzz case (crashes found and fixed, and seeds) goes through
// its target again in every build, so a fixed crash stays fixed.
#include "fuzz/FuzzTargets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

TEST(FuzzCases, EveryStoredCaseKeepsItsTargetsPromise)
{
    const struct {
        const char* Folder;
        void (*Target)(const uint8_t*, size_t);
    } Targets[] = {{"CommandSet", Fuzz::CommandSet}, {"FlashImage", Fuzz::FlashImage}, {"Sfdp", Fuzz::Sfdp},
        {"Picture", Fuzz::Picture}, {"DecoderModel", Fuzz::DecoderModel}, {"DisplayModels", Fuzz::DisplayModels},
        {"MpegAudio", Fuzz::MpegAudio}, {"CliText", Fuzz::CliText}, {"Vs10xx", Fuzz::Vs10xx},
        {"BenchState", Fuzz::BenchState}};
    size_t Cases = 0;
    for (const auto& [Folder, Target] : Targets) {
        const std::filesystem::path Dir = std::filesystem::path(KORVANE_FIXTURES) / "fuzz" / Folder;
        ASSERT_TRUE(std::filesystem::is_directory(Dir)) << Dir;
        for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
            SCOPED_TRACE(Entry.path().string());
            std::ifstream In(Entry.path(), std::ios::binary);
            const std::vector<uint8_t> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
            Target(Bytes.data(), Bytes.size()); // aborts on a broken promise
            ++Cases;
        }
    }
    EXPECT_GT(Cases, 0u);
}

} // namespace
