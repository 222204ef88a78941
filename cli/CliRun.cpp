#include "CliRun.h"

#include "CliText.h"

#include "files/OutputFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

TCliRun::TCliRun(bool Json, std::ostream& Out, std::ostream& Err, bool Terminal, bool ProgressAlways)
    : Out(Out)
    , Err(Err)
    , Json(Json)
    , Terminal(Terminal)
    , ProgressAlways(ProgressAlways)
{
}

TSession& TCliRun::Session()
{
    // A logic error, not a usage error: the command was declared without a port and yet asks for
    // one.
    if (!SessionOfRun)
        throw std::logic_error("a command that needs no port asked for one");
    return *SessionOfRun;
}

void TCliRun::Attach(TSession* NewSession, TSimulatedBench* NewSim)
{
    SessionOfRun = NewSession;
    Sim = NewSim;
}

// The cause is the errno of the first write that failed: each write starts
// from errno 0, and a stream once failed writes no more.
void TCliRun::Written()
{
    if (!Out.good() && OutCause == 0)
        OutCause = errno;
}

void TCliRun::CheckOutput()
{
    Written();
    if (!Out.good())
        throw TUsageError(
            std::string("cannot write the standard output: ") + (OutCause ? std::strerror(OutCause) : "it was closed"));
}

void TCliRun::FlushOutput()
{
    if (Out.good()) {
        errno = 0;
        Out << std::flush;
    }
    CheckOutput();
}

void TCliRun::Begin(const std::string& Command)
{
    CommandName = Command;
    // Set only for JSON, so Finish writes no object for plain text.
    Begun = Json;
}

void TCliRun::InputFrom(const std::string& Path, const std::string& What)
{
    Files.Input(Path, What);
}

void TCliRun::OutputTo(const std::string& Path, const std::string& What)
{
    Files.Output(Path, What);
    // Standard output can hold one stream of data; the first to claim it is remembered by name for
    // the refusal of the second.
    if (!IsStandardOutput(Path))
        return;
    if (DataOnOut)
        throw TUsageError(
            OutputOnOut + " and " + What + " both go to standard output: one of them at most can, the other to a file");
    DataOnOut = true;
    OutputOnOut = What;
}

// The opening brace and the command are written on first use, so a run that fails before any field
// still gives a whole object from Finish. Later fields can all start with a comma.
std::ostream& TCliRun::Object()
{
    if (!Opened) {
        Printed() << "{\"command\": " << JsonString(CommandName);
        Opened = true;
    }
    return Printed();
}

void TCliRun::Line(const std::string& Text)
{
    if (Json)
        return;
    errno = 0;
    Printed() << PrintableText(Text) << '\n';
    CheckOutput();
}

void TCliRun::Note(const std::string& Text)
{
    // Wipes a drawn progress line first, or the note would be appended to it.
    ClearProgress();
    Err << "korvane-cli: " << PrintableText(Text) << '\n';
}

void TCliRun::JsonField(const std::string& Name, const std::string& Value)
{
    if (!Json)
        return;
    CloseTextField();
    errno = 0;
    Object() << ", " << JsonString(Name) << ": " << Value;
    Written();
}

void TCliRun::Field(const std::string& Name, const std::string& Utf8)
{
    JsonField(Name, JsonString(Utf8));
}

void TCliRun::Field(const std::string& Name, uint64_t Value)
{
    JsonField(Name, std::to_string(Value));
}

void TCliRun::FlagField(const std::string& Name, bool Value)
{
    JsonField(Name, Value ? "true" : "false");
}

void TCliRun::BeginTextField(const std::string& Name)
{
    if (!Json)
        return;
    CloseTextField();
    Object() << ", " << JsonString(Name) << ": \"";
    InTextField = true;
    TextFieldEmpty = true;
}

void TCliRun::AppendText(const std::string& Utf8)
{
    if (!InTextField)
        return;
    const std::string Quoted = JsonString(Utf8);
    errno = 0;
    Object() << (TextFieldEmpty ? "" : " ") << Quoted.substr(1, Quoted.size() - 2);
    TextFieldEmpty = false;
    CheckOutput();
}

void TCliRun::CloseTextField()
{
    if (!InTextField)
        return;
    Object() << '"';
    InTextField = false;
}

namespace {

std::string Rate(double PerSecond, const std::string& Unit)
{
    char Text[48];
    if (Unit != "bytes")
        std::snprintf(Text, sizeof Text, "%.0f %s/s", PerSecond, Unit.c_str());
    else if (PerSecond >= 1024 * 1024)
        std::snprintf(Text, sizeof Text, "%.1f MiB/s", PerSecond / (1024 * 1024));
    else
        std::snprintf(Text, sizeof Text, "%.1f KiB/s", PerSecond / 1024);
    return Text;
}

std::string Left(double Seconds)
{
    // Rounds to the nearest second before choosing the form, so 59.6 gives "1 min 0 s left" and
    // never "60 s left".
    const auto Whole = static_cast<long long>(Seconds + 0.5);
    if (Whole < 60)
        return std::to_string(Whole) + " s left";
    return std::to_string(Whole / 60) + " min " + std::to_string(Whole % 60) + " s left";
}

} // namespace

void TCliRun::Progress(const char* What, uint64_t Done, uint64_t Total, const char* Unit)
{
    if (!(Terminal || ProgressAlways) || Total == 0)
        return;
    const auto Now = std::chrono::steady_clock::now();
    if (ProgressWhat != What) {
        ProgressWhat = What;
        ProgressStart = Now;
        ProgressDrawn = {};
    }
    if (Done >= Total) {
        ClearProgress();
        return;
    }
    if (Now - ProgressDrawn < std::chrono::milliseconds(100))
        return;
    ProgressDrawn = Now;
    const double Seconds = std::chrono::duration<double>(Now - ProgressStart).count();
    const double PerSecond = Seconds > 0 ? double(Done) / Seconds : 0;
    Err << "\r\033[K" << What << ' ' << Done * 100 / Total << " %  " << Done << " of " << Total << ' ' << Unit;
    if (PerSecond > 0 && Done > 0)
        Err << "  " << Rate(PerSecond, Unit) << "  " << Left(double(Total - Done) / PerSecond);
    Err << std::flush;
    ProgressShown = true;
}

void TCliRun::ClearProgress()
{
    if (!ProgressShown)
        return;
    Err << "\r\033[K" << std::flush;
    ProgressShown = false;
}

// For a terminal only, even when progress is forced. Each text replaces the one before; Last ends
// the line so that it stays.
void TCliRun::Status(const std::string& Text, bool Last)
{
    if (Terminal)
        Err << "\r\033[K" << PrintableText(Text) << (Last ? "\n" : "") << std::flush;
}

void TCliRun::Finish(int64_t BenchMs, const std::string& Failure)
{
    ClearProgress();
    if (!Begun)
        return;
    CloseTextField();
    errno = 0;
    std::ostream& Into = Object();
    if (BenchMs >= 0)
        Into << ", \"bench_ms\": " << BenchMs;
    if (!Failure.empty())
        Into << ", \"error\": " << JsonString(Failure);
    Into << "}\n" << std::flush;
    Written();
    Begun = false;
}
