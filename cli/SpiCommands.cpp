// korvane-cli spi: the "SPI" page's console and command sets.
#include "CliRun.h"

#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "spi/CommandSetFile.h"
#include "spi/DataItems.h"

#include <algorithm>
#include <cctype>
#include <iostream>

namespace {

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
    SendDataList(Run.Session, Items, Order, Host);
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
    TPortBackend& Port = Run.Session.Port();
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

void RunSpiCommand(TCliRun& Run)
{
    const std::vector<std::string>& Words = Run.Request.Words;
    const std::string Action = Words.size() > 1 ? Words[1] : std::string();
    if (Action == "send" && Words.size() > 2) {
        const std::vector<std::string> Items(Words.begin() + 2, Words.end());
        for (const std::string& Item : Items)
            CheckItem(Item);
        Send(Run, Items, Run.Request.Has("--lsb-first") ? 0 : 1);
    } else if (Action == "run" && Words.size() > 3) {
        RunCommands(Run, Words[2], std::vector<std::string>(Words.begin() + 3, Words.end()));
    } else if (Action == "list" && Words.size() == 3) {
        List(Run, Words[2]);
    } else if (Action == "lines" && Words.size() == 7) {
        Lines(Run, std::vector<std::string>(Words.begin() + 2, Words.end()));
    } else {
        throw TUsageError("usage: korvane-cli spi send ITEMS... | spi run FILE.cms NAME... | spi list FILE.cms | "
                          "spi lines CLK DATA CE RES DC");
    }
}
