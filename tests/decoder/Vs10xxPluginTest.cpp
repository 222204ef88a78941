// Plugin files in every layout VLSI and the common tools publish read to the
// same writes, each saying its form; damaged, hostile and expanding files are
// refused with where, before anything is sent; a load stopped between writes
// leaves exactly the writes it says. The files are made by
// fixtures/make-plugin-fixtures.py.
#include "decoder/Vs10xxPlugin.h"
#include "support/PluginFrames.h"
#include "support/Vs10xxOnBench.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

std::string Plugin(const std::string& Name)
{
    return std::string(KORVANE_FIXTURES) + "/plugins/" + Name;
}

std::vector<uint8_t> Bytes(const std::string& Text)
{
    return {Text.begin(), Text.end()};
}

const std::vector<uint16_t> Words
    = {7, 1, 0x8050, 6, 4, 0x1111, 0x2222, 0x3333, 0x4444, 6, 0x8004, 0x0ABC, 10, 1, 0x0050};

struct TLayoutCase {
    const char* File;
    TPluginForm Form;
    const char* Said;
};

void PrintTo(const TLayoutCase& Case, std::ostream* Out)
{
    *Out << Case.File;
}

class PluginLayouts : public ::testing::TestWithParam<TLayoutCase> { };

TEST_P(PluginLayouts, ReadToTheSameWritesAndSayTheirForm)
{
    const TLayoutCase& Case = GetParam();
    const TVs10xxPlugin Read = ReadVs10xxPluginFile(Plugin(Case.File));
    EXPECT_EQ(Read.Form, Case.Form);
    EXPECT_EQ(Read.FormText, Case.Said);
    EXPECT_EQ(Read.Words, Words);
    EXPECT_EQ(Read.Records, 4u);
    EXPECT_EQ(Read.Writes, 10u);

    Vs10xxBench B(TVs10xxChip::Vs1053);
    ASSERT_TRUE(B.Initialise());
    const TPluginSent Sent = LoadVs10xxPlugin(B.Session, Read);
    EXPECT_EQ(Sent.Writes, 10u);
    EXPECT_FALSE(Sent.Stopped);
    EXPECT_EQ(B.Chip.Wram(0x8050), 0x11112222u);
    EXPECT_EQ(B.Chip.Wram(0x8051), 0x33334444u);
    EXPECT_EQ(B.Chip.Wram(0x8052), 0x0ABC0ABCu);
    EXPECT_NE(B.LogText().find("application started at 0x0050"), std::string::npos) << B.LogText();
}

INSTANTIATE_TEST_SUITE_P(Files, PluginLayouts,
    ::testing::Values(TLayoutCase{"vlsi-layout.plg", TPluginForm::CSource, "C source, the array plugin[15]"},
        TLayoutCase{"c-forms.c", TPluginForm::CSource, "C source, the array words[15]"},
        TLayoutCase{"numbers.txt", TPluginForm::NumberList, "a list of 15 numbers"},
        TLayoutCase{
            "high-first.bin", TPluginForm::BinaryHighFirst, "binary, 16-bit words high byte first (VLSI's order)"},
        TLayoutCase{"low-first.053", TPluginForm::BinaryLowFirst,
            "binary, 16-bit words low byte first (SparkFun's .053 files)"},
        TLayoutCase{"low-first.bin", TPluginForm::BinaryLowFirst,
            "binary, 16-bit words low byte first (SparkFun's .053 files); high byte first, record 1 (word 1) "
            "writes register 0x700, which is no SCI register"}),
    [](const auto& Info) {
        std::string Name = Info.param.File;
        std::replace_if(
            Name.begin(), Name.end(), [](char C) { return !std::isalnum(static_cast<unsigned char>(C)); }, '_');
        return Name;
    });

// VLSI's files may hold a patch and an application: each vector goes out
// whole, in the file's order.
TEST(PluginArrays, SeveralLoadInTheFilesOrder)
{
    const TVs10xxPlugin Read = ReadVs10xxPluginFile(Plugin("two-arrays.plg"));
    EXPECT_EQ(Read.Arrays, (std::vector<std::string>{"patch", "plugin"}));
    EXPECT_EQ(Read.FormText, "C source, the arrays patch[7] and plugin[15], loaded in that order");
    EXPECT_EQ(Read.Records, 6u);
    const std::vector<std::string> Frames = PluginFrames(Read);
    ASSERT_EQ(Frames.size(), 13u);
    EXPECT_EQ(Frames.front(), "CE0 D/C1 02 07 80 60 CE1") << "the patch first";
    EXPECT_EQ(Frames[3], "CE0 D/C1 02 07 80 50 CE1") << "then the application";
    EXPECT_EQ(Frames.back(), "CE0 D/C1 02 0A 00 50 CE1");
}

TEST(PluginArrays, TheirSizeIsSaidInWholeWords)
{
    struct TSizeCase {
        const char* Source;
        const char* Said;
    };
    for (const TSizeCase& Case : std::vector<TSizeCase>{
             {"{ 7, 1, 0x8050 }", "1 record, 1 register write"},
             {"{ 6, 0x8003, 5 }", "1 record, 3 register writes"},
             {"{ 7, 1, 0x8050, 6, 1, 9 }", "2 records, 2 register writes"},
         })
        EXPECT_EQ(PluginSizeText(ReadVs10xxPlugin(Bytes(Case.Source))), Case.Said) << Case.Source;
    EXPECT_EQ(PluginSizeText(ReadVs10xxPluginFile(Plugin("two-arrays.plg"))), "6 records, 13 register writes");
}

TEST(PluginArrays, CFormsAreReadAsACompilerReadsThem)
{
    struct TCase {
        const char* Text;
        std::vector<uint16_t> Words;
    };
    const std::vector<TCase> Cases = {
        {"{ 6, 6, 010, 0x10, 0X1f, 10, 0b11, 0 }", {6, 6, 8, 16, 31, 10, 3, 0}},
        {"{ 6u, 8U, 1u, 2U, 3l, 4L, 5ul, 6LU, 7ull, 8LLU, }", {6, 8, 1, 2, 3, 4, 5, 6, 7, 8}},
        {"#define SKIP_PLUGIN_VARNAME\n#ifndef SKIP_PLUGIN_VARNAME\nconst unsigned short p[3] = {\n#endif\n6, 1, 2\n"
         "#ifndef SKIP_PLUGIN_VARNAME\n};\n#endif\n",
            {6, 1, 2}},
        {"#if 1\n{ 6, 1, 2 }\n#else\n{ 3 }\n#endif", {6, 1, 2}},
        {"#define NEW 1\n#if defined(NEW) && !defined OLD\n{ 6, 1, 5 }\n#elif 1\n{ 7 }\n#endif", {6, 1, 5}},
        {"/* { 9 } */ // { 9 }\nconst unsigned short p[] \\\n = { 6, /* 9, */ 0 };", {6, 0}},
        {"\xEF\xBB\xBF{ 6, 0 }", {6, 0}},
    };
    for (const TCase& Case : Cases) {
        try {
            EXPECT_EQ(ReadVs10xxPlugin(Bytes(Case.Text)).Words, Case.Words) << Case.Text;
        } catch (const TPluginError& Error) {
            ADD_FAILURE() << Case.Text << ": " << Error.what();
        }
    }
}

// Each refused with what is wrong and where; none of them reaches the wire.
TEST(PluginRefusals, HostileFilesSayWhatIsWrong)
{
    struct TCase {
        std::vector<uint8_t> Bytes;
        const char* Said;
    };
    const auto Array = [](const std::string& Body) { return Bytes("const unsigned short plugin[] = {" + Body + "};"); };
    const std::vector<TCase> Cases = {
        {Array("0x0007, 0x0001, 0x8260, 0x0006, 0x0005, 1, 2"),
            "record 2 (word 4) needs 5 words after its count; the file ends after 2"},
        {Array("0x0007, 0x0001, 0x8260, 0x0006"), "record 2 (word 4) is cut short: an address with no count"},
        {Array("0x0007, 0x0001, 0x8260, 0x0010, 0x0001, 0"),
            "record 2 (word 4) writes register 0x10, which is no SCI register"},
        {Array("0x0007, 0x0001, 0x8260, 0x0006, 0x8002"), "record 2 (word 4) needs 1 words after its count"},
        {Array("0x0007, 0x0001, 0xG260"), "word 3: \"0xG260\" is no number"},
        {Array("0x0007, 0x0001, 0x18260"), "word 3: 0x18260 does not fit 16 bits"},
        {Array(""), "the plugin holds no records"},
        {Bytes("{ 1,"), "the plugin vector has no closing brace"},
        {{0x00, 0x07, 0x00}, "an odd length of 3 bytes"},
        {{}, "the plugin holds no records"},
        {Bytes("{ 7, 1, 09 }"), "line 1, word 3: \"09\" is no number (a leading 0 makes it octal"},
        {Bytes("{ 7, 1, 12uu }"), "\"12uu\" is no number"},
        {Bytes("{ 7, 1, 0x }"), "\"0x\" is no number"},
        {Bytes("{ 7, 1, 99999999999999999999999 }"), "99999999999999999999999 does not fit 16 bits"},
        {Bytes("{ 7,, 1 }"), "line 1: a comma with no number before it"},
        {Bytes("{ 7 1 0x8050 }"), "line 1, word 2: \"1\" follows \"7\" with no comma between them, which C refuses"},
        {Array("0x0007, 0x0001,\n0x8260\n0x0006, 0x0005"),
            "line 3, word 4: \"0x0006\" follows \"0x8260\" with no comma between them"},
        {Bytes("{ 7, 1 2, }"), "line 1, word 3: \"2\" follows \"1\" with no comma"},
        {Bytes("{ 7, 1, -1 }"), "\"-1\" is no number"},
        {Bytes("void f(void) { 7, 1, 2 }"), "a brace that opens no array"},
        {Bytes("{ 7, 1, { 2 } }"), "holds braces within"},
        {Bytes("7, 1, 2 }"), "line 1, word 4: \"}\" is no number"},
        {Bytes("{ 6, 0 } }"), "\"}\" follows the plugin vector where C has a \";\""},
        {Bytes("unsigned short a[] = { 6, 0 }; }"), "a \"}\" that closes no array"},
        {Bytes("const unsigned char p[] = { 7, 1, 2 };"), "the array p holds char, where a plugin's words are 16-bit"},
        {Bytes("const unsigned short p[4] = { 7, 1, 2 };"), "the array p is declared with 4 words and holds 3"},
        {Bytes("const unsigned short p] = { 7, 1, 2 };"), "line 1: a \"]\" that closes no \"[\""},
        {Bytes("const unsigned short [] = { 7, 1, 2 };"), "an array with no name before its \"=\""},
        {Bytes("0x1234; const unsigned short p[] = { 7, 1, 2 };"), "\"0x1234\" stands outside any array"},
        {Bytes("const unsigned short p[] = { 7, 1, 2 } x"), "\"x\" follows the array p where C has a \";\""},
        {Bytes("unsigned short a[] = { 7, 1, 2 }; unsigned short b[] = { };"), "the array b holds no records"},
        {Bytes("unsigned short a[] = { 7, 1, 2 }; unsigned short b[] = { 6, 3 };"),
            "the array b: record 1 (word 1) needs 3 words"},
        {Bytes("#if 0\n{ 1 }\n"), "line 1: this #if is never closed by an #endif"},
        {Bytes("{ 1 }\n#endif\n"), "line 2: #endif closes no #if"},
        {Bytes("#else\n"), "line 1: #else follows no #if"},
        {Bytes("#if 0\n#else\n#else\n#endif"), "line 3: #else follows no #if"},
        {Bytes("#if VERSION > 2\n#endif"), "#if \"VERSION > 2\" asks more than numbers"},
        {Bytes("#include \"vs1053b-patches.plg\"\n"),
            "#include \"\\x22vs1053b-patches.plg\\x22\": other files are not read"},
        {Bytes("#error not for this chip\n"), "#error \"not for this chip\": the file refuses to be compiled"},
        {Bytes("#frobnicate\n"), "\"#frobnicate\" is no directive of C"},
        {Bytes("{ 7, 1, 2 } /* open"), "line 1: a comment opened here is never closed"},
        {Bytes("{ 7, 1, \x1B[2J }"), "\"\\x1B\" is no number"},
        {Bytes("{ 7, 1, caf\xE9 }"), "\"caf\\xE9\" is no number"},
        {Bytes("\n\t \n"), "the plugin holds no records"},
        {Bytes("7 1"), "record 1 (word 1) needs 1 words after its count"},
        {{0x00, 0x06, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x06, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x06, 0xFF, 0xFF, 0x00, 0x00},
            "it expands to 98301 register writes, more than the 81920 that fill the chip's whole WRAMADDR space"},
        {{0x00, 0x07, 0x00, 0x01, 0x80}, "an odd length of 5 bytes"},
    };
    for (const TCase& Case : Cases) {
        try {
            ReadVs10xxPlugin(Case.Bytes);
            ADD_FAILURE() << "taken: " << Case.Said;
        } catch (const TPluginError& Error) {
            const std::string Said = Error.what();
            EXPECT_NE(Said.find(Case.Said), std::string::npos) << Said;
            EXPECT_TRUE(std::all_of(Said.begin(), Said.end(), [](char C) { return C >= 0x20 && C < 0x7F; }))
                << "file text reaches the message unescaped: " << Said;
        }
    }
}

// As the player asks before every burst, the loader asks before every write:
// a stop leaves the chip with the writes it says, and progress is told in
// writes as they go.
TEST(PluginLoad, AStopBetweenWritesLeavesExactlyTheWritesItSays)
{
    std::vector<uint16_t> Big = {7, 1, 0x8000, 6, 0x8000 | 30000, 0x1234, 10, 1, 0x50};
    TVs10xxPlugin Read;
    std::vector<uint8_t> File;
    for (const uint16_t Word : Big) {
        File.push_back(static_cast<uint8_t>(Word >> 8));
        File.push_back(static_cast<uint8_t>(Word));
    }
    Read = ReadVs10xxPlugin(File);
    ASSERT_EQ(Read.Writes, 30002u);
    for (const size_t StopAt : {size_t(0), size_t(1), size_t(1000)}) {
        Vs10xxBench B(TVs10xxChip::Vs1053);
        ASSERT_TRUE(B.Initialise());
        size_t Asked = 0;
        std::vector<size_t> Told;
        const TPluginSent Sent = LoadVs10xxPlugin(
            B.Session, Read, [&] { return Asked++ == StopAt; },
            [&](size_t Done, size_t Total) {
                EXPECT_EQ(Total, 30002u);
                Told.push_back(Done);
            });
        EXPECT_TRUE(Sent.Stopped);
        EXPECT_EQ(Sent.Writes, StopAt);
        EXPECT_EQ(Sent.Records, StopAt >= 1 ? 1u : 0u);
        EXPECT_EQ(B.Chip.WramWordsWritten(), StopAt > 1 ? StopAt - 1 : 0u);
        EXPECT_EQ(B.LogText().find("application started"), std::string::npos) << "AIADDR never went out";
        EXPECT_EQ(Told.size(), StopAt / PluginProgressEvery);
    }
}

} // namespace
