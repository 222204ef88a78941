#include "sim/SpiFlash.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "sim/Bench.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// The flash on the bench, driven in SPI mode 0 with chip enable resting high.
class SpiFlash : public ::testing::Test {
protected:
    void SetUp() override
    {
        PortOut(Bench, DataPort, 0x0C);
        Bench.Plug(&Flash);
    }

    std::vector<uint8_t> Transfer(std::initializer_list<uint8_t> Out, size_t ReadCount = 0)
    {
        ClearPortBit(Bench, DataPort, PinChipEnable);
        for (uint8_t Byte : Out)
            SPISend(Bench, Byte, 8, 1);
        std::vector<uint8_t> In;
        for (size_t I = 0; I < ReadCount; ++I)
            In.push_back(static_cast<uint8_t>(SPIRead(Bench, 8, 1)));
        SetPortBit(Bench, DataPort, PinChipEnable);
        return In;
    }
    uint8_t Status() { return Transfer({0x05}, 1)[0]; }
    uint64_t PageProgramNs() const { return uint64_t(Flash.Part().ProgramTypicalUs) * 1000; }
    uint64_t SectorEraseNs() const { return uint64_t(Flash.Part().SmallestErase().TypicalMs) * 1'000'000; }
    uint64_t ChipEraseNs() const { return uint64_t(Flash.Part().ChipEraseTypicalMs) * 1'000'000; }
    void WaitNs(uint64_t Ns) { Bench.Advance(Ns); }
    void Program(uint32_t Address, std::initializer_list<uint8_t> Data)
    {
        Transfer({0x06});
        ClearPortBit(Bench, DataPort, PinChipEnable);
        for (uint8_t Byte : {uint8_t(0x02), uint8_t(Address >> 16), uint8_t(Address >> 8), uint8_t(Address)})
            SPISend(Bench, Byte, 8, 1);
        for (uint8_t Byte : Data)
            SPISend(Bench, Byte, 8, 1);
        SetPortBit(Bench, DataPort, PinChipEnable);
        WaitNs(PageProgramNs());
    }
    std::vector<uint8_t> Read(uint32_t Address, size_t Count)
    {
        return Transfer({0x03, uint8_t(Address >> 16), uint8_t(Address >> 8), uint8_t(Address)}, Count);
    }

    TBench Bench;
    TSpiFlash Flash;
};

TEST_F(SpiFlash, AnswersItsJedecIdAndReadsErasedBytesAsFF)
{
    EXPECT_EQ(Transfer({0x9F}, 3), (std::vector<uint8_t>{0xEF, 0x40, 0x14}));
    EXPECT_EQ(Read(0x0FFFFE, 4), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(Status(), 0x00);
}

TEST_F(SpiFlash, WriteEnableAndDisableSetAndClearWel)
{
    Transfer({0x06});
    EXPECT_EQ(Status(), TSpiFlash::StatusWriteEnabled);
    Transfer({0x04});
    EXPECT_EQ(Status(), 0x00);
}

TEST_F(SpiFlash, PageProgramNeedsWelIsBusyForItsTimeThenClearsWel)
{
    // Without write enable nothing is programmed.
    Transfer({0x02, 0x00, 0x10, 0x00, 0x12});
    EXPECT_EQ(Read(0x1000, 1)[0], 0xFF);

    Transfer({0x06});
    Transfer({0x02, 0x00, 0x10, 0x00, 0x11, 0x22, 0x33});
    EXPECT_EQ(Status(), TSpiFlash::StatusBusy | TSpiFlash::StatusWriteEnabled);
    EXPECT_TRUE(Read(0x1000, 3) == (std::vector<uint8_t>{0xFF, 0xFF, 0xFF})) << "reads are ignored while busy";
    WaitNs(PageProgramNs());
    EXPECT_EQ(Status(), 0x00);
    EXPECT_EQ(Read(0x1000, 4), (std::vector<uint8_t>{0x11, 0x22, 0x33, 0xFF}));
}

TEST_F(SpiFlash, ProgrammingOnlyClearsBits)
{
    Program(0x20, {0xF0});
    Program(0x20, {0x3C});
    EXPECT_EQ(Read(0x20, 1)[0], 0x30);
}

TEST_F(SpiFlash, PageProgramWrapsInsideItsPage)
{
    Program(0x0001FE, {0xAA, 0xBB, 0xCC, 0xDD});
    EXPECT_EQ(Read(0x0001FE, 2), (std::vector<uint8_t>{0xAA, 0xBB}));
    EXPECT_EQ(Read(0x000100, 2), (std::vector<uint8_t>{0xCC, 0xDD}));
    EXPECT_EQ(Read(0x000200, 1)[0], 0xFF) << "the next page is untouched";
}

TEST_F(SpiFlash, SectorEraseClearsFourKilobytesAndChipEraseEverything)
{
    Program(0x001FFF, {0x01});
    Program(0x002000, {0x02});
    Program(0x0FFF00, {0x03});
    Transfer({0x06});
    Transfer({0x20, 0x00, 0x10, 0x34});
    EXPECT_EQ(Status() & TSpiFlash::StatusBusy, TSpiFlash::StatusBusy);
    WaitNs(SectorEraseNs());
    EXPECT_EQ(Read(0x001FFF, 2), (std::vector<uint8_t>{0xFF, 0x02}));

    for (uint8_t Opcode : {uint8_t(0xC7), uint8_t(0x60)}) {
        Program(0x0FFF00, {0x03});
        Transfer({0x06});
        Transfer({Opcode});
        WaitNs(ChipEraseNs());
        EXPECT_EQ(Status(), 0x00);
        EXPECT_EQ(Read(0x0FFF00, 1)[0], 0xFF);
        EXPECT_EQ(Read(0x002000, 1)[0], 0xFF);
    }
}

TEST_F(SpiFlash, ACommandCutShortByChipEnableDoesNothing)
{
    Transfer({0x06});
    ClearPortBit(Bench, DataPort, PinChipEnable);
    SPISend(Bench, 0xC7, 5, 1); // five bits of chip erase
    SetPortBit(Bench, DataPort, PinChipEnable);
    EXPECT_EQ(Status(), TSpiFlash::StatusWriteEnabled);
    Transfer({0x20, 0x00, 0x10}); // sector erase without its whole address
    EXPECT_EQ(Status(), TSpiFlash::StatusWriteEnabled);
}

TEST_F(SpiFlash, ReadsWrapAtTheEndOfTheChip)
{
    Program(0x000000, {0x5A});
    EXPECT_EQ(Read(0x0FFFFF, 2), (std::vector<uint8_t>{0xFF, 0x5A}));
}

} // namespace
