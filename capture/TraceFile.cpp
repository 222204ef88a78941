#include "TraceFile.h"

#include "SigrokCapture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

std::string Milliseconds(uint64_t Ns)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.3f ms", double(Ns) / 1e6);
    return Text;
}

} // namespace

TTraceFile::TTraceFile(const std::string& Path, uint64_t AccessTimeNs, TStopQuery Stop)
    : Path(Path)
    , Step(TraceStep(AccessTimeNs))
{
    auto Opened = std::make_unique<TOutputFile>(Path, std::move(Stop));
    const bool WantsSession = TSigrokCapture::IsSessionFileName(Path);
    if (!WantsSession || Opened->IsSpecial() || !Opened->Seekable()) {
        AsVcd = WantsSession;
        Vcd.emplace(std::move(Opened), AccessTimeNs);
        return;
    }
    // At 0 ns an access bench time is the wall clock's: a session's samples
    // come at the microseconds of a real port.
    if (AccessTimeNs == 0)
        Step = TraceStep(1000);
    std::string Template = (std::filesystem::temp_directory_path() / "korvane-trace-XXXXXX").string();
    if (!mkdtemp(Template.data()))
        throw TFileError("cannot write " + Path + ": no private folder for the session could be made");
    Folder = Template;
    File = std::move(Opened);
    Session.emplace(Folder + "/trace.sr", Step.Ns);
}

TTraceFile::~TTraceFile()
{
    Session.reset();
    if (!Folder.empty()) {
        std::error_code Ignored;
        std::filesystem::remove_all(Folder, Ignored);
    }
}

void TTraceFile::Start(uint64_t TimeNs, uint8_t Lines)
{
    if (Vcd)
        Vcd->Start(TimeNs, Lines);
    else
        Session->Start(TimeNs, Lines);
}

void TTraceFile::Change(uint64_t TimeNs, uint8_t Lines)
{
    if (Vcd)
        Vcd->Change(TimeNs, Lines);
    else
        Session->Change(TimeNs, Lines);
}

void TTraceFile::Finish()
{
    if (Vcd)
        return Vcd->Finish();
    Session->Finish();
    Install();
}

// The session the library wrote, copied into the output file and put in place.
void TTraceFile::Install()
{
    std::ifstream In(Folder + "/trace.sr", std::ios::binary);
    if (!In)
        throw TFileError("cannot write " + Path + ": libsigrok made no session");
    std::vector<char> Buffer(1u << 16);
    while (In) {
        In.read(Buffer.data(), std::streamsize(Buffer.size()));
        if (In.gcount() > 0)
            File->Write(Buffer.data(), size_t(In.gcount()));
    }
    if (In.bad())
        throw TFileError("cannot write " + Path + ": the session libsigrok made could not be read back");
    File->Commit();
}

std::optional<std::string> TTraceFile::WrittenAsVcd() const
{
    if (!AsVcd)
        return std::nullopt;
    return Path + " is written as the run goes, so it gets VCD: a sigrok session needs a regular file";
}

std::optional<std::string> TTraceFile::StepsShared() const
{
    const std::optional<uint64_t> Shared = Vcd ? Vcd->Written().FirstSharedNs() : Session->FirstSharedNs();
    if (!Shared)
        return std::nullopt;
    return "from " + Milliseconds(*Shared) + " the lines changed faster than the trace's steps of " + Step.Text
        + " (set from the access time at its start): changes closer together share a step in " + Path;
}
