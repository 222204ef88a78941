#pragma once

#include "DeviceModel.h"

#include "chips/SpiNorFlash.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// A 25-series serial NOR flash of 1 MiB (a W25Q80 as seen from its bus): SPI
// mode 0 or 3, MSB first, data in on the rising clock edge and out on the
// falling one. Page program, erase, write enable and the busy time behave as
// on the real part; erased bytes read 0xFF.
class TSpiFlash final : public TDeviceModel {
public:
    static constexpr uint32_t Size = 1u << 20;
    static constexpr uint32_t PageSize = SpiNor::PageSize;
    static constexpr uint32_t SectorSize = SpiNor::SectorSize;
    static constexpr std::array<uint8_t, 3> JedecId = {0xEF, 0x40, 0x14};
    static constexpr uint64_t PageProgramNs = 700'000;
    static constexpr uint64_t SectorEraseNs = 45'000'000;
    static constexpr uint64_t ChipEraseNs = 2'000'000'000;
    static constexpr uint8_t StatusBusy = SpiNor::StatusBusy;
    static constexpr uint8_t StatusWriteEnabled = SpiNor::StatusWriteEnabled;

    TSpiFlash();

    void LinesChanged(uint64_t TimeNs, uint8_t Outputs) override;
    bool SerialOut(uint64_t TimeNs) override;
    void PowerOn(uint64_t TimeNs) override;

    uint8_t Status(uint64_t TimeNs);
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
    uint32_t Address() const;
    void StartOperation(uint64_t TimeNs, uint64_t DurationNs);

    std::vector<uint8_t> Cells;
    uint8_t Lines = 0xFF;
    bool Selected = false;
    bool WriteEnabled = false;
    uint64_t BusyUntilNs = 0;
    bool OperationPending = false;

    // The current frame.
    uint8_t Shift = 0;
    unsigned BitsIn = 0;
    std::vector<uint8_t> Header; // opcode and address bytes
    std::array<uint8_t, PageSize> PageBuffer{};
    std::array<bool, PageSize> PageWritten{};
    uint32_t DataBytes = 0;

    // Output.
    bool OutputPending = false;
    bool Outputting = false;
    uint8_t OutByte = 0xFF;
    int OutBit = 7;
    uint32_t ReadAddress = 0;
    unsigned IdIndex = 0;
};
