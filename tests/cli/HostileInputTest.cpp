// korvane-cli given what a hostile tester gives it: addresses outside the
// chip or past 32 bits, another command's options, odd spellings, special
// files, damaged and enormous inputs, names with control characters. Each is
// refused with its exit code and one line saying why, and the flash image,
// the outputs, the trace and the folder stay exactly as they were.
#include "CliScratch.h"

#include "support/CaseName.h"

#include <sys/stat.h>

namespace {

struct THostileCase {
    const char* Name;
    std::vector<std::string> Arguments;
    int ExitCode;
    const char* Says; // a piece of the one line on stderr
};

void PrintTo(const THostileCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

// Beside the flash image: an output and a trace from an earlier run, inputs
// of every kind, a folder and a FIFO.
class HostileInput : public TCliScratch, public ::testing::WithParamInterface<THostileCase> {
protected:
    void SetUp() override
    {
        TCliScratch::SetUp();
        WriteFile("image.bin", RandomBytes(1 << 20, 1));
        chmod(At("image.bin").c_str(), 0640);
        WriteFile("small.bin", RandomBytes(4096, 2));
        WriteFile("data.bin", RandomBytes(4096, 3));
        WriteFile("big.bin", RandomBytes(2 << 20, 4));
        WriteFile("empty.bin", "");
        WriteFile("out.bin", "an earlier run's output");
        WriteFile("trace.vcd", "an earlier run's trace");
        WriteFile("sound.wav", "an earlier run's sound");
        WriteFile("small.bin.recovery", "a recovery file an earlier cut write left");
        mkdir(At("dir").c_str(), 0755);
        mkfifo(At("fifo").c_str(), 0644);
    }
};

TEST_P(HostileInput, IsRefusedWithOneLineAndLosesNothing)
{
    const THostileCase& Case = GetParam();
    const auto Before = State();
    const auto Result = Run(Case.Arguments, std::chrono::seconds(20));
    ASSERT_FALSE(Result.TimedOut) << "it hung";
    EXPECT_EQ(Result.ExitCode, Case.ExitCode) << Result.Err;
    const auto Lines = TextLines(Result.Err);
    ASSERT_EQ(Lines.size(), 1u) << Result.Err;
    EXPECT_NE(Lines[0].find(Filled(Case.Says)), std::string::npos) << Lines[0];
    EXPECT_EQ(Lines[0].rfind("korvane-cli: ", 0), 0u) << Lines[0];
    EXPECT_EQ(Lines[0].find("Success"), std::string::npos) << "the cause is named: " << Lines[0];
    EXPECT_EQ(State(), Before) << "the image, the outputs, the trace or the folder changed";
}

#define FLASH "--flash-image", "{dir}/image.bin", "--trace", "{dir}/trace.vcd"

INSTANTIATE_TEST_SUITE_P(Cli, HostileInput,
    ::testing::Values(
        // Addresses outside the chip, and numbers as nobody documented them.
        THostileCase{"SectorPastTheEnd", {FLASH, "flash", "erase", "--sector", "0x100000"}, 2,
            "--sector 0x100000 is past the end of the chip (1048576 bytes"},
        THostileCase{"OffsetPast32Bits", {FLASH, "flash", "write", "{dir}/data.bin", "--offset", "0x100000000"}, 2,
            "--offset is a number from 0 to 0xFFFFFF"},
        THostileCase{"WriteRunsPastTheEnd", {FLASH, "flash", "write", "{dir}/data.bin", "--offset", "0xFF001"}, 2,
            "4096 bytes run past the end of the chip"},
        THostileCase{"InputLargerThanTheChip", {FLASH, "flash", "write", "{dir}/big.bin"}, 2,
            "2097152 bytes run past the end of the chip"},
        THostileCase{"ReadAtTheEnd", {FLASH, "flash", "read", "{dir}/out.bin", "--offset", "0x100000"}, 2,
            "--offset 0x100000 is past the end"},
        THostileCase{"ReadFarPastTheEndWithoutLength",
            {FLASH, "flash", "read", "{dir}/out.bin", "--offset", "0x200000"}, 2, "--offset 0x200000 is past the end"},
        THostileCase{"ReadRunsPastTheEnd",
            {FLASH, "flash", "read", "{dir}/out.bin", "--offset", "0xFFFFF", "--length", "2"}, 2,
            "and 2 bytes run past the end"},
        THostileCase{"VerifyPastTheEnd", {FLASH, "flash", "verify", "{dir}/data.bin", "--offset", "0x300000"}, 2,
            "--offset 0x300000 is past the end"},
        THostileCase{"ReadOfNothing", {FLASH, "flash", "read", "{dir}/out.bin", "--length", "0"}, 2,
            "--length is a number from 1"},
        THostileCase{"NegativeOffset", {FLASH, "flash", "read", "{dir}/out.bin", "--offset", "-1"}, 2, "--offset"},
        THostileCase{"HugeNumber", {FLASH, "flash", "read", "{dir}/out.bin", "--offset", "99999999999999999999999"}, 2,
            "not '99999999999999999999999'"},
        THostileCase{"HexWithoutDigits", {FLASH, "flash", "read", "{dir}/out.bin", "--offset", "0x"}, 2, "not '0x'"},
        THostileCase{"ZeroTimeout", {FLASH, "flash", "erase", "--timeout", "0"}, 2, "--timeout is a number from 1"},
        // Options of another command, or spelled otherwise.
        THostileCase{"EraseWithAnOffset", {FLASH, "flash", "erase", "--offset", "0x3000"}, 2,
            "flash erase takes no '--offset 0x3000'"},
        THostileCase{"WriteWithASector", {FLASH, "flash", "write", "{dir}/data.bin", "--sector", "0x80000"}, 2,
            "flash write takes no '--sector 0x80000'"},
        THostileCase{
            "OptionInCapitals", {FLASH, "flash", "read", "{dir}/out.bin", "--OFFSET", "4"}, 2, "takes no '--OFFSET"},
        THostileCase{"ReadItemsWithoutSend", {FLASH, "spi", "lines", "0", "0", "1", "1", "0", "--read16"}, 2,
            "spi lines takes no '--read16'"},
        THostileCase{
            "UnknownCommand", {FLASH, "flash", "program", "{dir}/data.bin"}, 2, "flash has no command 'program'"},
        THostileCase{"UnknownGroup", {"frobnicate"}, 2, "has no command 'frobnicate'"},
        THostileCase{"GroupAlone", {"lcd"}, 2, "lcd needs a command"},
        THostileCase{"NothingAtAll", {}, 2, "a command group is needed"},
        THostileCase{"HelpForNoCommand", {"lcd", "frobnicate", "--help"}, 2, "lcd has no command 'frobnicate'"},
        // Data items and line levels: refused before a line moves.
        THostileCase{"DataFieldNotHex", {FLASH, "spi", "send", "9F", "V1", "--data1", "ZZ"}, 2, "'ZZ' is no hex byte"},
        THostileCase{"DataFieldTooWide", {FLASH, "spi", "send", "V1", "--data1", "123"}, 2, "'123' is no hex byte"},
        THostileCase{"ItemNotHex", {FLASH, "spi", "send", "9G"}, 2, "'9G' is no data item"},
        THostileCase{"ReadOfNoWords", {FLASH, "spi", "send", "9F", "R0"}, 2, "'R0' reads no word"},
        THostileCase{"ReadOfTooManyWords", {FLASH, "spi", "send", "9F", "R80000000"}, 2, "'R80000000' reads more"},
        THostileCase{"LineLevelTwo", {FLASH, "spi", "lines", "0", "0", "1", "1", "2"}, 2, "LEVELS is 0 or 1, not '2'"},
        THostileCase{"TooFewLevels", {FLASH, "spi", "lines", "0", "0", "1"}, 2, "LEVELS"},
        // Ports.
        THostileCase{"PortPastTheIoSpace", {"--port", "0xFFFF", "flash", "id"}, 3, "registers past the last I/O port"},
        THostileCase{"UnknownPort", {"--port", "lpt9", "flash", "id"}, 2, "unknown port 'lpt9'"},
        THostileCase{"MissingParallelPort", {"--port", "parport99", "flash", "id"}, 3, "could not be opened"},
        THostileCase{"BenchOptionOnARealPort", {"--port", "parport0", "--trace", "{dir}/trace.vcd", "flash", "id"}, 2,
            "--trace works on the simulated bench"},
        THostileCase{"NegativeAccessTime", {"--access-time", "-5", "flash", "id"}, 2, "--access-time"},
        THostileCase{"CrystalNoBoardHas", {"--bench-crystal", "16", "decoder", "init"}, 2,
            "--bench-crystal is 12.288 or 24.576, not '16'"},
        // The boot straps: both pins, 0 or 1, each once, and on the newer decoders of the bench alone.
        THostileCase{"StrapsInCapitals", {"--bench-straps", "GPIO0=1", "decoder", "--chip", "vs1053", "init"}, 2,
            "--bench-straps sets gpio0 and gpio1 to 0 or 1 (as gpio0=0,gpio1=1), not 'GPIO0=1'"},
        THostileCase{
            "StrapOfNoPin", {"--bench-straps", "gpio2=1", "decoder", "--chip", "vs1053", "init"}, 2, "not 'gpio2=1'"},
        THostileCase{
            "StrapAtTwo", {"--bench-straps", "gpio0=2", "decoder", "--chip", "vs1053", "init"}, 2, "not 'gpio0=2'"},
        THostileCase{"StrapWithALeadingZero", {"--bench-straps", "gpio1=01", "decoder", "--chip", "vs1053", "init"}, 2,
            "not 'gpio1=01'"},
        THostileCase{"StrapSpelledOut", {"--bench-straps", "gpio1=high", "decoder", "--chip", "vs1053", "init"}, 2,
            "not 'gpio1=high'"},
        THostileCase{"StrapTwice", {"--bench-straps", "gpio0=1,gpio0=0", "decoder", "--chip", "vs1053", "init"}, 2,
            "--bench-straps names each pin once, not 'gpio0=1,gpio0=0'"},
        THostileCase{"StrapsEmpty", {"--bench-straps", "", "decoder", "--chip", "vs1053", "init"}, 2, "not ''"},
        THostileCase{"StrapsEndInAComma", {"--bench-straps", "gpio0=1,", "decoder", "--chip", "vs1053", "init"}, 2,
            "not 'gpio0=1,'"},
        THostileCase{"StrapWithAnEscape", {"--bench-straps", "gpio0=\033[31m", "decoder", "--chip", "vs1053", "init"},
            2, "not 'gpio0=\\x1B[31m'"},
        THostileCase{"StrapsOnARealPort",
            {"--port", "parport0", "--bench-straps", "gpio0=1", "decoder", "--chip", "vs1053", "init"}, 2,
            "--bench-straps works on the simulated bench"},
        THostileCase{"StrapsForTheVs1001", {"--bench-straps", "gpio0=0,gpio1=1", "decoder", "init"}, 2,
            "--bench-straps is the VS1003 and VS1053b boards': use it with decoder --chip vs1003 or vs1053"},
        THostileCase{"StrapsForTheLcd", {"--bench-straps", "gpio1=1", "lcd", "init"}, 2,
            "--bench-straps is the VS1003 and VS1053b boards'"},
        THostileCase{"StrapsForAReplay",
            {"--bench-straps", "gpio1=1", "replay", "{dir}/trace.vcd", "--device", "vs1053"}, 2,
            "--bench-straps sets a live bench's boot straps: a replay starts from its capture"},
        // Options a command cannot use are no silent no-ops.
        THostileCase{"SoundFileForTheFlash", {FLASH, "--sound-file", "{dir}/sound.wav", "flash", "id"}, 2,
            "--sound-file records the decoder"},
        THostileCase{"ImageForTheLcd", {"--flash-image", "{dir}/image.bin", "lcd", "init"}, 2,
            "--flash-image holds the bench's flash"},
        THostileCase{"TraceWithoutAPort", {"--trace", "{dir}/trace.vcd", "spi", "list", "{fixtures}/one-command.cms"},
            2, "--trace does not apply: spi list uses no port"},
        // Outputs that cannot be written, checked before the port opens.
        THostileCase{
            "OutputIsAFolder", {FLASH, "flash", "read", "{dir}/dir"}, 2, "cannot write {dir}/dir: it is a folder"},
        THostileCase{"OutputInAMissingFolder", {FLASH, "flash", "read", "{dir}/missing/out.bin"}, 2,
            "No such file or directory"},
        THostileCase{"TraceInAMissingFolder",
            {"--flash-image", "{dir}/image.bin", "--trace", "{dir}/missing/t.vcd", "flash", "erase"}, 2,
            "cannot write {dir}/missing/t.vcd"},
        THostileCase{"TraceIsAFolder", {"--trace", "{dir}/dir", "flash", "id"}, 2, "it is a folder"},
        THostileCase{"ExportIntoAFolder", {"lcd", "export-image", "{fixtures}/converter-pattern.bmp", "{dir}/dir"}, 2,
            "it is a folder"},
        // A sprite's export: its picture and its output as any export's, its options spelt as they are.
        THostileCase{"SpriteIntoAFolder",
            {"display", "--controller", "ssd1306", "export-image", "{fixtures}/converter-pattern.bmp", "{dir}/dir",
                "--sprite"},
            2, "it is a folder"},
        THostileCase{"SpriteOfAnEmptyFile",
            {"display", "--controller", "ssd1306", "export-image", "{dir}/empty.bin", "{dir}/new.c", "--sprite"}, 2,
            "cannot load the picture"},
        THostileCase{"SpriteOfAnEndlessFile",
            {"display", "--controller", "ssd1306", "export-image", "/dev/zero", "{dir}/new.c", "--sprite"}, 2,
            "/dev/zero holds more than"},
        THostileCase{"SpriteSpeltInCapitals",
            {"display", "--controller", "ssd1306", "export-image", "{fixtures}/converter-pattern.bmp", "{dir}/new.c",
                "--Sprite"},
            2, "takes no '--Sprite'"},
        THostileCase{"InvertOnAnotherCommand",
            {"display", "--controller", "ssd1306", "image", "{fixtures}/converter-pattern.bmp", "--invert"}, 2,
            "display image takes no '--invert'"},
        THostileCase{"PixelsInCapitalsForAnExport",
            {"display", "--controller", "st7735", "--pixels", "RGB666", "export-image",
                "{fixtures}/converter-pattern.bmp", "{dir}/new.c"},
            2, "not 'RGB666'"},
        THostileCase{"LayoutAgainstThePixels",
            {"display", "--controller", "st7735", "--pixels", "rgb666", "export-image",
                "{fixtures}/converter-pattern.bmp", "{dir}/new.c", "--layout", "rgb565-be"},
            2, "--layout rgb565-be holds RGB565 pixels, not the --pixels rgb666 asked"},
        // Inputs: missing, folders, empty, endless, damaged.
        THostileCase{
            "InputIsAFolder", {FLASH, "flash", "write", "{dir}/dir"}, 2, "cannot read {dir}/dir: it is a folder"},
        THostileCase{"EndlessInput", {FLASH, "flash", "write", "/dev/zero"}, 2, "/dev/zero holds more than"},
        THostileCase{"EmptyInput", {FLASH, "flash", "write", "{dir}/empty.bin"}, 2, "is empty"},
        THostileCase{"MissingInput", {FLASH, "flash", "verify", "{dir}/missing.bin"}, 2, "No such file or directory"},
        THostileCase{
            "NameWithANewline", {FLASH, "flash", "write", "{dir}/a\nb\033[31m.bin"}, 2, "a\\x0Ab\\x1B[31m.bin"},
        THostileCase{"NotAnMp3", {"--trace", "{dir}/trace.vcd", "decoder", "play", "{fixtures}/converter-pattern.bmp"},
            2, "holds no MPEG audio"},
        THostileCase{"PlayAFolder", {"decoder", "play", "{dir}/dir"}, 2, "it is a folder"},
        THostileCase{"PlayNothing", {"decoder", "play", "{dir}/missing.mp3"}, 2, "No such file"},
        THostileCase{"MissingCommandSet", {FLASH, "spi", "run", "{dir}/missing.cms", "Reset"}, 2, "No such file"},
        THostileCase{"UnknownCommandName", {FLASH, "spi", "run", "{fixtures}/one-command.cms", "nosuch"}, 2,
            "no command named 'nosuch'"},
        THostileCase{"DamagedCommandSet", {"spi", "list", "{fixtures}/converter-pattern.bmp"}, 2,
            "is not a valid command-set file"},
        THostileCase{"PictureThatIsNone", {"lcd", "image", "{fixtures}/one-command.cms"}, 2, "cannot load the picture"},
        THostileCase{"VolumePastSilence", {"decoder", "volume", "10", "256"}, 2, "RIGHT is a number from 0 to 255"},
        // The newer decoders: what only they (or only the VS1001) do, plugins and recordings.
        THostileCase{"PluginForTheVs1001", {"decoder", "load-plugin", "{dir}/data.bin"}, 2,
            "load-plugin works on the VS1003 and VS1053b: use it with --chip vs1003 or vs1053"},
        THostileCase{"RecordOnTheVs1003", {"decoder", "--chip", "vs1003", "record", "{dir}/rec.wav"}, 2,
            "record works on the VS1053b"},
        THostileCase{"ChipNobodyMakes", {"decoder", "--chip", "vs1054", "init"}, 2,
            "--chip is vs1001, vs1003 or vs1053, not 'vs1054'"},
        THostileCase{"ChipInCapitals", {"decoder", "--chip", "VS1053", "init"}, 2, "not 'VS1053'"},
        THostileCase{"CrystalForTheVs1053", {"decoder", "--chip", "vs1053", "init", "--crystal", "12.288"}, 2,
            "--crystal is the VS1001's"},
        THostileCase{"BenchCrystalForTheVs1053", {"--bench-crystal", "12.288", "decoder", "--chip", "vs1053", "init"},
            2, "--bench-crystal is the VS1001 board's"},
        THostileCase{"BenchStateForTheVs1003",
            {"--bench-state", "{dir}/data.bin", "decoder", "--chip", "vs1003", "init"}, 2,
            "it is no bench state of korvane-cli"},
        THostileCase{"PluginOfAnOddLength",
            {"--trace", "{dir}/trace.vcd", "decoder", "--chip", "vs1053", "load-plugin", "{fixtures}/one-command.cms"},
            2, "is no plugin: an odd length of 61 bytes"},
        THostileCase{"PluginThatIsAPicture",
            {"decoder", "--chip", "vs1053", "load-plugin", "{fixtures}/converter-pattern.bmp"}, 2,
            "is no plugin: record 1 (word 1) writes register 0x424D, which is no SCI register; nothing was sent"},
        THostileCase{
            "PluginIsAFolder", {"decoder", "--chip", "vs1053", "load-plugin", "{dir}/dir"}, 2, "it is a folder"},
        THostileCase{"PluginWithoutEnd", {"decoder", "--chip", "vs1053", "load-plugin", "/dev/zero"}, 2,
            "/dev/zero holds more than 1 MiB"},
        THostileCase{"PluginThatExpandsPastTheWram",
            {"--trace", "{dir}/trace.vcd", "decoder", "--chip", "vs1053", "load-plugin", "{fixtures}/plugins/bomb.bin"},
            2, "it expands to 32767000 register writes, more than the 81920 that fill the chip's whole WRAMADDR space"},
        THostileCase{"PluginCutInARecord",
            {"--trace", "{dir}/trace.vcd", "decoder", "--chip", "vs1053", "load-plugin",
                "{fixtures}/plugins/truncated.bin"},
            2, "record 2 (word 4) needs 4 words after its count; the file ends after 1; nothing was sent"},
        THostileCase{"PluginOfLatin1Text",
            {"decoder", "--chip", "vs1053", "load-plugin", "{fixtures}/plugins/latin1.plg"}, 2,
            "line 1, word 4: \"caf\\xE9\" is no number; nothing was sent"},
        THostileCase{"PluginOfGarbage",
            {"decoder", "--chip", "vs1053", "load-plugin", "{fixtures}/plugins/garbage.bin"}, 2,
            "record 1 (word 1) writes register 0x5A00, which is no SCI register"},
        THostileCase{"PluginThatIsEmpty", {"decoder", "--chip", "vs1053", "load-plugin", "{dir}/empty.bin"}, 2,
            "is no plugin: the file is empty"},
        THostileCase{"PluginFromTheNullDevice", {"decoder", "--chip", "vs1053", "load-plugin", "/dev/null"}, 2,
            "/dev/null is no plugin: the file is empty"},
        THostileCase{"RecordRateTooLow", {"decoder", "--chip", "vs1053", "record", "{dir}/rec.wav", "--rate", "7999"},
            2, "--rate is a number from 8000 to 48000"},
        THostileCase{"RecordForNoTime", {"decoder", "--chip", "vs1053", "record", "{dir}/rec.wav", "--seconds", "0"}, 2,
            "--seconds: is 0.1 to 3600 seconds, not '0'"},
        THostileCase{"RecordForever", {"decoder", "--chip", "vs1053", "record", "{dir}/rec.wav", "--seconds", "1e400"},
            2, "not '1e400'"},
        THostileCase{"RecordIntoAFolder", {"decoder", "--chip", "vs1053", "record", "{dir}/dir"}, 2, "it is a folder"},
        THostileCase{"NoStreamForTheVs1053",
            {"--trace", "{dir}/trace.vcd", "decoder", "--chip", "vs1053", "play", "{fixtures}/one-command.cms"}, 2,
            "holds no stream the VS1053b takes"},
        // Flash images that cannot serve.
        THostileCase{"ImageOfAnotherSize", {"--flash-image", "{dir}/small.bin", "flash", "id"}, 2,
            "it holds 4096 bytes, not the chip's 1048576"},
        THostileCase{"ImageIsAFolder", {"--flash-image", "{dir}/dir", "flash", "id"}, 2, "cannot use the flash image"},
        THostileCase{"ImageIsAFifo", {"--flash-image", "{dir}/fifo", "flash", "erase"}, 2,
            "a flash image must be a regular file"},
        THostileCase{
            "ImageIsADevice", {"--flash-image", "/dev/null", "flash", "id"}, 2, "a flash image must be a regular file"},
        THostileCase{"ImageOfAnotherPartsSize",
            {"--flash-chip", "W25Q16JV", "--flash-image", "{dir}/image.bin", "flash", "id"}, 2,
            "it holds 1048576 bytes, not the chip's 2097152"},
        // The flash part, its protection, the plan and the recovery file.
        THostileCase{"PartNobodyMakes", {FLASH, "--flash-chip", "W25Q99", "flash", "id"}, 2,
            "--flash-chip names no part the programmer knows: 'W25Q99'"},
        THostileCase{"PartNamedByNothing", {FLASH, "--flash-chip", "", "flash", "id"}, 2, "--flash-chip names no part"},
        THostileCase{
            "PartWithControlCharacters", {FLASH, "--flash-chip", "W25[2JQ80", "flash", "id"}, 2, "'W25\\x1B[2JQ80'"},
        THostileCase{"PartIdTooShort", {FLASH, "--flash-chip", "EF40", "flash", "id"}, 2, "'EF40'"},
        THostileCase{"PartIdWithHexPrefix", {FLASH, "--flash-chip", "0xEF4014", "flash", "id"}, 2, "'0xEF4014'"},
        THostileCase{"PartForTheLcd", {"--flash-chip", "W25Q80DV", "lcd", "init"}, 2, "--flash-chip is the flash's"},
        THostileCase{"ProtectedOnARealPort", {"--port", "parport0", "--flash-protected", "flash", "id"}, 2,
            "--flash-protected works on the simulated bench"},
        THostileCase{"RangePastTheEnd", {FLASH, "flash", "protect", "--range", "0xFFFFF,2"}, 2, "cannot protect"},
        THostileCase{"RangePast32Bits", {FLASH, "flash", "protect", "--range", "0x100000001,1"}, 2,
            "--range's START is a number from 0"},
        THostileCase{"RangeNegative", {FLASH, "flash", "protect", "--range", "-1,1"}, 2, "not '-1'"},
        THostileCase{"RangeWithoutLength", {FLASH, "flash", "protect", "--range", "0x1000,"}, 2,
            "--range's LENGTH is a number from 1"},
        THostileCase{"RangeEmpty", {FLASH, "flash", "protect", "--range", ""}, 2, "flash protect takes one of"},
        THostileCase{
            "RangeAndAll", {FLASH, "flash", "protect", "--all", "--range", "0,4096"}, 2, "flash protect takes one of"},
        THostileCase{"DryRunForARead", {FLASH, "flash", "read", "{dir}/out.bin", "--dry-run"}, 2,
            "flash read takes no '--dry-run'"},
        THostileCase{
            "DryRunInCapitals", {FLASH, "flash", "write", "{dir}/data.bin", "--DRY-RUN"}, 2, "takes no '--DRY-RUN'"},
        THostileCase{"BackupIsAFolder", {FLASH, "flash", "write", "{dir}/data.bin", "--backup", "{dir}/dir"}, 2,
            "cannot write {dir}/dir: it is a folder"},
        THostileCase{"BackupInAMissingFolder",
            {FLASH, "flash", "write", "{dir}/data.bin", "--backup", "{dir}/missing/r.bin"}, 2,
            "No such file or directory"},
        THostileCase{"RecoveryOfAnEarlierCut", {FLASH, "flash", "write", "{dir}/small.bin"}, 2,
            "small.bin.recovery exists: a former write was cut short"},
        THostileCase{"RestoreOfNoRecovery", {FLASH, "flash", "restore", "{dir}/data.bin"}, 2,
            "cannot be restored: it is no recovery file"},
        THostileCase{"RestoreOfAFolder", {FLASH, "flash", "restore", "{dir}/dir"}, 2, "it is a folder"},
        // One command a call; an item's value given; the program's own words.
        THostileCase{"TwoLcdCommands", {"lcd", "init", "image", "{fixtures}/converter-pattern.bmp"}, 2,
            "one command a call: 'lcd init' and 'lcd image' were both given"},
        THostileCase{"TwoFlashCommands", {FLASH, "flash", "id", "read", "{dir}/out.bin"}, 2,
            "'flash id' and 'flash read' were both given"},
        THostileCase{"TwoDecoderCommands", {"decoder", "init", "play", "{fixtures}/tone-44100-stereo-128k.mp3"}, 2,
            "'decoder init' and 'decoder play' were both given"},
        THostileCase{"ItemWithoutItsValue", {FLASH, "spi", "send", "9F", "V1"}, 2,
            "the item 'V1' sends the value of --data1, which was not given"},
        THostileCase{"AccessTimePastASecond", {"--access-time", "2000000000", "lcd", "init"}, 2,
            "--access-time is a number from 0 to 1000000000 "},
        THostileCase{"PortReadsOfNoKind", {"--port-reads", "x", "lcd", "init"}, 2,
            "--port-reads is cached or read-back, not 'x'"},
        THostileCase{"OptionGivenTwice", {FLASH, "--flash-chip", "W25Q80DV", "--flash-chip", "W25Q16JV", "flash", "id"},
            2, "--flash-chip takes one value, and was given 2"},
        THostileCase{"PositionalMissing", {"decoder", "volume"}, 2, "LEFT is needed"},
        // The bench kept between runs, and the glass.
        THostileCase{"StateIsAFolder", {"--bench-state", "{dir}/dir", "lcd", "init"}, 2,
            "cannot use the bench state {dir}/dir: it is a folder"},
        THostileCase{
            "StateIsAFifo", {"--bench-state", "{dir}/fifo", "lcd", "init"}, 2, "a bench state must be a regular file"},
        THostileCase{
            "StateIsADevice", {"--bench-state", "/dev/zero", "lcd", "init"}, 2, "a bench state must be a regular file"},
        THostileCase{"StateOfSomethingElse", {"--bench-state", "{dir}/data.bin", "lcd", "init"}, 2,
            "it is no bench state of korvane-cli"},
        THostileCase{"StateTooLarge", {"--bench-state", "{dir}/big.bin", "lcd", "init"}, 2, "{dir}/big.bin"},
        THostileCase{"StateForAReplay",
            {"--bench-state", "{dir}/data.bin", "replay", "{dir}/trace.vcd", "--device", "lcd"}, 2,
            "--bench-state keeps the live bench"},
        THostileCase{
            "GlassForTheFlash", {FLASH, "--lcd-image", "{dir}/out.bin", "flash", "id"}, 2, "--lcd-image draws the LCD"},
        THostileCase{"GlassIntoAFolder", {"--lcd-image", "{dir}/dir", "lcd", "init"}, 2,
            "cannot write {dir}/dir: it is a folder"},
        THostileCase{"TwoOutputsOnStandardOutput",
            {"--flash-image", "{dir}/image.bin", "--trace", "-", "flash", "read", "-"}, 2,
            "both go to standard output"}),
    [](const ::testing::TestParamInfo<THostileCase>& Info) { return CaseName(Info.param.Name); });

} // namespace
