/*
 * Checks that a command set survives being turned into bytes and back, and that damaged bytes are
 * turned down. A stored fixture pins the exact layout, while a round trip over awkward strings
 * covers content the fixture lacks. The malformed cases patch the fixture at fixed offsets, so
 * they depend on its one command staying as it is.
 */
#include "spi/CommandSetFile.h"
#include "spi/Functions.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace {

std::string Fixture(const char* Name)
{
    // Binary mode keeps the bytes exactly as stored. The check is an EXPECT because the fatal
    // ASSERT form cannot be used in a function that returns a value.
    std::ifstream In(std::string(KORVANE_FIXTURES) + "/" + Name, std::ios::binary);
    EXPECT_TRUE(In.good()) << Name;
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

std::unique_ptr<TSPICommand> Command(
    std::string Name, std::string Description, uint8_t Order, std::vector<std::string> Items)
{
    auto C = std::make_unique<TSPICommand>();
    C->Name = std::move(Name);
    C->Description = std::move(Description);
    C->MSBFirst = Order;
    C->Items = std::move(Items);
    return C;
}

// Between them the commands cover a line break in a description, both bit orders, a command
// without text or items, bytes that are not valid UTF-8, and an empty item between full ones.
TCommandList SampleSet()
{
    TCommandList Set;
    Set.push_back(Command("JEDEC ID", "Reads the\r\nmaker and part", 1, {"9F", "R3"}));
    Set.push_back(Command("Empty", "", 0, {}));
    Set.push_back(Command("\xC4nderung", "caf\xE9", 0, {"V1", "", "R0102", "XYZ"}));
    return Set;
}

void ExpectSameSet(const TCommandList& A, const TCommandList& B)
{
    ASSERT_EQ(A.size(), B.size());
    for (size_t I = 0; I < A.size(); ++I) {
        EXPECT_EQ(A[I]->Name, B[I]->Name);
        EXPECT_EQ(A[I]->Description, B[I]->Description);
        EXPECT_EQ(A[I]->MSBFirst, B[I]->MSBFirst);
        EXPECT_EQ(A[I]->Items, B[I]->Items);
    }
}

TEST(StreamString, IsALittleEndianLengthAndTheBytes)
{
    std::ostringstream Out;
    WriteStreamString("AB", &Out);
    WriteStreamString("", &Out);
    WriteStreamString("x", nullptr);
    // The explicit length of 10 (4 + 2 + 4) keeps the zero bytes, at which a C string would end.
    // Splitting the literal stops A and B being read as further hex escape digits.
    EXPECT_EQ(Out.str(),
        std::string("\x02\x00\x00\x00"
                    "AB"
                    "\x00\x00\x00\x00",
            10));

    std::istringstream In(Out.str());
    std::string Text = "old";
    EXPECT_TRUE(ReadStreamString(&In, Text));
    EXPECT_EQ(Text, "AB");
    EXPECT_TRUE(ReadStreamString(&In, Text));
    EXPECT_EQ(Text, "");
    Text = "old";
    EXPECT_FALSE(ReadStreamString(nullptr, Text));
    EXPECT_EQ(Text, "") << "no stream leaves the text empty";
}

TEST(CommandSetFile, OneCommandIsWrittenByteForByte)
{
    TCommandList Set;
    Set.push_back(Command("Reset", "", 0, {"V1", "R1"}));
    EXPECT_EQ(SerializeCommandSet(Set), Fixture("one-command.cms"));

    TCommandList Loaded;
    ASSERT_TRUE(ParseCommandSet(Fixture("one-command.cms"), Loaded));
    ExpectSameSet(Loaded, Set);
}

TEST(CommandSetFile, SavingThenOpeningGivesTheSameSet)
{
    const TCommandList Set = SampleSet();
    TCommandList Loaded;
    ASSERT_TRUE(ParseCommandSet(SerializeCommandSet(Set), Loaded));
    ExpectSameSet(Loaded, Set);
}

TEST(CommandSetFile, BitOrderAboveZeroIsMsbFirstAndHeaderWordsAreIgnored)
{
    std::string Bytes = Fixture("one-command.cms");
    Bytes[16] = '\x7F'; // first header word
    Bytes[20] = '\x55'; // second header word
    // Skips the magic's length and 12 characters, two header words and the count, the name's
    // length and five letters, and the empty description's length: offset 41.
    const size_t OrderAt = 4 + 12 + 12 + 4 + 5 + 4;
    for (const auto& [Stored, Expected] : {std::pair<int8_t, uint8_t>{7, 1}, {-3, 0}, {0, 0}, {1, 1}}) {
        Bytes[OrderAt] = static_cast<char>(Stored);
        // The top byte carries the sign. With the middle bytes left at zero, -3 is stored as FD 00
        // 00 FF, still a negative number.
        Bytes[OrderAt + 3] = Stored < 0 ? '\xFF' : '\0';
        TCommandList Loaded;
        ASSERT_TRUE(ParseCommandSet(Bytes, Loaded));
        EXPECT_EQ(Loaded[0]->MSBFirst, Expected) << int(Stored);
    }
}

// Overwrites four bytes of a copy, lowest byte first, so -5 becomes FB FF FF FF. At + 3 must lie
// inside the string.
std::string WithInteger(std::string Bytes, size_t At, int32_t Value)
{
    for (int I = 0; I < 4; ++I)
        Bytes[At + I] = static_cast<char>(static_cast<uint32_t>(Value) >> (8 * I));
    return Bytes;
}

TEST(CommandSetFile, MalformedFilesAreRejectedWhole)
{
    const std::string Good = Fixture("one-command.cms");
    const size_t CountAt = 24;
    const size_t NameLengthAt = 28;
    const size_t ItemCountAt = 28 + 4 + 5 + 4 + 4;
    const std::pair<const char*, std::string> Cases[] = {
        {"empty file", ""},
        {"magic in other case", "\x0C\0\0\0korvane File" + Good.substr(16)},
        {"magic too short", std::string("\x0B\0\0\0Korvane Fil", 15) + Good.substr(15)},
        {"not a command set", "GIF89a........................................"},
        {"negative count", WithInteger(Good, CountAt, -1)},
        {"count beyond the file", WithInteger(Good, CountAt, 2)},
        {"impossibly large count", WithInteger(Good, CountAt, 0x7FFFFFFF)},
        {"negative name length", WithInteger(Good, NameLengthAt, -5)},
        {"name longer than the file", WithInteger(Good, NameLengthAt, 0x40000000)},
        {"negative item count", WithInteger(Good, ItemCountAt, -1)},
        {"impossibly large item count", WithInteger(Good, ItemCountAt, 0x20000000)},
    };
    for (const auto& [Name, Bytes] : Cases) {
        TCommandList Loaded;
        // An entry already in the list reveals a parser that clears or fills it before the input
        // has proved good.
        Loaded.push_back(Command("keep", "", 1, {"01"}));
        EXPECT_FALSE(ParseCommandSet(Bytes, Loaded)) << Name;
        ASSERT_EQ(Loaded.size(), 1u) << Name;
        EXPECT_EQ(Loaded[0]->Name, "keep") << Name << ": the list given is untouched";
    }
}

TEST(CommandSetFile, AFileThatEndsEarlyAnywhereIsRejected)
{
    const std::string Good = SerializeCommandSet(SampleSet());
    // Tries every proper prefix, so the cut falls inside each length, string and number in turn.
    for (size_t Length = 0; Length < Good.size(); ++Length) {
        TCommandList Loaded;
        EXPECT_FALSE(ParseCommandSet(Good.substr(0, Length), Loaded)) << "cut at " << Length;
        EXPECT_TRUE(Loaded.empty());
    }
}

TEST(CommandSetFile, BytesLeftOverAndEmptySetsAreAccepted)
{
    TCommandList Loaded;
    ASSERT_TRUE(ParseCommandSet(Fixture("one-command.cms") + "trailing", Loaded));
    EXPECT_EQ(Loaded.size(), 1u);

    // The old entry must vanish: a successful parse replaces the list, even with an empty set.
    Loaded.push_back(Command("old", "", 1, {}));
    ASSERT_TRUE(ParseCommandSet(SerializeCommandSet({}), Loaded));
    EXPECT_TRUE(Loaded.empty());
}

} // namespace
