#include "Cli.h"

#include "CliCommands.h"
#include "CliRig.h"
#include "CliText.h"

#include "files/FileError.h"
#include "files/InputStream.h"
#include "lcd/PanelPicture.h"
#include "port/PortBackend.h"
#include "port/StopSignals.h"

#include <CLI/App.hpp>
#include <CLI/Config.hpp>
#include <CLI/Formatter.hpp>

#include <algorithm>
#include <iostream>
#include <regex>
#include <unistd.h>

namespace {

const char* const Footer = R"(
"korvane-cli GROUP --help" or "korvane-cli GROUP COMMAND --help" explains a group
or one command; the options above go before or after the command.
Numbers are decimal, or hexadecimal after 0x; a leading zero is decimal.
Exit codes: 0 done, 1 the device disagreed (a verify or a timeout), 2 usage, an
unreadable input or an unwritable output, 3 the port could not be opened or
refused an access, 130 stopped by Ctrl+C, SIGTERM or SIGHUP (the decoder is
still reset as "Stop" does; a flash image is not saved).)";

// The root of the command line: the options every command takes and the
// four groups; every command stops unknown options at once.
void BuildCommandLine(CLI::App& App, TRigOptions& Options, TCliCommand& Chosen)
{
    App.description("Drives SPI-style devices by bit-banging the parallel port, without a window.");
    App.footer(Footer);
    App.set_version_flag("--version", std::string("korvane-cli ") + KORVANE_VERSION);
    App.set_help_flag("--help", "this text; after a command, that command's help");
    App.fallthrough();
    Options.AddTo(App);
    AddSpiCommands(App, Chosen);
    AddLcdCommands(App, Chosen);
    AddDisplayCommands(App, Chosen);
    AddDecoderCommands(App, Chosen);
    AddFlashCommands(App, Chosen, Options);
    AddPortsCommand(App, Chosen);
    AddReplayCommand(App, Chosen, Options);
}

std::string CommandNames(const CLI::App& App)
{
    std::string Names;
    for (const CLI::App* Command : App.get_subcommands([](const CLI::App*) { return true; }))
        Names += (Names.empty() ? "" : ", ") + Command->get_name();
    return Names;
}

// The group named without one of its commands, or no command at all.
[[noreturn]] void NoCommand(CLI::App& App)
{
    for (const CLI::App* Group : App.get_subcommands())
        throw TUsageError(Group->get_name() + " needs a command: " + CommandNames(*Group) + " (see korvane-cli "
            + Group->get_name() + " --help)");
    throw TUsageError("a command group is needed: " + CommandNames(App) + " (see --help)");
}

// korvane-cli runs one command a call: a second one named is refused, not
// dropped.
void RefuseSeveral(const CLI::App& App)
{
    std::vector<std::string> Named;
    for (const CLI::App* Group : App.get_subcommands()) {
        const auto Commands = Group->get_subcommands();
        if (Commands.empty())
            Named.push_back(Group->get_name());
        for (const CLI::App* Command : Commands)
            Named.push_back(Group->get_name() + " " + Command->get_name());
    }
    if (Named.size() > 1)
        throw TUsageError("one command a call: '" + Named[0] + "' and '" + Named[1]
            + "' were both given; run them one after another (--bench-state FILE keeps the bench between runs)");
}

// The command the line named as far as it got: "flash erase", or "korvane-cli".
std::string CommandPath(const CLI::App& App)
{
    std::string Path;
    for (const CLI::App* At = &App; !At->get_subcommands().empty();) {
        At = At->get_subcommands().front();
        Path += (Path.empty() ? "" : " ") + At->get_name();
    }
    return Path.empty() ? "korvane-cli" : Path;
}

std::string HelpHint(const CLI::App& App)
{
    const std::string Path = CommandPath(App);
    return Path == "korvane-cli" ? " (see --help)" : " (see korvane-cli " + Path + " --help)";
}

// Words the command line does not take, as one line: "flash erase takes no
// '--offset 0x3000'", "flash has no command 'program' (id, read, ...)".
std::string UsageText(const CLI::App& App)
{
    const CLI::App* Named = &App;
    while (!Named->get_subcommands().empty())
        Named = Named->get_subcommands().front();
    const std::vector<std::string> Extra = App.remaining(true);
    if (!Named->get_subcommands([](const CLI::App*) { return true; }).empty() && !Extra.empty()
        && Extra.front().rfind('-', 0) != 0)
        return CommandPath(App) + " has no command '" + Extra.front() + "' (" + CommandNames(*Named) + ")";
    std::string Words;
    for (const std::string& Word : Extra)
        Words += (Words.empty() ? "" : " ") + Word;
    return CommandPath(App) + " takes no '" + Words + "'" + HelpHint(App);
}

// "a,b,c" as "a, b or c".
std::string Choices(const std::string& List)
{
    std::vector<std::string> Items;
    for (size_t From = 0;;) {
        const size_t Comma = List.find(',', From);
        Items.push_back(List.substr(From, Comma - From));
        if (Comma == std::string::npos)
            break;
        From = Comma + 1;
    }
    std::string Text;
    for (size_t I = 0; I < Items.size(); ++I)
        Text += (I == 0 ? "" : I + 1 == Items.size() ? " or " : ", ") + Items[I];
    return Text;
}

// CLI11's own words for what it refuses, said as the rest of korvane-cli
// says things.
std::string OwnWords(const std::string& Said)
{
    std::smatch Parts;
    if (std::regex_match(Said, Parts, std::regex(R"(^(.+): At Most 1 required but received (\d+)$)")))
        return Parts[1].str() + " takes one value, and was given " + Parts[2].str();
    if (std::regex_match(Said, Parts, std::regex(R"(^(.+): At least (\d+) required but received (\d+)$)")))
        return Parts[1].str() + " takes " + Parts[2].str() + " values, not " + Parts[3].str();
    if (std::regex_match(Said, Parts, std::regex(R"(^(.+): (\d+) required (\S+) missing$)")))
        return Parts[1].str() + " needs a value (" + Parts[3].str() + ")";
    if (std::regex_match(Said, Parts, std::regex(R"(^(.+): (.*) not in \{(.*)\}$)")))
        return Parts[1].str() + " is " + Choices(Parts[3].str()) + ", not '" + Parts[2].str() + "'";
    if (std::regex_match(Said, Parts, std::regex(R"(^(.+) is required$)")))
        return Parts[1].str() + " is needed";
    return Said;
}

int ExitCodeOf(const std::exception& Error)
{
    if (dynamic_cast<const TUsageError*>(&Error) || dynamic_cast<const TFileError*>(&Error)
        || dynamic_cast<const CLI::Error*>(&Error) || dynamic_cast<const std::bad_alloc*>(&Error))
        return ExitUsage;
    if (dynamic_cast<const TPortRefused*>(&Error) || dynamic_cast<const TPortError*>(&Error))
        return ExitPortRefused;
    if (dynamic_cast<const TStoppedBySignal*>(&Error) || dynamic_cast<const TFileWaitStopped*>(&Error))
        return ExitStoppedBySignal;
    return ExitDeviceDisagreed;
}

std::string ErrorText(const std::exception& Error)
{
    if (const auto* Stop = dynamic_cast<const TFileWaitStopped*>(&Error))
        return "stopped by a signal while " + Stop->Waiting();
    if (dynamic_cast<const TPortError*>(&Error))
        return std::string("the port refused an access: ") + Error.what();
    if (dynamic_cast<const std::bad_alloc*>(&Error))
        return "the input is too large: the memory ran out";
    return Error.what();
}

int Run(const TGivenPlace& Given, const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    TRigOptions Options;
    TCliCommand Chosen;
    CLI::App App("korvane-cli", "korvane-cli");
    BuildCommandLine(App, Options, Chosen);
    try {
        std::vector<std::string> Reversed(Arguments.rbegin(), Arguments.rend());
        App.parse(Reversed);
        RefuseSeveral(App);
        if (!Chosen.Run)
            NoCommand(App);
        CheckOptionsApply(Options, Chosen);
    } catch (const CLI::CallForHelp&) {
        if (App.remaining(true).empty()) {
            Out << App.help();
            return ExitDone;
        }
        Err << "korvane-cli: " << PrintableText(UsageText(App)) << '\n';
        return ExitUsage;
    } catch (const CLI::CallForVersion&) {
        Out << App.version() << '\n';
        return ExitDone;
    } catch (const CLI::ExtrasError&) {
        Err << "korvane-cli: " << PrintableText(UsageText(App)) << '\n';
        return ExitUsage;
    } catch (const CLI::Error& Error) {
        const std::string Path = CommandPath(App);
        Err << "korvane-cli: "
            << PrintableText((Path == "korvane-cli" ? "" : Path + ": ") + OwnWords(Error.what()) + HelpHint(App))
            << '\n';
        return ExitUsage;
    } catch (const std::exception& Error) {
        Err << "korvane-cli: " << PrintableText(Error.what()) << '\n';
        return ExitUsage;
    }

    TCliRun Run(Options.Json, Out, Err, &Err == &std::cerr && isatty(STDERR_FILENO), Options.Progress);
    Run.Begin(Chosen.Name);
    std::optional<TRig> Rig;
    try {
        if (Chosen.Prepare)
            Chosen.Prepare(Run);
        if (Chosen.Device != TSimulatedBench::TDevice::None)
            Rig.emplace(Options, Chosen, Given, Run);
        Chosen.Run(Run);
        if (Rig)
            Rig->Complete(Run);
        Run.Finish(Rig ? Rig->BenchMs() : -1);
        // Lines still buffered fail here, not silently at the exit.
        Run.FlushOutput();
        return ExitDone;
    } catch (const std::exception& Error) {
        const int Code = ExitCodeOf(Error);
        std::string Text = ErrorText(Error) + (Rig ? Rig->Unsaved(Chosen) : "");
        // The trace and sound show what reached the device, also when it
        // disagreed or a signal stopped the run.
        if (Rig && (Code == ExitDeviceDisagreed || Code == ExitStoppedBySignal)) {
            try {
                Rig->CompleteRecords(Run);
            } catch (const std::exception& Failure) {
                Text += "; " + std::string(Failure.what());
            }
        }
        Run.Finish(Rig ? Rig->BenchMs() : -1, Text);
        Err << "korvane-cli: " << PrintableText(Text) << '\n';
        return Code;
    }
}

} // namespace

namespace {
const char* const CommandFooter = "\nThe options every command takes (--port, --json, the bench's): korvane-cli --help";
}

CLI::App* AddGroup(CLI::App& Root, const std::string& Name, const std::string& Help)
{
    auto* Group = Root.add_subcommand(Name, Help);
    Group->footer(CommandFooter);
    return Group;
}

// The help's first line names the command in its group's list; the rest is
// for the command's own help.
CLI::App* AddCommand(
    CLI::App& Group, const std::string& Action, const std::string& Help, TCliCommand& Chosen, TCliCommand Command)
{
    const size_t Break = Help.find('\n');
    auto* Parsed = Group.add_subcommand(Action, Help.substr(0, Break));
    Parsed->footer((Break == std::string::npos ? "" : "\n" + Help.substr(Break + 1) + "\n") + CommandFooter);
    Parsed->callback([&Chosen, Command = std::move(Command)] { Chosen = Command; });
    return Parsed;
}

std::vector<uint8_t> ReadInput(const std::string& Path, uint64_t Most, const std::string& Limit)
{
    return ReadWholeInput(Path, Most, Limit, StopSignalled);
}

QImage ReadPictureInput(const std::string& Path)
{
    // Far beyond any picture for the panels we drive.
    constexpr uint64_t MostPictureBytes = 64u << 20;
    const std::vector<uint8_t> Bytes = ReadInput(Path, MostPictureBytes, "64 MiB");
    QString Error;
    const QImage Loaded = ReadPictureData(
        QByteArray(reinterpret_cast<const char*>(Bytes.data()), static_cast<qsizetype>(Bytes.size())), Error);
    if (Loaded.isNull())
        throw TUsageError("cannot load the picture " + Path + ": " + Error.toStdString());
    return Loaded;
}

int RunCli(const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    return Run({}, Arguments, Out, Err);
}

int RunCliOnBench(TSimulatedBench& Sim, const std::vector<std::string>& Arguments, std::ostream& Out, std::ostream& Err)
{
    return Run({&Sim, nullptr, nullptr}, Arguments, Out, Err);
}

int RunCliOnPort(TPortBackend& Port, TMillisecondClock& Clock, const std::vector<std::string>& Arguments,
    std::ostream& Out, std::ostream& Err)
{
    return Run({nullptr, &Port, &Clock}, Arguments, Out, Err);
}
