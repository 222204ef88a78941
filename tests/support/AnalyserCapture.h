#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a logic analyser records of a controller and a real flash chip: CS#,
// SCLK, MOSI and MISO sampled every 100 ns, the controller clocking at
// 500 kHz in mode 0. The chip's answers are the test's own account of the
// real part; where the chip leaves MISO open the analyser reads its pull.
class TAnalyserCapture {
public:
    explicit TAnalyserCapture(bool PullHigh);

    // The analyser triggered in the middle of a frame: chip enable already
    // low, the last Bits bits of a byte the chip drives, then chip enable high.
    void TriggerInsideAByte(unsigned Bits, uint8_t Driven);
    // One chip-enable frame: Sent on MOSI; the chip drives MISO with
    // Answers from byte AnswerFrom on.
    void Frame(const std::vector<uint8_t>& Sent, const std::vector<uint8_t>& Answers = {}, size_t AnswerFrom = 0);
    // Sent, then as many bytes of answer as Answers holds.
    void Read(const std::vector<uint8_t>& Sent, const std::vector<uint8_t>& Answers);
    // Status reads every IntervalNs: Busy until BusyNs have passed since the
    // call, then Ready once.
    void PollStatus(uint64_t BusyNs, uint64_t IntervalNs, uint8_t Busy = 0x03, uint8_t Ready = 0x00);
    void Wait(uint64_t Ns);
    uint64_t NowNs() const { return Tick * SampleNs; }

    // The text, with the last sample's time so the last change is inside it.
    std::string Vcd() const { return Text + "#" + std::to_string(Tick) + "\n"; }

    static constexpr uint64_t SampleNs = 100;

private:
    struct TLevels {
        bool Select = true; // CS#, high when idle
        bool Clock = false;
        bool Out = false; // MOSI
        bool In = false; // MISO
    };
    void Set(const TLevels& Next);
    void Samples(uint64_t Count) { Tick += Count; }
    void Bit(bool Out, std::optional<bool> In);
    void EndFrame();

    bool PullHigh;
    uint64_t Tick = 0;
    TLevels Now;
    std::optional<TLevels> Written;
    std::string Text;
};
