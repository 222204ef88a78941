// Line changes replayed per second, and the peak memory of a replay, over
// captures of growing size made on the fly: an LCD filled frame after frame,
// each capture replayed in a child process of its own so that its peak is
// its own.
//   korvane_capture_replay [MEGABYTES...]   (default 30 300)
#include "sim/CaptureReplay.h"
#include "sim/Pcd8544.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A VCD of the LCD's five lines: a reset, then data bytes at 1 MHz for as
// many bytes of text as asked.
class TGeneratedCapture {
public:
    explicit TGeneratedCapture(uint64_t Bytes)
        : Left(Bytes)
    {
        Pending = "$timescale 1 ns $end\n$scope module board $end\n$scope module lcd $end\n"
                  "$var wire 1 ! SCLK $end\n$var wire 1 \" SDIN $end\n$var wire 1 # RST $end\n"
                  "$var wire 1 $ SCE $end\n$var wire 1 % D/C $end\n$upscope $end\n$upscope $end\n"
                  "$enddefinitions $end\n#0\n$dumpvars\n0!\n0\"\n0#\n0$\n1%\n$end\n#1000\n1#\n";
        Time = 1000;
    }
    // Whole lines only: the capture ends after the bit that reaches its size.
    size_t Read(char* Buffer, size_t Max)
    {
        while (Pending.size() - Used < Max && Made < Left) {
            const size_t Before = Pending.size();
            NextBit();
            Made += Pending.size() - Before;
        }
        const size_t Count = std::min(Max, Pending.size() - Used);
        std::memcpy(Buffer, Pending.data() + Used, Count);
        Used += Count;
        if (Used > (1u << 20)) {
            Pending.erase(0, Used);
            Used = 0;
        }
        return Count;
    }

private:
    void NextBit()
    {
        const bool Bit = (Byte >> (7 - BitIndex)) & 1;
        Time += 500;
        Pending += "#" + std::to_string(Time) + "\n0!\n" + (Bit ? "1" : "0") + "\"\n";
        Time += 500;
        Pending += "#" + std::to_string(Time) + "\n1!\n";
        if (++BitIndex == 8) {
            BitIndex = 0;
            ++Byte;
        }
    }

    uint64_t Left;
    uint64_t Made = 0;
    std::string Pending;
    size_t Used = 0;
    uint64_t Time = 0;
    uint8_t Byte = 0;
    unsigned BitIndex = 0;
};

void ReplayOnce(uint64_t Bytes)
{
    TGeneratedCapture Capture(Bytes);
    TVcdReader Reader([&Capture](char* Buffer, size_t Max) { return Capture.Read(Buffer, Max); });
    TPcd8544 Lcd;
    TReplayOptions Options;
    Options.Required = 0x1F;
    const auto Start = std::chrono::steady_clock::now();
    const TReplaySummary Summary = ReplayCapture(Reader, Lcd, Options);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf("%6.0f MB  %11llu changes  %6.2f s  %6.2f M changes/s", double(Bytes) / 1e6,
        static_cast<unsigned long long>(Summary.Changes), Seconds, double(Summary.Changes) / Seconds / 1e6);
    std::fflush(stdout);
}

} // namespace

int main(int Count, char** Arguments)
{
    std::vector<uint64_t> Sizes;
    for (int I = 1; I < Count; ++I)
        Sizes.push_back(std::strtoull(Arguments[I], nullptr, 10));
    if (Sizes.empty())
        Sizes = {30, 300};
    std::printf("capture replay into the LCD model (text made on the fly, one child process each)\n");
    std::fflush(stdout);
    for (const uint64_t Megabytes : Sizes) {
        const pid_t Child = fork();
        if (Child == 0) {
            ReplayOnce(Megabytes * 1'000'000);
            _exit(0);
        }
        int Status = 0;
        rusage Usage{};
        wait4(Child, &Status, 0, &Usage);
        std::printf("  peak RSS %.1f MB%s\n", double(Usage.ru_maxrss) / 1024.0,
            WIFEXITED(Status) && WEXITSTATUS(Status) == 0 ? "" : "  (failed)");
    }
    return 0;
}
