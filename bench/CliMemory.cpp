// Peak memory of korvane-cli over reads of growing size, each run as a user
// runs it with its output going to a file: flat when the words read stream
// out instead of piling up.
//   korvane_cli_memory PATH/TO/korvane-cli
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct TRun {
    int Status = -1;
    long PeakRssKiB = 0;
    double Seconds = 0;
};

TRun RunQuietly(std::vector<std::string> Arguments)
{
    std::vector<char*> Argv;
    for (std::string& Argument : Arguments)
        Argv.push_back(Argument.data());
    Argv.push_back(nullptr);
    const auto Start = std::chrono::steady_clock::now();
    const pid_t Child = fork();
    if (Child == 0) {
        const int Null = open("/dev/null", O_WRONLY);
        dup2(Null, 1);
        execv(Argv[0], Argv.data());
        _exit(127);
    }
    TRun Run;
    rusage Usage{};
    wait4(Child, &Run.Status, 0, &Usage);
    Run.PeakRssKiB = Usage.ru_maxrss;
    Run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    return Run;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: korvane_cli_memory PATH/TO/korvane-cli\n");
        return 2;
    }
    for (const char* Count : {"R1000", "R100000", "R1000000"}) {
        const TRun Run = RunQuietly({argv[1], "spi", "send", "03", "00", "00", "00", Count});
        if (!WIFEXITED(Run.Status) || WEXITSTATUS(Run.Status) != 0) {
            std::fprintf(stderr, "korvane_cli_memory: spi send %s failed\n", Count);
            return 1;
        }
        std::printf("spi send 03 00 00 00 %-9s (%9lu words): peak RSS %6ld KiB, %6.1f s\n", Count,
            std::stoul(Count + 1, nullptr, 16), Run.PeakRssKiB, Run.Seconds);
    }
    return 0;
}
