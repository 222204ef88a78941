// korvane-cli spi: the "SPI" page's console and command sets.
#include "CliRun.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "spi/CommandSetFile.h"
#include "spi/DataItems.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <iostream>

namespace {

using TDevice = TSimulatedBench::TDevice;

bool HexDigits(const std::string& Text, size_t From, size_t Most)
{
    return Text.size() > From && Text.size() - From <= Most && std::all_of(Text.begin() + From, Text.end(), [](char C) {
        return std::isxdigit(static_cast<unsigned char>(C));
    });
}

// The items the editor makes: a constant byte, V1..V4, or R and a word count.
void CheckItem(const std::string& Item)
{
    const bool Constant = HexDigits(Item, 0, 2);
    const bool Variable = Item.size() == 2 && (Item[0] == 'V' || Item[0] == 'v') && Item[1] >= '1' && Item[1] <= '4';
    const bool Read = (Item[0] == 'R' || Item[0] == 'r') && HexDigits(Item, 1, 4);
    if (!Constant && !Variable && !Read)
        throw TUsageError("'" + Item + "' is no data item (a hex byte, V1 to V4, or R and a hex count)");
}

// Data items as the page runs them, the Data fields from --data1..--data4 and
// the read lines printed as "Input Data" lists them.
class TCliItemHost final : public TDataItemHost {
public:
    explicit TCliItemHost(TCliRun& Run)
        : Run(Run)
    {
    }
    std::string DataField(int Field) override { return Run.Request.Text("--data" + std::to_string(Field)); }
    uint8_t ReadWordBits() override { return Run.Request.Has("--read16") ? 16 : 8; }
    void AddInputLine(const std::string& Line) override
    {
        Run.Line(Line);
        Lines.push_back(Line);
    }
    void SetGaugeRange(int, int) override { }
    void SetGaugeProgress(int) override { }

    std::vector<std::string> Lines;

private:
    TCliRun& Run;
};

void Send(TCliRun& Run, const std::vector<std::string>& Items, uint8_t Order)
{
    TCliItemHost Host(Run);
    SendDataList(Run.Session(), Items, Order, Host);
    std::string Read;
    for (const std::string& Line : Host.Lines)
        Read += Line;
    Run.Field("read", Read);
}

TCommandList ReadCommandSet(const std::string& Path)
{
    const std::vector<uint8_t> Bytes = ReadInputFile(Path);
    TCommandList Commands;
    if (!ParseCommandSet(std::string(Bytes.begin(), Bytes.end()), Commands))
        throw TUsageError(Path + " is not a valid command-set file");
    return Commands;
}

std::string Joined(const std::vector<std::string>& Items)
{
    std::string Text;
    for (const std::string& Item : Items)
        Text += (Text.empty() ? "" : " ") + Item;
    return Text;
}

void List(TCliRun& Run, const std::string& Path)
{
    for (const auto& Command : ReadCommandSet(Path)) {
        Run.Line(Command->Name + ": " + Joined(Command->Items)
            + (Command->MSBFirst == 1 ? "  (MSB first)" : "  (LSB first)"));
        std::string Description = Command->Description;
        for (size_t At = Description.find("\r\n"); At != std::string::npos; At = Description.find("\r\n", At))
            Description.replace(At, 2, "\n    ");
        if (!Description.empty())
            Run.Line("    " + Description);
    }
}

void RunCommands(TCliRun& Run, const std::string& Path, const std::vector<std::string>& Names)
{
    const TCommandList Commands = ReadCommandSet(Path);
    for (const std::string& Name : Names) {
        const auto Found = std::find_if(Commands.begin(), Commands.end(), [&Name](const auto& Command) {
            return Command->Name.size() == Name.size()
                && std::equal(Name.begin(), Name.end(), Command->Name.begin(), [](char A, char B) {
                       return std::tolower(static_cast<unsigned char>(A))
                           == std::tolower(static_cast<unsigned char>(B));
                   });
        });
        if (Found == Commands.end())
            throw TUsageError("no command named '" + Name + "' in " + Path);
        Send(Run, (*Found)->Items, (*Found)->MSBFirst);
    }
}

// As "Init Port": all lines low, then those asked for high, then read back.
void Lines(TCliRun& Run, const std::vector<std::string>& Levels)
{
    static const std::pair<const char*, uint8_t> Names[]
        = {{"CLK", PinClock}, {"DATA", PinData}, {"CE", PinChipEnable}, {"RES", PinReset}, {"DC", PinDC}};
    TPortBackend& Port = Run.Session().Port();
    PortOut(Port, DataPort, 0);
    for (size_t I = 0; I < Levels.size(); ++I) {
        if (Levels[I] != "0" && Levels[I] != "1")
            throw TUsageError("a line's level is 0 or 1, not '" + Levels[I] + "'");
        if (Levels[I] == "1")
            SetPortBit(Port, DataPort, Names[I].second);
    }
    const uint8_t Read = PortIn(Port, DataPort);
    std::string Text;
    for (const auto& [Name, Pin] : Names) {
        const bool Level = (Read >> Pin) & 1;
        Text += std::string(Text.empty() ? "" : " ") + Name + " " + (Level ? "1" : "0");
        Run.Field(Name, Level ? 1 : 0);
    }
    Run.Line(Text);
}

} // namespace

const std::vector<TCliCommand> SpiCommands = {
    {"spi", "send", "ITEMS... [--data1..--data4 HEX] [--lsb-first] [--read16]",
        "Sends data items in one chip-enable frame, as \"Send Data List\" does; prints what is read.\n"
        "An item is a hex byte (\"9F\"), V1 to V4 (the value of --data1 to --data4), or R and a\n"
        "hex count of words to read (\"R3\"); words are 8 bits, or 16 with --read16. Bits go\n"
        "MSB first unless --lsb-first. The read lines are printed as \"Input Data\" lists them.",
        1, SIZE_MAX, TDevice::SpiFlash,
        [](TCliRun& Run, const std::vector<std::string>& Items) {
            for (const std::string& Item : Items)
                CheckItem(Item);
            Send(Run, Items, Run.Request.Has("--lsb-first") ? 0 : 1);
        }},
    {"spi", "run", "FILE.cms NAME...",
        "Sends named commands of a command-set file, each as \"Send Command\" does.\n"
        "Names are matched without regard to case; the read lines are printed.",
        2, SIZE_MAX, TDevice::SpiFlash,
        [](TCliRun& Run, const std::vector<std::string>& Words) {
            RunCommands(Run, Words[0], std::vector<std::string>(Words.begin() + 1, Words.end()));
        }},
    {"spi", "list", "FILE.cms", "Lists a command-set file's commands with their items and descriptions.", 1, 1,
        TDevice::None, [](TCliRun& Run, const std::vector<std::string>& Words) { List(Run, Words[0]); }},
    {"spi", "lines", "CLK DATA CE RES DC",
        "Sets the five lines to the levels given (0 or 1) as \"Init Port\" does, and prints them back.", 5, 5,
        TDevice::SpiFlash, [](TCliRun& Run, const std::vector<std::string>& Levels) { Lines(Run, Levels); }},
};
