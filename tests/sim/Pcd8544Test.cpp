#include "sim/Pcd8544.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "sim/Bench.h"
#include "support/ChipEnableFrameSend.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The LCD controller on the bench, after a reset pulse with SCE high.
class Pcd8544 : public ::testing::Test {
protected:
    void SetUp() override
    {
        Bench.Plug(&Lcd);
        PortOut(Bench, DataPort, 0x00);
        PortOut(Bench, DataPort, 0x0C); // RES and SCE high
    }

    void Frame(bool Data, std::initializer_list<uint8_t> Bytes) { SendFrame(Bench, Bytes, Data); }

    TBench Bench;
    TPcd8544 Lcd;
};

TEST_F(Pcd8544, TakesTheWholeInitialisationSequence)
{
    EXPECT_TRUE(Lcd.PowerDown());
    Frame(false, {0x21, 0xB1, 0x06, 0x16, 0x20, 0x0C, 0x80, 0x40});
    EXPECT_FALSE(Lcd.PowerDown());
    EXPECT_FALSE(Lcd.ExtendedInstructions());
    EXPECT_EQ(Lcd.Vop(), 49);
    EXPECT_EQ(Lcd.TemperatureCoefficient(), 2);
    EXPECT_EQ(Lcd.Bias(), 6);
    EXPECT_EQ(Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_EQ(Lcd.X(), 0);
    EXPECT_EQ(Lcd.Y(), 0);
}

TEST_F(Pcd8544, DisplayControlSelectsTheFourModes)
{
    Frame(false, {0x20});
    const std::pair<uint8_t, TPcd8544::TDisplayMode> Cases[]
        = {{0x08, TPcd8544::TDisplayMode::Blank}, {0x09, TPcd8544::TDisplayMode::AllOn},
            {0x0C, TPcd8544::TDisplayMode::Normal}, {0x0D, TPcd8544::TDisplayMode::Inverse}};
    for (const auto& [Byte, Mode] : Cases) {
        Frame(false, {Byte});
        EXPECT_EQ(Lcd.DisplayMode(), Mode) << int(Byte);
    }
    Frame(false, {0x21, 0x0C}); // 0x0C is not display control in the extended set
    EXPECT_EQ(Lcd.DisplayMode(), TPcd8544::TDisplayMode::Inverse);
}

TEST_F(Pcd8544, HorizontalAddressingWrapsColumnsThenBanksThenToTheStart)
{
    Frame(false, {0x20, 0x80 | 82, 0x45});
    Frame(true, {0x11, 0x22, 0x33});
    EXPECT_EQ(Lcd.Ram()[5 * 84 + 82], 0x11);
    EXPECT_EQ(Lcd.Ram()[5 * 84 + 83], 0x22);
    EXPECT_EQ(Lcd.Ram()[0], 0x33) << "after the last byte of bank 5 comes column 0 of bank 0";
    EXPECT_EQ(Lcd.X(), 1);
    EXPECT_EQ(Lcd.Y(), 0);
}

TEST_F(Pcd8544, VerticalAddressingWrapsBanksThenColumns)
{
    Frame(false, {0x22, 0x80 | 83, 0x44});
    Frame(true, {0xA1, 0xA2, 0xA3});
    EXPECT_EQ(Lcd.Ram()[4 * 84 + 83], 0xA1);
    EXPECT_EQ(Lcd.Ram()[5 * 84 + 83], 0xA2);
    EXPECT_EQ(Lcd.Ram()[0], 0xA3);
}

TEST_F(Pcd8544, DcIsTakenWithTheEighthBitAndAPartialByteIsDropped)
{
    Frame(false, {0x20, 0x80, 0x40});
    // D/C high only while the eighth bit is clocked: a data byte.
    ClearPortBit(Bench, DataPort, PinChipEnable);
    ClearPortBit(Bench, DataPort, PinDC);
    SPISend(Bench, 0x7E >> 1, 7, 1);
    SetPortBit(Bench, DataPort, PinDC);
    SPISend(Bench, 0x7E & 1, 1, 1);
    ClearPortBit(Bench, DataPort, PinDC);
    SPISend(Bench, 0x5, 3, 1); // three bits, then SCE rises
    SetPortBit(Bench, DataPort, PinChipEnable);
    Frame(true, {0x55});
    EXPECT_EQ(Lcd.Ram()[0], 0x7E);
    EXPECT_EQ(Lcd.Ram()[1], 0x55) << "the partial byte was dropped";
}

TEST_F(Pcd8544, ResetRestoresTheRegistersButNotTheRam)
{
    Frame(false, {0x21, 0xC0, 0x20, 0x0C, 0x83});
    Frame(true, {0xF0});
    PortOut(Bench, DataPort, 0x08); // RES low
    Frame(false, {0x21}); // ignored in reset
    EXPECT_TRUE(Lcd.PowerDown());
    EXPECT_EQ(Lcd.Vop(), 0);
    EXPECT_EQ(Lcd.X(), 0);
    EXPECT_EQ(Lcd.DisplayMode(), TPcd8544::TDisplayMode::Blank);
    EXPECT_EQ(Lcd.Ram()[3], 0xF0);
}

TEST_F(Pcd8544, ShowsPixelsAsThePanelWould)
{
    Frame(false, {0x20, 0x0C, 0x80, 0x40});
    Frame(true, {0x01});
    EXPECT_TRUE(Lcd.PixelShown(0, 0));
    EXPECT_FALSE(Lcd.PixelShown(0, 1));
    Frame(false, {0x0D});
    EXPECT_FALSE(Lcd.PixelShown(0, 0));
    EXPECT_TRUE(Lcd.PixelShown(0, 1));
    Frame(false, {0x09});
    EXPECT_TRUE(Lcd.PixelShown(40, 40));
    Frame(false, {0x24}); // power down
    EXPECT_FALSE(Lcd.PixelShown(40, 40));
}

} // namespace
