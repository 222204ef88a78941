#include "SignalledCliRun.h"

#include "OpcodeWatch.h"
#include "cli/Cli.h"
#include "port/StopSignals.h"
#include "sim/SimulatedBench.h"

#include <csignal>
#include <cstring>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Each piece goes through the pipe as its length and its bytes.
void Send(int Pipe, const std::string& Piece)
{
    const uint64_t Size = Piece.size();
    std::string Framed(reinterpret_cast<const char*>(&Size), sizeof Size);
    Framed += Piece;
    for (size_t Done = 0; Done < Framed.size();) {
        const ssize_t Wrote = write(Pipe, Framed.data() + Done, Framed.size() - Done);
        if (Wrote <= 0)
            _exit(1);
        Done += size_t(Wrote);
    }
}

bool Take(const std::string& From, size_t& At, std::string& Piece)
{
    uint64_t Size = 0;
    if (From.size() - At < sizeof Size)
        return false;
    std::memcpy(&Size, From.data() + At, sizeof Size);
    At += sizeof Size;
    if (From.size() - At < Size)
        return false;
    Piece = From.substr(At, Size);
    At += Size;
    return true;
}

[[noreturn]] void RunInChild(int Pipe, const std::vector<std::string>& Arguments, uint8_t Opcode, unsigned Nth,
    int Signal, const std::function<std::string(TSimulatedBench&)>& Keep)
{
    CatchStopSignals();
    TSimulatedBench Sim;
    TOpcodeWatch Stopper;
    Stopper.When(Opcode, Nth, [Signal] { std::raise(Signal); });
    Sim.Bench.AttachTraceSink(&Stopper);
    std::ostringstream Out, Err;
    const int Code = RunCliOnBench(Sim, Arguments, Out, Err);
    Sim.Bench.AttachTraceSink(nullptr);
    Send(Pipe, std::to_string(Code));
    Send(Pipe, std::to_string(Stopper.Count(Opcode)));
    Send(Pipe, Out.str());
    Send(Pipe, Err.str());
    Send(Pipe, Keep ? Keep(Sim) : std::string());
    _exit(0);
}

} // namespace

TSignalledCliRun RunCliSignalledAt(const std::vector<std::string>& Arguments, uint8_t Opcode, unsigned Nth, int Signal,
    const std::function<std::string(TSimulatedBench&)>& Keep)
{
    TSignalledCliRun Run;
    int Pipe[2];
    if (pipe(Pipe) != 0)
        return Run;
    const pid_t Child = fork();
    if (Child == 0) {
        close(Pipe[0]);
        RunInChild(Pipe[1], Arguments, Opcode, Nth, Signal, Keep);
    }
    close(Pipe[1]);
    std::string Said;
    char Buffer[65536];
    for (ssize_t Got; Child > 0 && (Got = read(Pipe[0], Buffer, sizeof Buffer)) > 0;)
        Said.append(Buffer, size_t(Got));
    close(Pipe[0]);
    int Status = 0;
    if (Child < 0 || waitpid(Child, &Status, 0) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0)
        return Run;
    size_t At = 0;
    std::string Code, Sent;
    if (!Take(Said, At, Code) || !Take(Said, At, Sent) || !Take(Said, At, Run.Out) || !Take(Said, At, Run.Err)
        || !Take(Said, At, Run.Kept))
        return Run;
    Run.ExitCode = std::stoi(Code);
    Run.Sent = std::stoul(Sent);
    Run.Ended = true;
    return Run;
}
