#include "VcdWriter.h"

#include "sim/Lines.h"

#include <numeric>

namespace {

char Identifier(unsigned Which)
{
    return static_cast<char>('!' + Which);
}

void WriteValue(std::ostream& Out, uint8_t Lines, unsigned Which)
{
    Out << (Line::Level(Lines, Which) ? '1' : '0') << Identifier(Which) << '\n';
}

} // namespace

TTraceStep TraceStep(uint64_t AccessTimeNs)
{
    static const struct {
        uint64_t Ns;
        const char* Text;
    } Scales[] = {{100000000, "100 ms"}, {10000000, "10 ms"}, {1000000, "1 ms"}, {100000, "100 us"}, {10000, "10 us"},
        {1000, "1 us"}, {100, "100 ns"}, {10, "10 ns"}};
    for (const auto& Scale : Scales)
        if (AccessTimeNs != 0 && AccessTimeNs % Scale.Ns == 0)
            return {Scale.Ns, Scale.Text};
    return {1, "1 ns"};
}

TVcdWriter::TVcdWriter(std::ostream& Out, uint64_t AccessTimeNs)
    : Out(Out)
    , Unit(TraceStep(AccessTimeNs))
{
}

void TVcdWriter::Start(uint64_t TimeNs, uint8_t Lines)
{
    StartNs = TimeNs;
    LastNs = TimeNs;
    LastStep = 0;
    Last = Lines;
    Out << "$version Korvane bench $end\n"
        << "$timescale " << Unit.Text << " $end\n"
        << "$scope module bench $end\n";
    for (unsigned Which = 0; Which < Line::Count; ++Which)
        Out << "$var wire 1 " << Identifier(Which) << ' ' << Line::Names[Which] << " $end\n";
    Out << "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n";
    for (unsigned Which = 0; Which < Line::Count; ++Which)
        WriteValue(Out, Lines, Which);
    Out << "$end\n";
}

void TVcdWriter::WriteTime(uint64_t TimeNs)
{
    const uint64_t Step = (TimeNs > StartNs ? TimeNs - StartNs : 0) / Unit.Ns;
    // Changes closer together than one step share its timestamp.
    if (Step != LastStep)
        Out << '#' << Step << '\n';
    // Changes at one bench time (no time an access) share it on the bench too.
    else if (!SharedNs && TimeNs != LastNs)
        SharedNs = TimeNs;
    LastStep = Step;
    LastNs = TimeNs;
}

void TVcdWriter::Change(uint64_t TimeNs, uint8_t Lines)
{
    const uint8_t Differs = (Lines ^ Last) & Line::LevelsMask;
    Last = Lines;
    if (Differs == 0)
        return;
    WriteTime(TimeNs);
    for (unsigned Which = 0; Which < Line::Count; ++Which)
        if (Line::Level(Differs, Which))
            WriteValue(Out, Lines, Which);
}

void WriteVcd(std::ostream& Out, const TTrace& Trace)
{
    // The coarsest unit that still places every change exactly.
    uint64_t Step = 0;
    for (size_t I = 0; I < Trace.Size(); ++I)
        Step = std::gcd(Step, Trace.At(I).TimeNs - Trace.BaseTimeNs());
    TVcdWriter Writer(Out, Step);
    Writer.Start(Trace.BaseTimeNs(), Trace.BaseLines());
    for (const TTraceEvent& Event : Trace.Events())
        Writer.Change(Event.TimeNs, Event.Lines);
}

TVcdFile::TVcdFile(const std::string& Path, TStopQuery Stop)
    : TVcdFile(std::make_unique<TOutputFile>(Path, std::move(Stop)), 1)
{
}

TVcdFile::TVcdFile(std::unique_ptr<TOutputFile> Opened, uint64_t AccessTimeNs)
    : File(std::move(Opened))
    , Stream(*File)
    , Writer(Stream, AccessTimeNs)
{
}

void TVcdFile::Finish()
{
    if (!Stream.FlushAll())
        throw TFileError(Stream.ErrorText().empty() ? "cannot write " + File->Path() : Stream.ErrorText());
    File->Commit();
}
