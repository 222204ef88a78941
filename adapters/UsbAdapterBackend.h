#pragma once

#include "AdapterPins.h"
#include "HoldingBackend.h"
#include "UsbLink.h"

#include "port/SpiFrames.h"

#include <memory>
#include <string>

// What the USB adapters share: the link, opening and closing it, sending
// held commands and reading the answer, the status from the pins read, and
// chip enable framed through the held line states for their own SPI engines.
// An adapter adds its set-up, its commands and its transfers.
class TUsbAdapterBackend : public THoldingBackend, protected TSpiFrames {
public:
    std::string Describe() const override { return Link->Describe(); }
    bool Open() override;
    bool Close() override;
    void ReleaseLines() override;
    TSpiFrames* NativeSpi() override { return IsOpen ? this : nullptr; }

protected:
    TUsbAdapterBackend(std::unique_ptr<TUsbLink> Link, const TAdapterPins& Wiring);

    // Puts the freshly opened adapter in its working state, its outputs at
    // PinsOf(RestingLines) before any is made an output; the reason it
    // cannot serve, or "". A TPortError counts as a reason too.
    virtual std::string SetUp() = 0;
    // Commands that make every line an input, the levels kept.
    virtual void EncodeRelease() = 0;

    // The adapter's pins for the data register's five output bits.
    uint8_t PinsOf(uint8_t Lines) const { return Wiring.Of(Lines); }
    // A status read is answered by the byte of pins read.
    size_t InputAnswerBytes() const final { return 1; }
    uint8_t StatusFromAnswer(const uint8_t* Answer) const final { return StatusOpenBits | Wiring.InputsOf(Answer[0]); }
    void Exchange(const std::vector<uint8_t>& Commands, const std::vector<size_t>& Ends, uint8_t* Answer,
        size_t AnswerBytes) final;

    void Begin() final;
    void End() final;
    bool QueuesFrames() const final { return true; }
    void Receive(uint8_t* Bytes, size_t Count) final;
    void Collect() final;

    std::unique_ptr<TUsbLink> Link;

private:
    // Chip enable high again, where a failed transfer may have left it low.
    void Deselect();

    TAdapterPins Wiring;
    bool IsOpen = false;
    bool TransferFailed = false;
    bool LinesReleased = false;
};
