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
// typical busy times, as its datasheet gives them. DO is driven only while
// the chip shifts data out; a program or erase the part must ignore
// (protected, write not enabled, an opcode it lacks) is said in the log.
class TSpiFlash final : public TDeviceModel {
public:
    static constexpr uint8_t StatusBusy = SpiNor::StatusBusy;
    static constexpr uint8_t StatusWriteEnabled = SpiNor::StatusWriteEnabled;
    // The status register's time to write (Winbond's tW).
    static constexpr uint64_t StatusWriteNs = 10'000'000;

    TSpiFlash();

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    bool SerialOut(uint64_t TimeNs) override;
    void PowerOn(uint64_t TimeNs) override;

    // Becomes Part: erased cells of its size, its status registers as from
    // the factory (every block protected when Protected, as some parts ship).
    void SetPart(const TFlashPart& NewPart, bool Protected = false);
    const TFlashPart& Part() const { return FlashPart; }
    uint32_t Size() const { return FlashPart.Size; }
    // Whether the chip drives DO now: only while it shifts data out.
    bool DrivesSerialOut() const { return Selected && Outputting; }

    uint8_t Status(uint64_t TimeNs);
    uint8_t Status2() const { return Sr2; }
    bool InFourByteMode() const { return FourByteMode; }
    // The WP# pin, held low by the board or not (high by default).
    void SetWriteProtectPin(bool Low) { WriteProtectLow = Low; }
    const std::vector<uint8_t>& Memory() const { return Cells; }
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
    void StartOperation(uint64_t TimeNs, uint64_t DurationNs);
    const TEraseType* EraseTypeOf(uint8_t Opcode) const;
    bool Protected(uint64_t From, uint64_t To) const;
    // Whether a program or erase may go on; says why not in the log.
    bool MayChange(uint64_t TimeNs, const char* What, uint64_t From, uint64_t To);
    void WriteStatus(uint64_t TimeNs);
    void ProgramPage(uint64_t TimeNs);
    void ProgramAaiWord(uint64_t TimeNs);
    void EraseAt(uint64_t TimeNs, const TEraseType& Type);

    TFlashPart FlashPart;
    std::vector<uint8_t> Sfdp;
    std::vector<uint8_t> Cells;
    uint8_t Lines = 0xFF;
    bool Selected = false;
    bool WriteEnabled = false;
    bool WriteStatusEnabled = false; // EWSR on the SST
    uint8_t Sr1Bits = 0; // the non-volatile bits of status register 1
    uint8_t Sr2 = 0;
    bool WriteProtectLow = false;
    bool FourByteMode = false;
    bool AaiActive = false;
    uint32_t AaiAddress = 0;
    uint64_t BusyUntilNs = 0;
    bool OperationPending = false;
    uint64_t UnselectedClockNs = UINT64_MAX; // the last clock with chip enable high
    unsigned UnselectedClocks = 0; // in this burst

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
};
