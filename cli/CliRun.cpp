#include "CliRun.h"

#include "CliText.h"

#include <ostream>

TCliRun::TCliRun(bool Json, std::ostream& Out, std::ostream& Err, bool Terminal)
    : Out(Out)
    , Err(Err)
    , Json(Json)
    , Terminal(Terminal)
{
}

TSession& TCliRun::Session()
{
    if (!SessionOfRun)
        throw std::logic_error("a command that needs no port asked for one");
    return *SessionOfRun;
}

void TCliRun::Attach(TSession* NewSession, TSimulatedBench* NewSim)
{
    SessionOfRun = NewSession;
    Sim = NewSim;
}

void TCliRun::CheckOutput()
{
    if (!Out.good())
        throw TUsageError("cannot write the standard output (it was closed)");
}

void TCliRun::Begin(const std::string& Command)
{
    if (!Json)
        return;
    Out << "{\"command\": " << JsonString(Command);
    Begun = true;
}

void TCliRun::Line(const std::string& Text)
{
    if (Json)
        return;
    Out << PrintableText(Text) << '\n';
    CheckOutput();
}

void TCliRun::Note(const std::string& Text)
{
    Err << "korvane-cli: " << PrintableText(Text) << '\n';
}

void TCliRun::JsonField(const std::string& Name, const std::string& Value)
{
    if (!Json)
        return;
    CloseTextField();
    Out << ", " << JsonString(Name) << ": " << Value;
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
    Out << ", " << JsonString(Name) << ": \"";
    InTextField = true;
    TextFieldEmpty = true;
}

void TCliRun::AppendText(const std::string& Utf8)
{
    if (!InTextField)
        return;
    const std::string Quoted = JsonString(Utf8);
    Out << (TextFieldEmpty ? "" : " ") << Quoted.substr(1, Quoted.size() - 2);
    TextFieldEmpty = false;
    CheckOutput();
}

void TCliRun::CloseTextField()
{
    if (!InTextField)
        return;
    Out << '"';
    InTextField = false;
}

void TCliRun::Progress(const char* What, uint64_t Done, uint64_t Total)
{
    if (!Terminal || Total == 0)
        return;
    const unsigned Percent = unsigned(Done * 100 / Total);
    Err << '\r' << What << " [" << std::string(Percent / 5, '#') << std::string(20 - Percent / 5, ' ') << "] "
        << Percent << " %" << (Done == Total ? "\n" : "") << std::flush;
}

void TCliRun::Status(const std::string& Text, bool Last)
{
    if (Terminal)
        Err << "\r\033[K" << PrintableText(Text) << (Last ? "\n" : "") << std::flush;
}

void TCliRun::Finish(int64_t BenchMs, const std::string& Failure)
{
    if (!Begun)
        return;
    CloseTextField();
    if (BenchMs >= 0)
        Out << ", \"bench_ms\": " << BenchMs;
    if (!Failure.empty())
        Out << ", \"error\": " << JsonString(Failure);
    Out << "}\n" << std::flush;
    Begun = false;
}
