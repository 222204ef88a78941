// korvane-cli spi: the "SPI" page's console and command sets.
#include "CliCommands.h"
#include "CliText.h"

#include "chips/FlashParts.h"
#include "port/ParallelPortFunctions.h"
#include "port/Session.h"
#include "port/StopSignals.h"
#include "spi/CommandSetFile.h"
#include "spi/DataItems.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>

namespace {

using TDevice = TSimulatedBench::TDevice;

// A command-set file larger than this is no command set.
constexpr uint64_t MostCommandSetBytes = 16u << 20;
// The most words one read item may ask for (the core counts them in 31 bits).
constexpr uint64_t MostReadWords = 0x7FFFFFFF;

// Filled by the option parser and then by a command's checks. SetPath, Names, Commands and Chosen
// serve the command-set file; Items and LsbFirst serve "send", Levels serves "lines".
struct TSpiOptions {
    std::vector<std::string> Items;
    // Index 0 holds --data1. An empty string means the option was not given, since the validator
    // lets no empty value through; CheckValuesGiven relies on this.
    std::array<std::string, 4> Data;
    bool LsbFirst = false;
    bool Read16 = false;
    std::string SetPath;
    std::vector<std::string> Names;
    TCommandList Commands;
    // Borrowed pointers to the objects Commands holds, so Commands must stay loaded and unchanged
    // for as long as these are used.
    std::vector<const TSPICommand*> Chosen;
    std::vector<std::string> Levels;
};

// True when Text from position From to its end is nothing but hex digits, between Least and Most
// of them. A From past the end counts as zero digits. For "R10" with From 1 the count is 2.
bool HexDigits(const std::string& Text, size_t From, size_t Least, size_t Most)
{
    const size_t Count = Text.size() > From ? Text.size() - From : 0;
    return Count >= Least && Count <= Most
        && std::all_of(Text.begin() + static_cast<std::ptrdiff_t>(From), Text.end(),
            [](char C) { return std::isxdigit(static_cast<unsigned char>(C)); });
}

std::string Upper(std::string Text)
{
    for (char& Character : Text)
        Character = static_cast<char>(std::toupper(static_cast<unsigned char>(Character)));
    return Text;
}

// Hex as the page's editor takes it, with or without 0x.
std::string WithoutHexPrefix(const std::string& Text)
{
    // A bare "0x" is left as it is, so the digit check refuses it rather than seeing an empty
    // string.
    return Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X') ? Text.substr(2) : Text;
}

// An item as the editor makes it, in its upper-case form: a constant byte,
// V1..V4, or R and a count of words to read.
std::string CheckedItem(const std::string& Word)
{
    // Upper-casing first lets the tests below look for 'V' and 'R' alone. Neither letter is a hex
    // digit, so no item fits two forms.
    const std::string Item = Upper(WithoutHexPrefix(Word));
    if (HexDigits(Item, 0, 1, 2) || (Item.size() == 2 && Item[0] == 'V' && Item[1] >= '1' && Item[1] <= '4'))
        return Item;
    if (!Item.empty() && Item[0] == 'R' && HexDigits(Item, 1, 1, 8)) {
        // At most 8 hex digits get here, so the conversion can't overflow. "R10" gives 16; "R0"
        // and "R80000000" parse, but fall outside the range and are refused with their own
        // messages.
        const uint64_t Count = std::stoull(Item.substr(1), nullptr, 16);
        if (Count >= 1 && Count <= MostReadWords)
            return Item;
        throw TUsageError("'" + Word + "' reads " + (Count ? "more words than one item may (7FFFFFFF)" : "no word"));
    }
    throw TUsageError("'" + Word + "' is no data item (a hex byte, V1 to V4, or R and a hex count of words)");
}

// Data items as the page runs them, the Data fields from --data1..--data4 and
// the read lines printed as "Input Data" lists them, as they come.
class TCliItemHost final : public TDataItemHost {
public:
    // Keeps references to both arguments, so the run and the options must outlive the host.
    TCliItemHost(TCliRun& Run, const TSpiOptions& Options)
        : Run(Run)
        , Options(Options)
    {
    }
    // Fields are numbered from 1 and the array from 0: V1 reads Data[0], V4 reads Data[3].
    std::string DataField(int Field) override { return Options.Data[static_cast<size_t>(Field - 1)]; }
    uint8_t ReadWordBits() override { return Options.Read16 ? 16 : 8; }
    void AddInputLine(const std::string& Line) override
    {
        // Drops the padding at the end of the line. For a line of spaces alone, or an empty one,
        // the search returns npos, and npos + 1 wraps to 0, which leaves an empty string.
        const std::string Words = Line.substr(0, Line.find_last_not_of(' ') + 1);
        // Each line goes out twice: as a printed line, and into the text field that Send opened
        // before the first list.
        Run.Line(Words);
        Run.AppendText(Words);
        ++Lines;
    }
    void SetGaugeRange(int, int) override { }
    void SetGaugeProgress(int) override { }
    // Lets a list that is already running see the stop signal; the loop in Send looks just between
    // lists.
    bool StopRequested() override { return StopSignalled(); }

    // Public because Send reports it when a signal cuts the run short.
    uint64_t Lines = 0;

private:
    TCliRun& Run;
    const TSpiOptions& Options;
};

// Opcodes that change a 25-series flash: write enable and status, page
// program, the erases (also their 4-byte forms), the SST's AAI program.
bool ChangesAFlash(const std::vector<std::string>& Items)
{
    static constexpr uint8_t Changing[]
        = {0x01, 0x02, 0x06, 0x12, 0x20, 0x21, 0x31, 0x52, 0x5C, 0x60, 0xAD, 0xC7, 0xD8, 0xDC};
    if (Items.empty() || !HexDigits(Items[0], 0, 1, 2))
        return false;
    const auto Opcode = static_cast<uint8_t>(std::stoul(Items[0], nullptr, 16));
    return std::find(std::begin(Changing), std::end(Changing), Opcode) != std::end(Changing);
}

// As the flash commands do, a 1.8 V part is said before a frame that would
// change it, when the run knows the part (the bench's, or --flash-chip's):
// nothing is sent to ask, so the wire stays the page's.
void SayLowVoltagePart(
    TCliRun& Run, const std::vector<const std::vector<std::string>*>& Lists, const std::vector<uint8_t>& Orders)
{
    const TFlashPart* Part = Run.KnownFlashPart;
    if (!Part || !Part->LowVoltage())
        return;
    for (size_t I = 0; I < Lists.size(); ++I)
        if (Orders[I] == 1 && ChangesAFlash(*Lists[I])) {
            Run.Note("the " + Part->FullName() + " is a 1.8 V part (" + Part->SupplyText()
                + "), which a 3.3 V adapter can damage: use a 1.8 V adapter");
            return;
        }
}

void Send(TCliRun& Run, const TSpiOptions& Options, const std::vector<const std::vector<std::string>*>& Lists,
    const std::vector<uint8_t>& Orders)
{
    SayLowVoltagePart(Run, Lists, Orders);
    TCliItemHost Host(Run, Options);
    Run.BeginTextField("read");
    for (size_t I = 0; I < Lists.size() && !StopSignalled(); ++I)
        SendDataList(Run.Session(), *Lists[I], Orders[I], Host);
    if (StopSignalled())
        throw TStoppedBySignal("stopped by a signal after " + std::to_string(Host.Lines) + " lines of words read");
}

// A V item sends the value of its --data field: one not given is refused
// before anything is sent, naming the item.
void CheckValuesGiven(const std::vector<std::string>& Items, const TSpiOptions& Options)
{
    // Both cases of V are tested because a command set's items come here as the file has them,
    // while those of "send" were upper-cased before. "V3" looks at Data[2].
    for (const std::string& Item : Items)
        if (Item.size() == 2 && (Item[0] == 'V' || Item[0] == 'v') && Item[1] >= '1' && Item[1] <= '4'
            && Options.Data[size_t(Item[1] - '1')].empty())
            throw TUsageError("the item '" + Item + "' sends the value of --data" + Item[1] + ", which was not given");
}

// Loads the file into Options.Commands for both "run" and "list". The size limit and its wording
// "16 MiB" are separate arguments, so change them together.
void ReadCommandSet(TSpiOptions& Options)
{
    const std::vector<uint8_t> Bytes = ReadInput(Options.SetPath, MostCommandSetBytes, "16 MiB");
    if (!ParseCommandSet(std::string(Bytes.begin(), Bytes.end()), Options.Commands))
        throw TUsageError(Options.SetPath + " is not a valid command-set file");
}

// Names are matched without regard to case, as Latin-1 text like the file's.
void ChooseCommands(TSpiOptions& Options)
{
    // Must come first: the search below goes through Commands, and Chosen points into it.
    ReadCommandSet(Options);
    // Every name is looked up and its values checked before RunChosen sends anything, so one bad
    // name refuses the whole run. A name given twice is chosen twice; if several commands in the
    // file share a name, the first is taken.
    for (const std::string& Name : Options.Names) {
        const std::string Wanted = Upper(Utf8ToLatin1(Name));
        const auto Found = std::find_if(Options.Commands.begin(), Options.Commands.end(),
            [&Wanted](const auto& Command) { return Upper(Command->Name) == Wanted; });
        if (Found == Options.Commands.end())
            throw TUsageError("no command named '" + Name + "' in " + Options.SetPath);
        CheckValuesGiven((*Found)->Items, Options);
        Options.Chosen.push_back(Found->get());
    }
}

void RunChosen(TCliRun& Run, const TSpiOptions& Options)
{
    // Gathers pointers to the item lists instead of copies; the commands stay owned by Options,
    // which outlives the call to Send.
    std::vector<const std::vector<std::string>*> Lists;
    std::vector<uint8_t> Orders;
    for (const TSPICommand* Command : Options.Chosen) {
        Lists.push_back(&Command->Items);
        Orders.push_back(Command->MSBFirst);
    }
    Send(Run, Options, Lists, Orders);
}

std::string Joined(const std::vector<std::string>& Items)
{
    // An empty Text marks the first item, which keeps a space from leading the result.
    std::string Text;
    for (const std::string& Item : Items)
        Text += (Text.empty() ? "" : " ") + PrintableLatin1(Item);
    return Text;
}

// Builds two forms in one pass: readable lines, printed as it goes, and a JSON array, handed over
// whole at the end.
void List(TCliRun& Run, TSpiOptions& Options)
{
    std::string Json = "[";
    for (const auto& Command : Options.Commands) {
        Run.Line(PrintableLatin1(Command->Name) + ": " + Joined(Command->Items)
            + (Command->MSBFirst == 1 ? "  (MSB first)" : "  (LSB first)"));
        const std::string& Description = Command->Description;
        // Splits the description at CRLF. For "ab\r\ncd" Break is 2 and From becomes 4, then Break
        // is the size, 6, and From 8 ends the loop. A CRLF at the very end adds no blank line, and
        // an empty description prints nothing.
        for (size_t From = 0; From < Description.size();) {
            const size_t Break = std::min(Description.find("\r\n", From), Description.size());
            Run.Line("    " + PrintableLatin1(Description.substr(From, Break - From)));
            From = Break + 2;
        }
        std::string Items;
        for (const std::string& Item : Command->Items)
            Items += (Items.empty() ? "" : ", ") + JsonLatin1(Item);
        // Json starts as "[", so a size above 1 means a command is already in it and a comma is
        // due.
        Json += std::string(Json.size() > 1 ? ", " : "") + "{\"name\": " + JsonLatin1(Command->Name) + ", \"items\": ["
            + Items + "], \"msb_first\": " + (Command->MSBFirst == 1 ? "true" : "false")
            + ", \"description\": " + JsonLatin1(Command->Description) + "}";
    }
    Run.JsonField("commands", Json + "]");
}

// As "Init Port": all lines low, then those asked for high, then read back.
void Lines(TCliRun& Run, const std::vector<std::string>& Levels)
{
    // The order must match that of the LEVELS argument, as levels are paired with pins by
    // position. The names also serve as field names in the output.
    static const std::pair<const char*, uint8_t> Names[]
        = {{"CLK", PinClock}, {"DATA", PinData}, {"CE", PinChipEnable}, {"RES", PinReset}, {"DC", PinDC}};
    TPortBackend& Port = Run.Session().Port();
    PortOut(Port, DataPort, 0);
    for (size_t I = 0; I < Levels.size(); ++I)
        if (Levels[I] == "1")
            SetPortBit(Port, DataPort, Names[I].second);
    // What is printed comes from the port and not from Levels, so it shows the state the port
    // reports. If CE and RES alone read high, the text is "CLK 0 DATA 0 CE 1 RES 1 DC 0".
    const uint8_t Read = PortIn(Port, DataPort);
    std::string Text;
    for (const auto& [Name, Pin] : Names) {
        const bool Level = (Read >> Pin) & 1;
        Text += std::string(Text.empty() ? "" : " ") + Name + " " + (Level ? "1" : "0");
        Run.Field(Name, uint64_t(Level ? 1 : 0));
    }
    Run.Line(Text);
}

void AddDataOptions(CLI::App& Command, TSpiOptions& Options)
{
    static const CLI::Validator HexByte(
        [](std::string& Text) {
            Text = WithoutHexPrefix(Text);
            return HexDigits(Text, 0, 1, 2)
                ? std::string()
                : "'" + Text + "' is no hex byte (1 or 2 hex digits, 0x before them or not)";
        },
        // No name: CLI11 would put it beside the type, as "HEX:HEX".
        "");
    for (size_t Field = 0; Field < Options.Data.size(); ++Field)
        Command
            .add_option("--data" + std::to_string(Field + 1), Options.Data[Field],
                "the value of V" + std::to_string(Field + 1) + ", a hex byte (as the page's Data field): 9F or 0x9F")
            ->transform(HexByte)
            ->type_name("HEX");
    Command.add_flag("--read16", Options.Read16, "read items read 16-bit words instead of bytes");
}

} // namespace

void AddSpiCommands(CLI::App& Root, TCliCommand& Chosen)
{
    auto* Group = AddGroup(Root, "spi", "The SPI console and command sets");
    // The parser's options refer to fields inside this object after the function has returned. The
    // copies of O captured by the commands' functions keep it alive.
    const auto O = std::make_shared<TSpiOptions>();

    auto* SendCommand = AddCommand(*Group, "send",
        "Sends data items in one chip-enable frame, as \"Send Data List\" does; prints what is read.\n"
        "An item is a hex byte (\"9F\" or \"0x9F\"), V1 to V4 (the value of --data1 to --data4, which\n"
        "must be given), or R and a hex count of words to read (\"R3\"; \"R10\" reads 16 words), in either\n"
        "case; words are 8 bits, or 16 with --read16.\n"
        "Bits go MSB first unless --lsb-first. The words read are printed as they come, four to a\n"
        "line as \"Input Data\" lists them.",
        Chosen,
        {"spi send", TDevice::SpiFlash, true,
            [O](TCliRun&) {
                // Items are rewritten in their checked form, so Send gets upper-case items without
                // a prefix.
                for (std::string& Item : O->Items)
                    Item = CheckedItem(Item);
                CheckValuesGiven(O->Items, *O);
            },
            [O](TCliRun& Run) { Send(Run, *O, {&O->Items}, {uint8_t(O->LsbFirst ? 0 : 1)}); }});
    SendCommand->add_option("ITEMS", O->Items, "the data items")->required();
    SendCommand->add_flag("--lsb-first", O->LsbFirst, "bits least significant first");
    AddDataOptions(*SendCommand, *O);

    // The second function depends on the first: ChooseCommands fills Chosen, and RunChosen sends
    // what it finds there.
    auto* RunCommand = AddCommand(*Group, "run",
        "Sends named commands of a command-set file, each as \"Send Command\" does.\n"
        "Names are matched without regard to case; the words read are printed as they come.",
        Chosen,
        {"spi run", TDevice::SpiFlash, true,
            [O](TCliRun& Run) {
                Run.InputFrom(O->SetPath, "FILE");
                ChooseCommands(*O);
            },
            [O](TCliRun& Run) { RunChosen(Run, *O); }});
    RunCommand->add_option("FILE", O->SetPath, "the command-set file (.cms)")->required();
    RunCommand->add_option("NAMES", O->Names, "the commands to send, in order")->required();
    AddDataOptions(*RunCommand, *O);

    auto* ListCommand
        = AddCommand(*Group, "list", "Lists a command-set file's commands with their items and descriptions.", Chosen,
            {"spi list", TDevice::None, false, [O](TCliRun&) { ReadCommandSet(*O); },
                [O](TCliRun& Run) { List(Run, *O); }});
    ListCommand->add_option("FILE", O->SetPath, "the command-set file (.cms)")->required();

    auto* LinesCommand = AddCommand(*Group, "lines",
        "Sets the five lines to the levels given (0 or 1) as \"Init Port\" does, and prints them back.", Chosen,
        {"spi lines", TDevice::SpiFlash, false, {}, [O](TCliRun& Run) { Lines(Run, O->Levels); }});
    // Lines uses a level's position as an index into its table of five pins, so the count of
    // exactly five keeps that index in range.
    LinesCommand->add_option("LEVELS", O->Levels, "CLK DATA CE RES DC, each 0 or 1")
        ->required()
        ->expected(5)
        ->check(CLI::IsMember({"0", "1"}));
}
