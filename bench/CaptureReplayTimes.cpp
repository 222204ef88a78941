// Line changes replayed per second, and the peak memory of a replay, over
// captures of growing size made on the fly: an LCD filled frame after frame,
// one read of a flash whose every data bit is compared, and a sparse one
// (time marks with a clock edge now and then, a chip idle for hours), each
// capture replayed in a child process of its own so that its peak is its own.
//   korvane_capture_replay [MEGABYTES...] [sparse:MEGABYTES...]   (default 30 300 sparse:1000)
#include "capture/CaptureReplay.h"
#include "sim/Pcd8544.h"
#include "sim/SpiFlash.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// A VCD of the LCD's five lines: a reset, then data bytes at 1 MHz for as
// many bytes of text as asked.
class TGeneratedCapture {
public:
    explicit TGeneratedCapture(uint64_t Bytes)
        : Left(Bytes)
    {
    }
    virtual ~TGeneratedCapture() = default;

    void Lcd()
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

    // The flash's lines, deselected: a time mark every microsecond and a
    // clock edge every 4096 of them.
    void Sparse()
    {
        Pending = "$timescale 1 ns $end\n$scope module board $end\n"
                  "$var wire 1 ! SCLK $end\n$var wire 1 \" MOSI $end\n$var wire 1 # CS# $end\n"
                  "$upscope $end\n$enddefinitions $end\n#0\n$dumpvars\n0!\n0\"\n1#\n$end\n";
        Time = 0;
        Idle = true;
    }

    // The flash's lines: a read from 0, the chip answering each cell with
    // the low byte of its address on MISO.
    void Flash()
    {
        Pending = "$timescale 1 ns $end\n$scope module board $end\n"
                  "$var wire 1 ! SCLK $end\n$var wire 1 \" MOSI $end\n$var wire 1 # CS# $end\n"
                  "$var wire 1 $ MISO $end\n$upscope $end\n"
                  "$enddefinitions $end\n#0\n$dumpvars\n0!\n0\"\n1#\n0$\n$end\n#1000\n0#\n";
        Time = 1000;
        FlashRead = true;
    }

private:
    void NextBit()
    {
        if (Idle) {
            Time += 1000;
            Pending += "#" + std::to_string(Time) + "\n";
            if (++Marks % 4096 == 0)
                Pending += (Marks / 4096) % 2 ? "1!\n" : "0!\n";
            return;
        }
        if (FlashRead) {
            NextFlashBit();
            return;
        }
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

    void NextFlashBit()
    {
        const uint8_t Opcode[4] = {0x03, 0, 0, 0};
        const bool Command = CommandBits < 32;
        const bool Bit
            = Command ? (Opcode[CommandBits / 8] >> (7 - CommandBits % 8)) & 1 : (Byte >> (7 - BitIndex)) & 1;
        Time += 500;
        Pending += "#" + std::to_string(Time) + "\n0!\n" + (Command ? (Bit ? "1\"\n" : "0\"\n") : "")
            + (Command ? "" : (Bit ? "1$\n" : "0$\n"));
        Time += 500;
        Pending += "#" + std::to_string(Time) + "\n1!\n";
        if (Command) {
            ++CommandBits;
            return;
        }
        if (++BitIndex == 8) {
            BitIndex = 0;
            ++Byte;
        }
    }

    uint64_t Left;
    bool Idle = false;
    uint64_t Marks = 0;
    bool FlashRead = false;
    unsigned CommandBits = 0;
    uint64_t Made = 0;
    std::string Pending;
    size_t Used = 0;
    uint64_t Time = 0;
    uint8_t Byte = 0;
    unsigned BitIndex = 0;
};

enum class TKind { Lcd, Flash, Sparse };

void ReplayOnce(uint64_t Bytes, TKind Kind)
{
    const bool IntoFlash = Kind != TKind::Lcd;
    TGeneratedCapture Capture(Bytes);
    TVcdReader Reader([&Capture](char* Buffer, size_t Max) { return Capture.Read(Buffer, Max); });
    TPcd8544 Lcd;
    TSpiFlash Flash;
    TReplayOptions Options;
    Options.Required = 1u << Line::SCL | 1u << Line::SI | 1u << Line::CE;
    if (Kind == TKind::Sparse) {
        Capture.Sparse();
    } else if (IntoFlash) {
        Capture.Flash();
        std::vector<uint8_t> Image(Flash.Size());
        for (size_t I = 0; I < Image.size(); ++I)
            Image[I] = uint8_t(I);
        Flash.LoadImage(Image.data(), Image.size());
        Flash.FollowCapture({false, true, true, 0});
    } else {
        Capture.Lcd();
        Options.Required = 0x1F;
    }
    const auto Start = std::chrono::steady_clock::now();
    const TReplaySummary Summary = ReplayCapture(Reader, IntoFlash ? static_cast<TDeviceModel&>(Flash) : Lcd, Options);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    std::printf("%-6s %6.0f MB  %11llu changes  %6.2f s  %6.2f M changes/s  %llu disagreements",
        Kind == TKind::Sparse ? "sparse"
            : IntoFlash       ? "flash"
                              : "lcd",
        double(Bytes) / 1e6, static_cast<unsigned long long>(Summary.Changes), Seconds,
        double(Summary.Changes) / Seconds / 1e6, static_cast<unsigned long long>(Summary.Disagreements));
    std::fflush(stdout);
}

} // namespace

int main(int Count, char** Arguments)
{
    std::vector<uint64_t> Sizes, SparseSizes;
    for (int I = 1; I < Count; ++I) {
        const std::string Argument = Arguments[I];
        if (Argument.rfind("sparse:", 0) == 0)
            SparseSizes.push_back(std::strtoull(Argument.c_str() + 7, nullptr, 10));
        else
            Sizes.push_back(std::strtoull(Argument.c_str(), nullptr, 10));
    }
    if (Sizes.empty() && SparseSizes.empty()) {
        Sizes = {30, 300};
        SparseSizes = {1000};
    }
    std::printf("capture replay into the LCD and flash models (text made on the fly, one child process each)\n");
    std::fflush(stdout);
    std::vector<std::pair<TKind, uint64_t>> Runs;
    for (const TKind Kind : {TKind::Lcd, TKind::Flash})
        for (const uint64_t Megabytes : Sizes)
            Runs.push_back({Kind, Megabytes});
    for (const uint64_t Megabytes : SparseSizes)
        Runs.push_back({TKind::Sparse, Megabytes});
    for (const auto& [Kind, Megabytes] : Runs) {
        std::fflush(stdout); // else the child prints the parent's lines again
        const pid_t Child = fork();
        if (Child == 0) {
            ReplayOnce(Megabytes * 1'000'000, Kind);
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
