// The bench kept between runs of the command line: the next bench meets the
// chips, and the port's levels, as the last run left them; bytes that are no
// bench state change nothing.
#include "sim/BenchState.h"
#include "decoder/DecoderTransactions.h"
#include "decoder/Vs10xxTransactions.h"
#include "lcd/LcdController.h"
#include "port/Session.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

using TDevice = TSimulatedBench::TDevice;

std::array<uint8_t, 504> Picture()
{
    std::array<uint8_t, 504> Bytes{};
    for (size_t I = 0; I < Bytes.size(); ++I)
        Bytes[I] = static_cast<uint8_t>(I * 29 + 3);
    return Bytes;
}

// A bench that ran "lcd init", a picture and a decoder volume.
void UseBench(TSimulatedBench& Sim)
{
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Sim.Pin(TDevice::Decoder);
    Vs1001Reset(Session);
    Vs1001WriteRegister(Session, Vs1001::Volume, 0x1428, TWordForm::OneWord);
    Sim.Pin(TDevice::Lcd);
    LcdInitialise(Session);
    LcdSendScreen(Session, Picture());
}

std::vector<uint8_t> StateOfAUsedBench()
{
    TSimulatedBench Sim;
    UseBench(Sim);
    return BenchStateBytes(Sim);
}

// A state as the earlier forms were written: the magic, then each part
// after its length (two bytes in the first form, four in the second).
std::vector<uint8_t> EarlierForm(char Form, const std::vector<std::vector<uint8_t>>& Parts)
{
    const size_t LengthBytes = Form == '1' ? 2 : 4;
    std::vector<uint8_t> Bytes = {'K', 'V', 'B', 'E', 'N', 'C', 'H', uint8_t(Form)};
    for (const std::vector<uint8_t>& Part : Parts) {
        for (size_t I = LengthBytes; I-- > 0;)
            Bytes.push_back(uint8_t(Part.size() >> (8 * I)));
        Bytes.insert(Bytes.end(), Part.begin(), Part.end());
    }
    return Bytes;
}

// The second form: the port, the LCD, the VS1001, and the display as its
// controller, its panel and the model's bytes.
std::vector<uint8_t> SecondForm(const TSimulatedBench& Sim)
{
    const TDisplayPanel& P = Sim.Display().Panel();
    std::vector<uint8_t> Display = {uint8_t(Sim.Display().Controller())};
    for (int Value : {P.Width, P.Height, P.X, P.Y})
        Display.insert(Display.end(), {uint8_t(Value >> 8), uint8_t(Value)});
    const std::vector<uint8_t> Model = Sim.Display().SavedState();
    Display.insert(Display.end(), Model.begin(), Model.end());
    return EarlierForm('2', {{Sim.Bench.DataRegister()}, Sim.Lcd.SavedState(), Sim.Decoder.SavedState(), Display});
}

// As the command line opens it: the device plugged, then the state loaded.
TEST(BenchState, TheNextBenchMeetsTheChipsAndLevelsTheLastLeft)
{
    TSimulatedBench Next;
    Next.Pin(TDevice::Lcd);
    ASSERT_TRUE(LoadBenchState(Next, StateOfAUsedBench()));
    EXPECT_EQ(Next.Lcd.Ram(), Picture());
    EXPECT_EQ(Next.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_EQ(Next.Decoder.Register(Vs1001::Volume), 0x1428);
    EXPECT_EQ(Next.Bench.DataRegister() & 0x0C, 0x0C) << "RES and chip enable high, as the last run left them";

    // The port opening at those levels is no reset pulse: the panel takes
    // the next picture without an init.
    TSession Session(Next.Bench, Next.Bench.Clock());
    std::array<uint8_t, 504> Second = Picture();
    Second.fill(0xA5);
    LcdSendScreen(Session, Second);
    EXPECT_EQ(Next.Lcd.Ram(), Second);
    EXPECT_EQ(Next.Lcd.DisplayMode(), TPcd8544::TDisplayMode::Normal);
    EXPECT_TRUE(Next.Log.Entries().empty()) << Next.Log.Entries().front().Text;
}

struct TNoState {
    const char* Name;
    std::vector<uint8_t> Bytes;
};

// Each refused, the bench as it was.
void ExpectEachChangesNothing(const std::vector<TNoState>& Cases)
{
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        TSimulatedBench Sim;
        Sim.Pin(TDevice::Lcd);
        const std::vector<uint8_t> Before = BenchStateBytes(Sim);
        EXPECT_FALSE(LoadBenchState(Sim, Case.Bytes));
        EXPECT_EQ(BenchStateBytes(Sim), Before);
    }
}

// The second form's parts at their places: the port's length, the LCD's,
// the display's controller after its length.
TEST(BenchState, BytesThatAreNoStateChangeNothing)
{
    TSimulatedBench Used;
    UseBench(Used);
    const std::vector<uint8_t> Good = SecondForm(Used);
    ASSERT_TRUE(LoadBenchState(Used, Good)) << "the second form still loads";
    const auto Cut = [&Good](size_t Count) { return std::vector<uint8_t>(Good.begin(), Good.begin() + Count); };
    std::vector<uint8_t> Longer = Good;
    Longer.push_back(0);
    std::vector<uint8_t> OtherMagic = Good;
    OtherMagic[0] ^= 1;
    std::vector<uint8_t> PortOfTwoBytes = Good;
    PortOfTwoBytes[11] = 2; // the port part's length, low byte
    std::vector<uint8_t> LcdLengthWrapped = Good;
    LcdLengthWrapped[13] = 0xFF; // the LCD part's length, high byte: past the end
    // The display's part comes last: its controller byte follows its length.
    const size_t DisplayAt = Good.size() - (TSimulatedBench().Display().SavedState().size() + 9);
    std::vector<uint8_t> NoController = Good;
    NoController[DisplayAt] = 9;
    std::vector<uint8_t> DisplayCut = Cut(DisplayAt + 5);
    const uint32_t Shorter = uint32_t(DisplayCut.size() - DisplayAt);
    for (size_t I = 0; I < 4; ++I)
        DisplayCut[DisplayAt - 4 + I] = uint8_t(Shorter >> (24 - 8 * I));
    const std::vector<TNoState> Cases = {
        {"nothing", {}},
        {"the magic alone", Cut(8)},
        {"cut inside the LCD", Cut(40)},
        {"cut before its last byte", Cut(Good.size() - 1)},
        {"a byte more", Longer},
        {"another magic", OtherMagic},
        {"a port of two bytes", PortOfTwoBytes},
        {"a length past the end", LcdLengthWrapped},
        {"a display of no controller", NoController},
        {"a display cut inside its panel", DisplayCut},
    };
    ExpectEachChangesNothing(Cases);
}

// The third form: named parts, each after its name's length and its own.
std::vector<uint8_t> ThirdForm(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& Parts)
{
    std::vector<uint8_t> Bytes = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '3'};
    for (const auto& [Name, Part] : Parts) {
        Bytes.push_back(uint8_t(Name.size()));
        Bytes.insert(Bytes.end(), Name.begin(), Name.end());
        for (size_t I = 4; I-- > 0;)
            Bytes.push_back(uint8_t(Part.size() >> (8 * I)));
        Bytes.insert(Bytes.end(), Part.begin(), Part.end());
    }
    return Bytes;
}

// A part of no device, twice, damaged (another display's too, which this run
// does not load), or cut: the whole state is refused, the bench unchanged.
TEST(BenchState, ThirdFormBytesThatAreNoStateChangeNothing)
{
    TSimulatedBench Used;
    UseBench(Used);
    const std::vector<uint8_t> Port = {Used.Bench.DataRegister()}, Lcd = Used.Lcd.SavedState();
    std::vector<uint8_t> Tft = {0, 240, 1, 64, 0, 0, 0, 0}; // 240x320
    const std::vector<uint8_t> Cells
        = TSimulatedBench::NewDisplay(TDisplayController::Ili9341, {240, 320, 0, 0})->SavedState();
    Tft.insert(Tft.end(), Cells.begin(), Cells.end());
    std::vector<uint8_t> TftOfBadCells = Tft;
    TftOfBadCells[8] = 64; // a 6-bit level
    std::vector<uint8_t> TftPastItsRam = Tft;
    TftPastItsRam[7] = 1; // one row down: 320 rows from row 1
    const std::vector<uint8_t> Good = ThirdForm({{"port", Port}, {"lcd", Lcd}, {"ili9341", Tft}});
    ASSERT_TRUE(LoadBenchState(Used, Good));
    std::vector<uint8_t> NamePastTheEnd = ThirdForm({{"port", Port}});
    NamePastTheEnd.push_back(9);
    NamePastTheEnd.push_back('l');
    const std::vector<TNoState> Cases = {
        {"no part", ThirdForm({})},
        {"no port", ThirdForm({{"lcd", Lcd}})},
        {"a port of two bytes", ThirdForm({{"port", {0x0C, 0x0C}}, {"lcd", Lcd}})},
        {"a part of no device", ThirdForm({{"port", Port}, {"vs1002", Lcd}})},
        {"a name in capitals", ThirdForm({{"port", Port}, {"LCD", Lcd}})},
        {"a part twice", ThirdForm({{"port", Port}, {"lcd", Lcd}, {"lcd", Lcd}})},
        {"a damaged LCD", ThirdForm({{"port", Port}, {"lcd", {1, 2, 3}}})},
        {"a damaged VS1001 after a good LCD", ThirdForm({{"port", Port}, {"lcd", Lcd}, {"vs1001", {1}}})},
        {"this run's display damaged after a good LCD",
            ThirdForm({{"port", Port}, {"lcd", Lcd}, {"ssd1306", {0, 128, 0, 64, 0, 0, 0, 0, 1}}})},
        {"another display's damaged cells", ThirdForm({{"port", Port}, {"lcd", Lcd}, {"ili9341", TftOfBadCells}})},
        {"another display past its RAM", ThirdForm({{"port", Port}, {"ili9341", TftPastItsRam}})},
        {"a name past the end", NamePastTheEnd},
        {"cut before its last byte", std::vector<uint8_t>(Good.begin(), Good.end() - 1)},
    };
    ExpectEachChangesNothing(Cases);
}

// A state written before the displays (two-byte lengths, no display) still
// loads, the display left at power-on.
TEST(BenchState, TheFirstFormStillLoads)
{
    TSimulatedBench Used;
    TSession Session(Used.Bench, Used.Bench.Clock());
    Used.Pin(TDevice::Lcd);
    LcdInitialise(Session);
    LcdSendScreen(Session, Picture());
    const std::vector<uint8_t> Bytes
        = EarlierForm('1', {{Used.Bench.DataRegister()}, Used.Lcd.SavedState(), Used.Decoder.SavedState()});
    TSimulatedBench Next;
    std::string Note;
    ASSERT_TRUE(LoadBenchState(Next, Bytes, &Note));
    EXPECT_EQ(Next.Lcd.Ram(), Picture());
    EXPECT_EQ(Note, "");
}

// The display comes back when the next run names the same module; another
// module starts at power-on, and the note says which was kept.
TEST(BenchState, TheDisplayComesBackForTheSameModuleAlone)
{
    const TDisplayPanel Panel{135, 240, 52, 40};
    TSimulatedBench Used;
    Used.ChooseDisplay(TDisplayController::St7789, Panel);
    const std::vector<uint8_t> Ram = Used.Display().RamBytes();
    const std::vector<uint8_t> Bytes = BenchStateBytes(Used);

    TSimulatedBench Same;
    Same.ChooseDisplay(TDisplayController::St7789, Panel);
    Same.PowerCycle(); // new noise in its RAM
    ASSERT_NE(Same.Display().RamBytes(), Ram);
    std::string Note;
    ASSERT_TRUE(LoadBenchState(Same, Bytes, &Note));
    EXPECT_EQ(Same.Display().RamBytes(), Ram);
    EXPECT_EQ(Note, "");

    TSimulatedBench Other;
    Other.ChooseDisplay(TDisplayController::St7789, {240, 240, 0, 0});
    const std::vector<uint8_t> OtherRam = Other.Display().RamBytes();
    ASSERT_TRUE(LoadBenchState(Other, Bytes, &Note));
    EXPECT_EQ(Other.Display().RamBytes(), OtherRam);
    EXPECT_EQ(Note, "the bench state held an ST7789 135x240+52+40; this run's ST7789 240x240 starts at power-on");
}

// A controller the state holds no part for starts at power-on, and the note
// names every display the state kept instead.
TEST(BenchState, TheNoteNamesEveryDisplayKept)
{
    std::vector<uint8_t> Kept = StateOfAUsedBench();
    for (const TDisplayController Controller : {TDisplayController::Ili9341, TDisplayController::Ssd1306}) {
        TSimulatedBench Sim;
        Sim.ChooseDisplay(Controller, DefaultPanel(Controller));
        TBenchState State;
        ASSERT_TRUE(State.Load(Sim, Kept));
        Kept = State.Bytes(Sim, TDevice::Display);
    }
    TSimulatedBench Other;
    Other.ChooseDisplay(TDisplayController::St7789, DefaultPanel(TDisplayController::St7789));
    const std::vector<uint8_t> PowerOn = Other.Display().RamBytes();
    std::string Note;
    ASSERT_TRUE(LoadBenchState(Other, Kept, &Note));
    EXPECT_EQ(Other.Display().RamBytes(), PowerOn);
    EXPECT_EQ(Note,
        "the bench state held an SSD1306 128x64 and an ILI9341 240x320; this run's ST7789 240x240 starts at "
        "power-on");
}

// One file through runs on other devices, as the command line chains them:
// an ILI9341's RAM, the LCD's picture and the VS1001's volume come back after
// every run that did not use them, and what each run did is kept too.
TEST(BenchState, EachDevicesPartIsKeptWhenAnotherIsUsed)
{
    const TDisplayPanel Tft = DefaultPanel(TDisplayController::Ili9341);
    TSimulatedBench First;
    First.ChooseDisplay(TDisplayController::Ili9341, Tft);
    UseBench(First);
    const std::vector<uint8_t> TftRam = First.Display().RamBytes();
    std::vector<uint8_t> Kept = BenchStateBytes(First);
    std::array<uint8_t, 504> LcdRam = Picture();
    uint16_t Volume = 0x1428;
    std::array<uint8_t, 504> Dark{};
    Dark.fill(0xFF);
    const struct {
        const char* Name;
        TDevice Device;
        std::function<void(TSimulatedBench&, TSession&)> Act;
    } Runs[] = {
        {"lcd", TDevice::Lcd,
            [&](TSimulatedBench&, TSession& Session) {
                LcdInitialise(Session);
                LcdSendScreen(Session, Dark);
                LcdRam = Dark;
            }},
        {"decoder", TDevice::Decoder,
            [&](TSimulatedBench&, TSession& Session) {
                Vs1001WriteRegister(Session, Vs1001::Volume, 0x3030, TWordForm::OneWord);
                Volume = 0x3030;
            }},
        {"spi", TDevice::SpiFlash, [](TSimulatedBench&, TSession&) {}},
        {"another display", TDevice::Display,
            [](TSimulatedBench& Sim, TSession&) {
                ASSERT_EQ(Sim.Display().Controller(), TDisplayController::Ssd1306);
            }},
    };
    for (const auto& Run : Runs) {
        SCOPED_TRACE(Run.Name);
        TSimulatedBench Sim;
        Sim.Pin(Run.Device);
        TBenchState State;
        ASSERT_TRUE(State.Load(Sim, Kept));
        TSession Session(Sim.Bench, Sim.Bench.Clock());
        Run.Act(Sim, Session);
        Kept = State.Bytes(Sim, Run.Device);

        TSimulatedBench Next;
        Next.ChooseDisplay(TDisplayController::Ili9341, Tft);
        Next.PowerCycle(); // new noise in its RAM
        std::string Note;
        ASSERT_TRUE(LoadBenchState(Next, Kept, &Note));
        EXPECT_EQ(Note, "");
        EXPECT_EQ(Next.Display().RamBytes(), TftRam) << "the display's RAM was thrown away";
        EXPECT_EQ(Next.Lcd.Ram(), LcdRam);
        EXPECT_EQ(Next.Decoder.Register(Vs1001::Volume), Volume);
    }
}

// Every word of the chip's WRAM written (the instruction RAM's two halves
// each), as a plugin may.
void FillWram(TSimulatedBench& Sim, TVs10xxChip Chip)
{
    Sim.Pin(TSimulatedBench::DeviceOf(Chip));
    TSession Session(Sim.Bench, Sim.Bench.Clock());
    Vs10xxWriteRegister(Session, Vs10xx::WramAddr, 0);
    for (uint32_t Address = 0; Address <= 0xFFFF; ++Address)
        for (int Half = Address >= Vs10xx::InstructionFirst && Address <= Vs10xx::InstructionLast ? 2 : 1; Half-- > 0;)
            Vs10xxWriteRegister(Session, Vs10xx::Wram, uint16_t(Address * 7 + Half));
}

// A state that holds every device, each display controller with its whole
// RAM and both newer decoders with their whole WRAM, is one the next run
// takes, and gives each its own back.
TEST(BenchState, EveryDeviceAtOnceFitsInAState)
{
    TSimulatedBench Decoders;
    UseBench(Decoders);
    std::map<TVs10xxChip, std::vector<uint8_t>> Wram;
    for (const TVs10xxChip Chip : {TVs10xxChip::Vs1003, TVs10xxChip::Vs1053}) {
        FillWram(Decoders, Chip);
        Wram[Chip] = Decoders.Vs10xxOf(Chip).SavedState();
    }
    std::vector<uint8_t> Kept = BenchStateBytes(Decoders);
    std::map<TDisplayController, std::vector<uint8_t>> Rams;
    for (const TDisplayControllerFacts& Facts : DisplayControllers) {
        TSimulatedBench Sim;
        Sim.ChooseDisplay(Facts.Controller, {Facts.RamColumns, Facts.RamRows, 0, 0});
        Sim.Pin(TDevice::Display);
        TBenchState State;
        ASSERT_TRUE(State.Load(Sim, Kept));
        Sim.PowerCycle();
        Rams[Facts.Controller] = Sim.Display().RamBytes();
        Kept = State.Bytes(Sim, TDevice::Display);
    }
    EXPECT_LE(Kept.size(), MostBenchStateBytes);
    for (const TDisplayControllerFacts& Facts : DisplayControllers) {
        SCOPED_TRACE(Facts.Title);
        TSimulatedBench Next;
        Next.ChooseDisplay(Facts.Controller, {Facts.RamColumns, Facts.RamRows, 0, 0});
        ASSERT_TRUE(LoadBenchState(Next, Kept));
        EXPECT_EQ(Next.Display().RamBytes(), Rams[Facts.Controller]);
        EXPECT_EQ(Next.Lcd.Ram(), Picture());
        for (const TVs10xxChip Chip : {TVs10xxChip::Vs1003, TVs10xxChip::Vs1053})
            EXPECT_EQ(Next.Vs10xxOf(Chip).SavedState(), Wram[Chip]);
    }
}

} // namespace
