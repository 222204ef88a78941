#pragma once

#include "DecoderOutput.h"
#include "DecoderSerial.h"
#include "DeviceModel.h"
#include "PlayClock.h"

#include <array>
#include <cstdint>
#include <string>

// What VLSI's decoders share on the bench: the reset line, SCI on xCS with
// SO driven only for a read, SDI bytes into the FIFO that DREQ guards, and
// their sound decoded as bench time passes. DREQ stays low in reset and
// while the chip starts up.
class TVlsiDecoder : public TDeviceModel {
public:
    static constexpr size_t FifoReserve = TStreamFifo::Reserve;

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) final;
    bool SerialOut(uint64_t TimeNs) final;
    bool DataRequest(uint64_t TimeNs) final;
    TDrive SerialOutDrive(uint64_t TimeNs) final;
    TDrive DataRequestDrive(uint64_t /*TimeNs*/) final { return TDrive::Known; }
    void TimePassed(uint64_t TimeNs) final;
    // DREQ moves only when start-up ends or a frame is decoded, which takes
    // bytes from the FIFO.
    uint64_t NextInputChangeNs(uint64_t TimeNs) final;

    // Sinks are borrowed; each gets everything played from then on.
    void AttachSink(TPcmSink* Sink) { Output.AttachSink(Sink); }
    void DetachSink(TPcmSink* Sink) { Output.DetachSink(Sink); }
    size_t FifoFill() const { return Fifo.Fill(); }
    bool InReset() const { return HeldInReset; }
    // DREQ as the chip drives it now.
    bool WantsData() const { return !HeldInReset && NowNs >= StartUpEndNs && Fifo.HasRoom(); }
    // Peak level of the last sound played per channel, 0..32767.
    std::array<int, 2> PeakLevels() const { return Output.PeakLevels(); }
    // Gaps in the sound of a stream that went on after it ran dry (the player
    // fed it too slowly), and their length in all.
    unsigned DryGaps() const { return Sound.Gaps(); }
    uint64_t DryNs() const { return Sound.GapNs(); }

protected:
    // SciRepeats: after a word, the SCI frame goes on with the next access.
    // LostWhy ends what is said of bytes lost to a full FIFO.
    TVlsiDecoder(size_t FifoBytes, bool SciRepeats, std::string LostWhy)
        : Sci(SciRepeats)
        , Fifo(FifoBytes)
        , LostText(std::move(LostWhy))
    {
        Sound.SetSay([this](uint64_t TimeNs, std::string Text) { Report(TimeNs, std::move(Text)); });
    }

    // RES fell; it rose again.
    virtual void HardwareReset(uint64_t TimeNs) = 0;
    virtual void ResetReleased(uint64_t TimeNs) = 0;
    // Decodes and plays what is due by TimeNs, out of reset.
    virtual void RunUntil(uint64_t TimeNs) = 0;
    // The serial lines changed (Differs) with the chip running.
    virtual void SerialLines(uint64_t TimeNs, uint8_t Differs, uint8_t Outputs) = 0;
    virtual uint16_t SciRead(uint8_t Address) = 0;
    virtual void SciWrite(uint8_t Address, uint16_t Value, uint64_t TimeNs) = 0;
    // Whether the sound comes from the stream now (not a test).
    virtual bool Streaming() const = 0;
    // An SCL edge with xCS low.
    void SciClock(bool Rising, uint64_t TimeNs);
    // A stream byte into the FIFO; false when it met the FIFO full.
    bool Queue(uint8_t Byte, uint64_t TimeNs);
    void SayLostBytes();

    TDecoderOutput Output;
    uint8_t Lines = 0;
    bool HeldInReset = false;
    uint64_t NowNs = 0;
    uint64_t StartUpEndNs = 0;
    TSciShifter Sci;
    TSdiShifter Sdi;
    TStreamFifo Fifo;
    TTestSequences Sequences;
    TPlayClock Sound;

private:
    std::string LostText;
    size_t ZeroRun = 0;
};
