#pragma once

#include "RestingLines.h"

#include "port/PortBackend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// A port over a USB adapter, where one round trip per access would make an
// LCD frame take seconds. Writes to the data register are held as the
// adapter's commands, each line state as the parallel port would have made
// it, and sent together: before a status read is answered (in the same
// transfer as the read), when the session flushes, and when the port closes.
class THoldingBackend : public TPortBackend {
public:
    bool HoldsWrites() const override { return true; }
    void Flush() override;
    // The USB transfers made and those that waited for an answer.
    uint64_t Transfers() const { return TransferCount; }
    uint64_t RoundTrips() const { return RoundTripCount; }

protected:
    uint8_t Read(uint16_t Port) override;
    void Write(uint16_t Port, uint8_t Value) override;

    // The adapter's side, each appending to Held. Lines holds the data
    // register's five output bits.
    virtual void EncodeLines(uint8_t Lines) = 0;
    // Commands that read the two inputs, after those held; their answer is
    // InputAnswerBytes.
    virtual void EncodeInputRead() = 0;
    virtual size_t InputAnswerBytes() const = 0;
    // What makes the adapter answer at once, after commands that ask for an
    // answer (the MPSSE's Send Immediate); nothing by default.
    virtual void EncodeAnswerNow() { }
    // SO and DREQ from the answer, as the status register shows them.
    virtual uint8_t StatusFromAnswer(const uint8_t* Answer) const = 0;
    // Sends Commands as OUT transfers ending at Ends, and reads AnswerBytes
    // back; a TPortError when the adapter fails or is gone.
    virtual void Exchange(
        const std::vector<uint8_t>& Commands, const std::vector<size_t>& Ends, uint8_t* Answer, size_t AnswerBytes)
        = 0;

    // An answer the held commands will bring, in order: Count bytes into
    // Into (dropped when null), their bits reversed where the adapter shifts
    // the least significant bit first.
    void ExpectAnswer(uint8_t* Into, size_t Count, bool Reversed = false);
    bool AnswersExpected() const { return !Expected.empty(); }
    // Sends what is held and hands out the answers it brings.
    void SendHeld();
    // The data register as last written; what the lines will be once sent.
    uint8_t LinesWritten() const { return Last; }
    // Forgets what is held (a port that could not be opened).
    void DropHeld()
    {
        Held.clear();
        TransferEnds.clear();
        Expected.clear();
    }
    // A freshly opened adapter: nothing held, the lines at rest.
    void StartAtRest()
    {
        DropHeld();
        Last = RestingLines;
    }

    std::vector<uint8_t> Held;
    // Where an OUT transfer must end inside Held (after a packet shorter
    // than the adapter's packets, where its commands take the packet's length
    // for theirs).
    std::vector<size_t> TransferEnds;

private:
    struct TExpected {
        uint8_t* Into;
        size_t Count;
        bool Reversed;
    };
    std::vector<TExpected> Expected;

    // What the adapter sets up at open, so the data register reads it too.
    uint8_t Last = RestingLines;
    uint8_t Control = 0;
    uint64_t TransferCount = 0;
    uint64_t RoundTripCount = 0;
};

// A byte with its bits in the other order, for an adapter that shifts the
// least significant bit first.
inline uint8_t BitsReversed(uint8_t Byte)
{
    uint8_t Out = 0;
    for (int Bit = 0; Bit < 8; ++Bit)
        if (Byte & (1u << Bit))
            Out |= static_cast<uint8_t>(0x80u >> Bit);
    return Out;
}

// The status register's other bits, as an open input reads them on the
// bench (BUSY, bit 7, is inverted by the port: 0).
inline constexpr uint8_t StatusOpenBits = 0x1F;
