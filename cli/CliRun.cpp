#include "CliRun.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <iostream>
#include <ostream>
#include <unistd.h>

namespace {

std::string JsonString(const std::string& Text)
{
    std::string Quoted = "\"";
    for (const char C : Text) {
        if (C == '"' || C == '\\')
            Quoted += '\\';
        if (static_cast<unsigned char>(C) < 0x20) {
            char Escape[8];
            std::snprintf(Escape, sizeof Escape, "\\u%04x", C);
            Quoted += Escape;
        } else {
            Quoted += C;
        }
    }
    return Quoted + "\"";
}

} // namespace

TCliRun::TCliRun(
    const TCliRequest& Request, TSession* Session, TSimulatedBench* Sim, std::ostream& Out, std::ostream& Err)
    : Request(Request)
    , Sim(Sim)
    , SessionOfRun(Session)
    , Out(Out)
    , Err(Err)
    , Json(Request.Has("--json"))
    , Terminal(&Err == &std::cerr && isatty(STDERR_FILENO))
{
}

TSession& TCliRun::Session()
{
    if (!SessionOfRun)
        throw std::logic_error("a command that needs no port asked for one");
    return *SessionOfRun;
}

void TCliRun::Line(const std::string& Text)
{
    if (!Json)
        Out << Text << '\n';
}

void TCliRun::Field(const std::string& Name, const std::string& Value)
{
    Fields.push_back({Name, JsonString(Value)});
}

void TCliRun::Field(const std::string& Name, uint64_t Value)
{
    Fields.push_back({Name, std::to_string(Value)});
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
        Err << "\r\033[K" << Text << (Last ? "\n" : "") << std::flush;
}

void TCliRun::Finish(const std::string& Command, int64_t BenchMs)
{
    if (!Json)
        return;
    Out << "{\"command\": " << JsonString(Command);
    for (const auto& [Name, Value] : Fields)
        Out << ", " << JsonString(Name) << ": " << Value;
    if (BenchMs >= 0)
        Out << ", \"bench_ms\": " << BenchMs;
    Out << "}\n";
}

std::vector<uint8_t> ReadInputFile(const std::string& Path)
{
    QFile File(QString::fromLocal8Bit(Path));
    if (!File.open(QIODevice::ReadOnly))
        throw TUsageError("cannot read " + Path + ": " + File.errorString().toStdString());
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        throw TUsageError("cannot read " + Path + ": " + File.errorString().toStdString());
    return {Bytes.begin(), Bytes.end()};
}

void WriteOutputFile(const std::string& Path, const std::vector<uint8_t>& Bytes)
{
    QSaveFile File(QString::fromLocal8Bit(Path));
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered)
        || File.write(reinterpret_cast<const char*>(Bytes.data()), qint64(Bytes.size())) != qint64(Bytes.size())
        || !File.commit())
        throw std::runtime_error("cannot write " + Path + ": " + File.errorString().toStdString());
}
