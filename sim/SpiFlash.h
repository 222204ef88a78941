#pragma once

#include "DeviceModel.h"

#include "chips/FlashParts.h"
#include "chips/SpiNorFlash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A 25-series serial NOR flash as seen from its bus, any part of the table
// (a W25Q80DV unless told otherwise): SPI mode 0 or 3, MSB first, data in on
// the rising clock edge and out on the falling one. Its ID and SFDP, reads,
// the status registers with the part's block protection and SRP lock, write
// enable, page program (the SST's byte and AAI word program), the part's
// erase types and chip erase, 4-byte addresses by the part's method, and its
// typical busy times, as its datasheet gives them (in a replay, the
// capture's, up to the maximum). DO is driven only while the chip shifts
// data out; a program or erase the part must ignore (protected, write not
// enabled, an opcode it lacks) is said in the log.
class TSpiFlash final : public TDeviceModel {
public:
    static constexpr uint8_t StatusBusy = SpiNor::StatusBusy;
    static constexpr uint8_t StatusWriteEnabled = SpiNor::StatusWriteEnabled;
    // The status register's time to write (Winbond's tW).
    static constexpr uint64_t StatusWriteNs = 10'000'000;
    static constexpr uint64_t StatusWriteMaxNs = 15'000'000;

    TSpiFlash();

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    void Connected(uint64_t TimeNs, uint8_t Outputs) override;
    bool SerialOut(uint64_t TimeNs) override;
    void PowerOn(uint64_t TimeNs) override;
    TDrive SerialOutDrive(uint64_t TimeNs) override;
    void SerialOutSeen(uint64_t TimeNs, bool High) override;
    std::string SerialOutMeaning() const override;
    void ReplayEnds(uint64_t TimeNs) override;

    // What a replayed capture leaves unknown at its start: unless it holds
    // the power-on, the status registers; unless the part was named, the
    // part (until the capture reads its ID); unless an image gave them, the
    // cells. Each is taken from the chip's answers in the capture the first
    // time they show it, and said once. An operation's busy time is the
    // capture's, up to the part's maximum. Capture time 0 is OffsetNs.
    struct TCaptureStart {
        bool PowerOn = false;
        bool PartGiven = false;
        bool CellsGiven = false;
        uint64_t OffsetNs = 0;
    };
    void FollowCapture(const TCaptureStart& Start);

    // Becomes Part: erased cells of its size, its status registers as from
    // the factory (every block protected when Protected, as some parts ship).
    void SetPart(const TFlashPart& NewPart, bool Protected = false);
    const TFlashPart& Part() const { return FlashPart; }
    // Answers 5A with this space (a real chip's dump) in place of the one
    // built from the part's facts.
    void AnswerSfdp(std::vector<uint8_t> Space) { Sfdp = std::move(Space); }
    uint32_t Size() const { return FlashPart.Size; }
    // Whether the chip drives DO now: only while it shifts data out.
    bool DrivesSerialOut() const { return Selected && Outputting; }

    uint8_t Status(uint64_t TimeNs);
    uint8_t Status2() const { return Sr2; }
    bool InFourByteMode() const { return FourByteMode; }
    uint8_t ExtendedAddressRegister() const { return ExtendedAddress; }
    // The WP# pin, held low by the board or not (high by default).
    void SetWriteProtectPin(bool Low) { WriteProtectLow = Low; }
    const std::vector<uint8_t>& Memory() const { return Cells; }
    // Whole commands of an opcode the model has heard (frames ended on a
    // byte boundary), taken or not.
    uint64_t CommandsHeard(uint8_t Opcode) const { return Heard[Opcode]; }
    void Erase();
    // An image shorter than the chip leaves the rest erased; a longer one is
    // refused (false) and the contents stay as they were.
    bool LoadImage(const uint8_t* Bytes, size_t Count);

private:
    void Settle(uint64_t TimeNs);
    void Select();
    void Deselect(uint64_t TimeNs);
    void ByteIn(uint8_t Byte, uint64_t TimeNs);
    uint8_t NextOutputByte(uint64_t TimeNs);
    unsigned AddressBytes(uint8_t Opcode) const;
    bool TakesAddress(uint8_t Opcode) const;
    uint32_t Address() const;
    void StartOperation(uint64_t TimeNs, uint64_t TypicalNs, uint64_t MaxNs, std::string Name);
    bool ErasesWith(uint8_t Opcode) const;
    const TEraseType* EraseTypeOf(uint8_t Opcode) const;
    bool Protected(uint64_t From, uint64_t To) const;
    // Whether a program or erase may go on; says why not in the log.
    bool MayChange(uint64_t TimeNs, const char* What, uint64_t From, uint64_t To);
    void WriteStatus(uint64_t TimeNs);
    bool HasBlockRegister() const { return FlashPart.Status.Scheme == TProtectionScheme::BlockRegister; }
    bool HasSectorRegisters() const { return FlashPart.Status.Scheme == TProtectionScheme::SectorRegisters; }
    bool SectorCommand(uint8_t Opcode) const;
    // SR1's SWP bits: none, some or all sectors protected.
    uint8_t SectorProtectionBits() const;
    // The global unlock and the block protection register's write.
    void WriteBlockRegister(uint64_t TimeNs, bool Unlock);
    std::string ProtectionNow() const;
    void ProgramPage(uint64_t TimeNs);
    void ProgramAaiWord(uint64_t TimeNs);
    void EraseAt(uint64_t TimeNs, const TEraseType& Type);
    void EndOperation();
    void Programmed(uint32_t Address, uint8_t Data);
    void Erased(uint32_t From, uint32_t Count);

    // Taking a replayed capture's answers for what the model cannot know.
    enum class TOutput : uint8_t { Id, Status1, Status2, Sfdp, Cell, BlockRegister, ExtendedAddress };
    uint8_t UnknownBits(TOutput Kind, uint32_t Where) const;
    void TakeFromCapture(uint64_t TimeNs);
    void TakeStatus(uint64_t TimeNs, uint8_t Unknown);
    void TakeId(uint64_t TimeNs);
    std::string CaptureTime(uint64_t TimeNs) const;

    TFlashPart FlashPart;
    std::vector<uint8_t> Sfdp;
    std::vector<uint8_t> Cells;
    std::array<uint64_t, 256> Heard{};
    uint8_t Lines = 0xFF;
    bool Selected = false;
    bool WriteEnabled = false;
    bool WriteStatusEnabled = false; // EWSR on the SST
    uint8_t Sr1Bits = 0; // the non-volatile bits of status register 1
    uint8_t Sr2 = 0;
    // The SST26's block protection register; the AT26DF's sector protection
    // registers, a byte each.
    std::vector<uint8_t> BlockBits;
    bool WriteProtectLow = false;
    bool FourByteMode = false;
    uint8_t ExtendedAddress = 0; // the EAR where the part has one
    bool AaiActive = false;
    uint32_t AaiAddress = 0;
    uint64_t BusyUntilNs = 0;
    bool OperationPending = false;
    // The operation under way, for a replay's busy times; a nameless one
    // was under way before the capture began.
    std::string OperationName;
    uint64_t OperationStartNs = 0;
    uint64_t OperationMaxNs = 0;
    uint64_t LastBusySeenNs = 0; // in a replay's status reads
    uint64_t UnselectedClockNs = UINT64_MAX; // the last clock with chip enable high
    unsigned UnselectedClocks = 0; // in this burst
    bool InUnknownFrame = false; // plugged in with chip enable low

    // The current frame.
    uint8_t Shift = 0;
    unsigned BitsIn = 0;
    std::vector<uint8_t> Header; // opcode and address bytes
    std::vector<uint8_t> DataIn;

    // Output.
    bool OutputPending = false;
    bool Outputting = false;
    uint8_t OutByte = 0xFF;
    int OutBit = 7;
    uint32_t ReadAddress = 0;
    unsigned IdIndex = 0;
    TOutput OutKind = TOutput::Id;
    uint32_t OutWhere = 0; // the cell, ID byte or SFDP address shifted out
    uint8_t OutUnknown = 0; // bits of OutByte the model cannot know
    uint8_t Seen = 0; // OutByte as the capture shows it

    // Following a replayed capture.
    bool FollowingCapture = false;
    uint64_t CaptureOffsetNs = 0;
    uint8_t Sr1Unknown = 0;
    uint8_t Sr2Unknown = 0;
    bool IdUnknown = false;
    std::array<uint8_t, 3> SeenId{};
    unsigned IdBytesSeen = 0; // in this frame
    std::vector<uint8_t> KnownBits; // per cell; empty when every cell is known
    bool SaidCellsTaken = false;
};
