#include "ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

TChildProcess::TChildProcess(const std::vector<std::string>& Arguments, const std::string& Input)
{
    char Template[] = "/tmp/korvane-child-XXXXXX";
    if (!mkdtemp(Template))
        throw std::runtime_error("no scratch folder for a child process");
    Folder = Template;
    const std::string OutPath = Folder + "/out";
    const std::string ErrPath = Folder + "/err";
    std::vector<char*> Argv;
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);
    From = std::chrono::steady_clock::now();
    Child = fork();
    if (Child == 0) {
        const int In = open(Input.c_str(), O_RDONLY);
        const int Out = open(OutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int Err = open(ErrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (In < 0 || Out < 0 || Err < 0)
            _exit(127);
        dup2(In, 0);
        dup2(Out, 1);
        dup2(Err, 2);
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    if (Child < 0)
        throw std::runtime_error("cannot start a child process");
}

TChildProcess::~TChildProcess()
{
    if (Child > 0 && !Ended) {
        kill(Child, SIGKILL);
        Reap(true);
    }
    std::remove((Folder + "/out").c_str());
    std::remove((Folder + "/err").c_str());
    rmdir(Folder.c_str());
}

bool TChildProcess::Reap(bool Block)
{
    if (Ended)
        return true;
    rusage Usage{};
    const pid_t Done = wait4(Child, &Status, Block ? 0 : WNOHANG, &Usage);
    if (Done == Child) {
        Ended = true;
        PeakRssKiB = Usage.ru_maxrss;
    }
    return Ended;
}

bool TChildProcess::Running()
{
    return !Reap(false);
}

void TChildProcess::Signal(int Number)
{
    From = std::chrono::steady_clock::now();
    if (!Ended)
        kill(Child, Number);
}

std::string TChildProcess::OutSoFar() const
{
    return FileText(Folder + "/out");
}

TChildProcess::TResult TChildProcess::Wait(std::chrono::milliseconds Limit)
{
    TResult Result;
    const auto Until = std::chrono::steady_clock::now() + Limit;
    while (!Reap(false) && std::chrono::steady_clock::now() < Until) {
        struct timespec Nap {
            0, 2'000'000
        };
        nanosleep(&Nap, nullptr);
    }
    Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - From).count();
    if (!Ended) {
        Result.TimedOut = true;
        kill(Child, SIGKILL);
        Reap(true);
    } else if (WIFEXITED(Status)) {
        Result.ExitCode = WEXITSTATUS(Status);
    }
    Result.Out = FileText(Folder + "/out");
    Result.Err = FileText(Folder + "/err");
    Result.PeakRssKiB = PeakRssKiB;
    return Result;
}

TChildProcess::TResult RunChild(
    const std::vector<std::string>& Arguments, std::chrono::milliseconds Limit, const std::string& Input)
{
    TChildProcess Child(Arguments, Input);
    return Child.Wait(Limit);
}

std::string FileText(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    std::ostringstream Text;
    Text << File.rdbuf();
    return Text.str();
}
