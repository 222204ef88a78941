// korvane-cli display and replay --device for the OLEDs and TFTs: our own
// drawing, recorded through the bench's trace as VCD and as a sigrok session,
// replays to the same RAM, whole or caught midway; a capture with a command
// the chip lacks is said; wrong options and inputs are refused with one line.
#include "CliScratch.h"

#include "capture/VcdWriter.h"
#include "display/DisplayDriver.h"
#include "port/ParallelPortFunctions.h"
#include "port/SPIFunctions.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "support/GlassTurn.h"

#include <QImage>

#include <cstdio>
#include <regex>
#include <sys/stat.h>

namespace {

std::vector<int> JsonRam(const std::string& Json)
{
    std::vector<int> Numbers;
    const size_t Start = Json.find("\"ram\": [");
    if (Start == std::string::npos)
        return Numbers;
    size_t At = Start + 8;
    while (At < Json.size() && Json[At] != ']') {
        size_t End = 0;
        Numbers.push_back(std::stoi(Json.substr(At, 4), &End));
        At += End;
        while (At < Json.size() && (Json[At] == ',' || Json[At] == ' '))
            ++At;
    }
    return Numbers;
}

struct TReplayCase {
    const char* Name;
    TDisplayController Controller;
    TDisplayPanel Panel;
    int Rotation;
    bool Midway; // the trace starts after the set-up
    bool Session; // through sigrok-cli's session file
};

class DisplayReplay : public TCliScratch, public ::testing::WithParamInterface<TReplayCase> { };

// A frame of colours that shows every mistake of place or order.
TDisplayFrame Pattern(const TDisplaySetup& Setup)
{
    TDisplayFrame Frame(FrameWidth(Setup), FrameHeight(Setup));
    for (int Y = 0; Y < Frame.Height; ++Y)
        for (int X = 0; X < Frame.Width; ++X)
            Frame.Set(X, Y, (X * 7 + Y * 3) % 5 == 0 ? 0xFFFFFF : uint32_t(X * 9 << 16 | Y * 5 << 8 | (X ^ Y)));
    return Frame;
}

TEST_P(DisplayReplay, OurOwnDrawingReplaysToTheSameRam)
{
    const TReplayCase& Case = GetParam();
    const TDisplaySetup Setup{Case.Controller, Case.Panel, Case.Rotation};
    std::vector<uint8_t> Live;
    {
        TSimulatedBench Sim;
        Sim.ChooseDisplay(Case.Controller, Case.Panel);
        Sim.Pin(TSimulatedBench::TDevice::Display);
        TSession Session(Sim.Bench, Sim.Bench.Clock());
        OpenPortAccess(Session);
        TVcdFile Vcd(At("drawing.vcd"));
        if (!Case.Midway)
            Sim.Bench.AttachTraceSink(&Vcd);
        DisplayInitialise(Session, Setup);
        if (Case.Midway)
            Sim.Bench.AttachTraceSink(&Vcd);
        DisplaySendFrame(Session, Setup, Pattern(Setup));
        Session.Port().Flush();
        Sim.Bench.Advance(10'000);
        Sim.Bench.AttachTraceSink(nullptr);
        Vcd.Finish();
        Live = Sim.Display().RamBytes();
        ASSERT_TRUE(Sim.Log.Entries().empty()) << Sim.Log.Entries().front().Text;
    }
    std::string Capture = "{dir}/drawing.vcd";
    if (Case.Session) {
        ASSERT_EQ(
            system(("sigrok-cli -I vcd:downsample=1000 -i " + At("drawing.vcd") + " -O srzip -o " + At("drawing.sr"))
                       .c_str()),
            0)
            << "sigrok-cli is needed";
        Capture = "{dir}/drawing.sr";
    }
    std::vector<std::string> Arguments
        = {"--json", "replay", Capture, "--device", DisplayControllerFacts(Case.Controller).Name, "--panel",
            std::to_string(Case.Panel.Width) + "x" + std::to_string(Case.Panel.Height) + "+"
                + std::to_string(Case.Panel.X) + "+" + std::to_string(Case.Panel.Y),
            "--lcd-image", "{dir}/glass.png"};
    if (!Case.Midway)
        Arguments.push_back("--power-on");
    const auto Result = Run(Arguments);
    ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
    // Caught midway, what the model took from the capture is all it says.
    const bool Takes = Case.Midway;
    EXPECT_NE(Result.Out.find(std::string("\"bench_log_entries\": ") + (Takes ? "1" : "0")), std::string::npos)
        << Result.Out.substr(0, 2000);
    EXPECT_NE(Result.Out.find("\"disagreements\": 0"), std::string::npos);
    EXPECT_EQ(FileText(At("glass.png")).substr(1, 3), "PNG");
    const std::vector<int> Replayed = JsonRam(Result.Out);
    ASSERT_EQ(Replayed.size(), Live.size());
    // The panel's cells: the rest hold what each power-on left.
    const TDisplayControllerFacts& Facts = DisplayControllerFacts(Case.Controller);
    size_t Differ = 0;
    for (size_t I = 0; I < Live.size(); ++I) {
        const size_t Cell = Facts.Colour ? I / 3 : I;
        const int Column = int(Facts.Colour ? Cell % size_t(Facts.RamColumns) : Cell % size_t(Facts.RamColumns));
        const int Row = int(Facts.Colour ? Cell / size_t(Facts.RamColumns) : Cell / size_t(Facts.RamColumns) * 8);
        const bool OnPanel = Column >= Case.Panel.X && Column < Case.Panel.X + Case.Panel.Width && Row >= Case.Panel.Y
            && Row < Case.Panel.Y + Case.Panel.Height;
        if (OnPanel && Replayed[I] != Live[I] && ++Differ <= 3)
            ADD_FAILURE() << "RAM byte " << I << ": live " << int(Live[I]) << ", replayed " << Replayed[I];
    }
    EXPECT_EQ(Differ, 0u);
    if (Case.Midway) {
        EXPECT_NE(Result.Out.find(Facts.Colour ? "pixels taken as 16-bit" : "addressing taken as horizontal"),
            std::string::npos)
            << Result.Out.substr(0, 1000);
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, DisplayReplay,
    ::testing::Values(TReplayCase{"Ssd1306Vcd", TDisplayController::Ssd1306, {128, 64, 0, 0}, 0, false, false},
        TReplayCase{"Ssd1306MidwayVcd", TDisplayController::Ssd1306, {128, 64, 0, 0}, 0, true, false},
        TReplayCase{"Ssd1306MidwaySession", TDisplayController::Ssd1306, {128, 32, 0, 0}, 0, true, true},
        TReplayCase{"Sh1106Session", TDisplayController::Sh1106, {128, 64, 2, 0}, 2, false, true},
        TReplayCase{"St7735Vcd", TDisplayController::St7735, {40, 30, 2, 1}, 1, false, false},
        // Caught midway, MADCTL is as reset: the drawing is not turned.
        TReplayCase{"St7789MidwayVcd", TDisplayController::St7789, {24, 40, 52, 40}, 0, true, false},
        TReplayCase{"Ili9341Session", TDisplayController::Ili9341, {32, 24, 100, 200}, 0, false, true},
        TReplayCase{"Ili9341Turned", TDisplayController::Ili9341, {32, 24, 0, 0}, 1, false, false},
        TReplayCase{"Ili9341MidwaySession", TDisplayController::Ili9341, {32, 24, 0, 0}, 0, true, true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A capture holding a command the chip lacks: said in the log, with the
// command's byte, on VCD and on a session file alike.
TEST_F(TCliScratch, AReplayedUnknownCommandIsSaid)
{
    {
        TSimulatedBench Sim;
        Sim.ChooseDisplay(TDisplayController::St7735, DefaultPanel(TDisplayController::St7735));
        Sim.Pin(TSimulatedBench::TDevice::Display);
        TSession Session(Sim.Bench, Sim.Bench.Clock());
        OpenPortAccess(Session);
        TVcdFile Vcd(At("unknown.vcd"));
        Sim.Bench.AttachTraceSink(&Vcd);
        DisplayInitialise(Session, {TDisplayController::St7735, DefaultPanel(TDisplayController::St7735)});
        // The ILI9341's power control B, which the ST7735 has not.
        ClearPortBit(Session.Port(), DataPort, PinDC);
        ClearPortBit(Session.Port(), DataPort, PinChipEnable);
        SPISend(Session.Port(), 0xCF, 8, 1);
        SetPortBit(Session.Port(), DataPort, PinChipEnable);
        Sim.Bench.Advance(10'000);
        Sim.Bench.AttachTraceSink(nullptr);
        Vcd.Finish();
    }
    ASSERT_EQ(
        system(
            ("sigrok-cli -I vcd:downsample=1000 -i " + At("unknown.vcd") + " -O srzip -o " + At("unknown.sr")).c_str()),
        0);
    for (const char* Capture : {"{dir}/unknown.vcd", "{dir}/unknown.sr"}) {
        const auto Result = Run({"--bench-log", "replay", Capture, "--device", "st7735", "--power-on"});
        ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_NE(Result.Err.find("ST7735: unknown command CF ignored, with its parameters: the ST7735 has none"),
            std::string::npos)
            << Capture << ": " << Result.Err;
    }
}

using CliDisplay = TCliScratch;

TEST_F(CliDisplay, TheGlassAndTheStateCarryBetweenRuns)
{
    ASSERT_EQ(Run({"display", "--controller", "ili9341", "--bench-state", "{dir}/bench", "init"}).ExitCode, 0);
    const auto Text = Run({"display", "--controller", "ili9341", "--bench-state", "{dir}/bench", "--lcd-image",
        "{dir}/glass.png", "text", "Hi", "--scale", "4", "--colour", "red"});
    ASSERT_EQ(Text.ExitCode, 0) << Text.Err;
    EXPECT_EQ(Text.Out, "sent the text to the ILI9341 240x320\n");
    QImage Glass(QString::fromStdString(At("glass.png")));
    ASSERT_EQ(Glass.size(), QSize(488, 648)) << "twice the panel, in a 4-pixel bezel";
    // The H's first column, four dots wide, red; the background black.
    EXPECT_EQ(Glass.pixel(4 + 2 * 1, 4 + 2 * 6) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(Glass.pixel(4 + 2 * 100, 4 + 2 * 100) & 0xFFFFFF, 0u);
    // Another controller starts at power-on, and says so.
    const auto Other = Run({"display", "--controller", "ssd1306", "--bench-state", "{dir}/bench", "clear"});
    ASSERT_EQ(Other.ExitCode, 0) << Other.Err;
    EXPECT_EQ(Other.Err,
        "korvane-cli: the bench state held an ILI9341 240x320; this run's SSD1306 128x64 starts at power-on\n");
}

TEST_F(CliDisplay, ExportImageWritesTheLayoutsTheLibrariesUse)
{
    QImage Picture(16, 8, QImage::Format_RGB32);
    Picture.fill(Qt::black);
    Picture.setPixel(0, 0, 0xFFFFFFFF);
    Picture.setPixel(9, 7, 0xFFFFFFFF);
    ASSERT_TRUE(Picture.save(QString::fromStdString(At("dot.png"))));
    // The arrays drawBitmap and drawXBMP read from flash are PROGMEM; the
    // page buffer stays in RAM.
    const struct {
        const char* Layout;
        const char* Has;
    } Cases[] = {
        {"pages", " = {\n    0x01, 0x00"},
        {"rows-msb", " PROGMEM = {\n    0x80, 0x00"},
        {"rows-lsb", " PROGMEM = {\n    0x01, 0x00"},
    };
    for (const auto& Case : Cases) {
        const auto Result = Run({"display", "--controller", "ssd1306", "--panel", "16x8", "export-image",
            "{dir}/dot.png", "{dir}/dot.c", "--layout", Case.Layout, "--dither", "threshold", "--name", "dot"});
        ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
        const std::string Text = FileText(At("dot.c"));
        EXPECT_NE(Text.find("const uint8_t dot[16]" + std::string(Case.Has)), std::string::npos) << Case.Layout << "\n"
                                                                                                 << Text;
    }
    const auto Words
        = Run({"display", "--controller", "st7789", "--panel", "2x1", "export-image", "{dir}/dot.png", "{dir}/dot.c"});
    ASSERT_EQ(Words.ExitCode, 0) << Words.Err;
    EXPECT_NE(FileText(At("dot.c")).find("const uint16_t frame[2] PROGMEM = {\n    0x"), std::string::npos);
    const auto Raw = Run({"display", "--controller", "st7789", "--panel", "16x8", "export-image", "{dir}/dot.png",
        "{dir}/dot.raw", "--raw", "--layout", "rgb565-be"});
    ASSERT_EQ(Raw.ExitCode, 0) << Raw.Err;
    const std::string Bytes = FileText(At("dot.raw"));
    ASSERT_EQ(Bytes.size(), 16u * 8 * 2);
    EXPECT_EQ(Bytes.substr(0, 4), std::string("\xFF\xFF\x00\x00", 4));
}

// A kept glass set up upright, then drawn turned: the rotation goes with the
// frame, which lands whole and turned, with nothing lost.
TEST_F(CliDisplay, ARotationChosenAfterInitIsDrawnTurned)
{
    const struct {
        const char* Controller;
        int Width, Height; // the panel
        int Rotation;
    } Cases[] = {{"ili9341", 240, 320, 1}, {"ili9341", 240, 320, 2}, {"ili9341", 240, 320, 3}, {"st7789", 240, 240, 1},
        {"ssd1306", 128, 64, 1}};
    for (const auto& Case : Cases) {
        const std::string Named = std::string(Case.Controller) + " turned " + std::to_string(Case.Rotation * 90);
        std::remove(At("bench").c_str());
        const std::vector<std::string> Display
            = {"display", "--controller", Case.Controller, "--bench-state", "{dir}/bench"};
        auto Init = Display;
        Init.push_back("init");
        ASSERT_EQ(Run(Init).ExitCode, 0) << Named;
        // The frame's corners marked: a block at its top left, a dot at its
        // bottom right, on black.
        const bool Across = Case.Rotation & 1;
        const int FrameW = Across ? Case.Height : Case.Width, FrameH = Across ? Case.Width : Case.Height;
        QImage Picture(FrameW, FrameH, QImage::Format_RGB32);
        Picture.fill(Qt::black);
        for (int Y = 0; Y < 8; ++Y)
            for (int X = 0; X < 8; ++X)
                Picture.setPixel(X, Y, 0xFFFFFFFF);
        Picture.setPixel(FrameW - 1, FrameH - 1, 0xFFFFFFFF);
        ASSERT_TRUE(Picture.save(QString::fromStdString(At("corners.png"))));
        auto Turned = Display;
        Turned.insert(Turned.end(),
            {"--bench-log", "--lcd-image", "{dir}/glass.png", "--rotation", std::to_string(Case.Rotation * 90), "image",
                "{dir}/corners.png", "--dither", "threshold"});
        const auto Result = Run(Turned);
        ASSERT_EQ(Result.ExitCode, 0) << Named << ": " << Result.Err;
        EXPECT_EQ(Result.Err, "") << Named << ": nothing said, nothing lost";
        QImage Glass(QString::fromStdString(At("glass.png")));
        const int Scale = (Glass.width() - 8) / Case.Width;
        const auto Shown = [&](int X, int Y) {
            const auto [GX, GY] = OnGlass(Case.Width, Case.Height, Case.Rotation, X, Y);
            return qGray(Glass.pixel(4 + Scale * GX + Scale / 2, 4 + Scale * GY + Scale / 2)) > 128;
        };
        EXPECT_TRUE(Shown(3, 3)) << Named << ": the block at the frame's top left";
        EXPECT_TRUE(Shown(FrameW - 1, FrameH - 1)) << Named << ": the frame's last pixel";
        EXPECT_FALSE(Shown(FrameW - 1, 3)) << Named;
        EXPECT_FALSE(Shown(3, FrameH - 1)) << Named;
    }
}

// The README's example as written: init, then the drawing. Without init the
// glass stays dark, and the run says so once.
// Four coloured quadrants of a W x H frame and a mark off the centre: any
// mirror, turn or exchange of red and blue shows.
uint32_t QuadrantColour(int W, int H, int X, int Y)
{
    if (X >= W / 5 && X < W / 5 + 3 && Y >= H / 4 && Y < H / 4 + 5)
        return 0xFFFF00;
    return Y < H / 2 ? (X < W / 2 ? 0xFF0000 : 0x00FF00) : (X < W / 2 ? 0x0000FF : 0xFFFFFF);
}

// The glass a module showed the quadrants on, turned by the rotation: each
// quadrant and the mark where a person sees them, in their colours (on the
// OLEDs, lit where the colour is light).
void ExpectQuadrantsUpright(const QImage& Glass, const TDisplayModule& Module, int Rotation, const std::string& Named)
{
    const int W = Module.Panel.Width, H = Module.Panel.Height;
    const int FrameW = Rotation & 1 ? H : W, FrameH = Rotation & 1 ? W : H;
    const int Scale = (Glass.width() - 8) / W;
    const bool OneBit = !DisplayControllerFacts(Module.Controller).Colour;
    const std::pair<int, int> Places[]
        = {{FrameW / 4, FrameH / 8}, {3 * FrameW / 4, FrameH / 8}, {FrameW / 4, 7 * FrameH / 8},
            {3 * FrameW / 4, 7 * FrameH / 8}, {FrameW / 5 + 1, FrameH / 4 + 2}, {4 * FrameW / 5 - 2, FrameH / 4 + 2}};
    for (const auto& [X, Y] : Places) {
        const auto [GX, GY] = OnGlass(W, H, Rotation, X, Y);
        const QRgb Shown = Glass.pixel(4 + Scale * GX + Scale / 2, 4 + Scale * GY + Scale / 2);
        const uint32_t Colour = QuadrantColour(FrameW, FrameH, X, Y);
        if (OneBit)
            EXPECT_EQ(qGray(Shown) > 128, GreyOf(Colour) >= HalfGrey) << Named << " at " << X << "," << Y;
        else
            EXPECT_EQ(Shown & 0xFFFFFF, Colour) << Named << " at " << X << "," << Y;
    }
}

void SaveQuadrants(const std::string& Path, int W, int H)
{
    QImage Picture(W, H, QImage::Format_RGB32);
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X)
            Picture.setPixel(X, Y, 0xFF000000 | QuadrantColour(W, H, X, Y));
    ASSERT_TRUE(Picture.save(QString::fromStdString(Path)));
}

// Every module, in every rotation: the quadrants sent by 'display --module
// NAME image' show upright, unmirrored and in their colours.
TEST_F(CliDisplay, APictureShowsUprightOnEveryModuleInEveryRotation)
{
    for (const TDisplayModule& Module : DisplayModules)
        for (int Rotation = 0; Rotation < 4; ++Rotation) {
            const std::string Named = std::string(Module.Name) + " turned " + std::to_string(Rotation * 90);
            std::remove(At("bench").c_str());
            const std::vector<std::string> Display = {"display", "--module", Module.Name, "--bench-state",
                "{dir}/bench", "--rotation", std::to_string(Rotation * 90)};
            auto Init = Display;
            Init.push_back("init");
            const auto Initialised = Run(Init);
            ASSERT_EQ(Initialised.ExitCode, 0) << Named << ": " << Initialised.Err;
            const bool Across = Rotation & 1;
            SaveQuadrants(At("quadrants.png"), Across ? Module.Panel.Height : Module.Panel.Width,
                Across ? Module.Panel.Width : Module.Panel.Height);
            auto Image = Display;
            Image.insert(Image.end(),
                {"--bench-log", "--lcd-image", "{dir}/glass.png", "image", "{dir}/quadrants.png", "--dither",
                    "threshold"});
            const auto Result = Run(Image);
            ASSERT_EQ(Result.ExitCode, 0) << Named << ": " << Result.Err;
            EXPECT_EQ(Result.Err, "") << Named;
            ExpectQuadrantsUpright(QImage(QString::fromStdString(At("glass.png"))), Module, Rotation, Named);
        }
}

// The bytes a module is sent (Adafruit's MADCTL and window, which our
// driver sends), recorded and replayed with --module: the glass shows the
// drawing as the module does; the black tab in every rotation, its
// mirrors over 128 x 160. Caught midway from a program that sends MADCTL
// once, the chip is taken as its module's drivers leave it: upright.
TEST_F(CliDisplay, AReplayWithTheModuleShowsItsGlass)
{
    const struct {
        const char* Module;
        int Rotation;
        bool Midway = false;
    } Cases[] = {{"st7735-128x160-black", 0}, {"st7735-128x160-black", 1}, {"st7735-128x160-black", 2},
        {"st7735-128x160-black", 3}, {"st7735-128x160-green", 1}, {"ili9341-240x320", 0}, {"st7789-135x240", 3},
        {"ili9341-240x320", 0, true}, {"st7735-128x160-green", 0, true}, {"st7789-240x240", 0, true}};
    for (const auto& Case : Cases) {
        const TDisplayModule& Module = *DisplayModuleNamed(Case.Module);
        const std::string Named = std::string(Case.Module) + " turned " + std::to_string(Case.Rotation * 90)
            + (Case.Midway ? " midway" : "");
        const TDisplaySetup Setup = ModuleSetup(Module, Case.Rotation);
        {
            TSimulatedBench Sim;
            Sim.ChooseDisplay(Setup.Controller, Setup.Panel, Setup.Mount);
            Sim.Pin(TSimulatedBench::TDevice::Display);
            TSession Session(Sim.Bench, Sim.Bench.Clock());
            OpenPortAccess(Session);
            TVcdFile Vcd(At("module.vcd"));
            TDisplayTold Told;
            if (!Case.Midway)
                Sim.Bench.AttachTraceSink(&Vcd);
            DisplayInitialise(Session, Setup, &Told);
            Session.Port().Flush();
            if (Case.Midway)
                Sim.Bench.AttachTraceSink(&Vcd);
            TDisplayFrame Frame(FrameWidth(Setup), FrameHeight(Setup));
            for (int Y = 0; Y < Frame.Height; ++Y)
                for (int X = 0; X < Frame.Width; ++X)
                    Frame.Set(X, Y, QuadrantColour(Frame.Width, Frame.Height, X, Y));
            DisplaySendFrame(Session, Setup, Frame, &Told);
            Session.Port().Flush();
            Sim.Bench.Advance(10'000);
            Sim.Bench.AttachTraceSink(nullptr);
            Vcd.Finish();
        }
        std::vector<std::string> Replay = {"--json", "replay", "{dir}/module.vcd", "--device",
            DisplayControllerFacts(Module.Controller).Name, "--module", Case.Module, "--lcd-image", "{dir}/glass.png"};
        if (!Case.Midway)
            Replay.push_back("--power-on");
        const auto Result = Run(Replay);
        ASSERT_EQ(Result.ExitCode, 0) << Named << ": " << Result.Err;
        if (Case.Midway)
            EXPECT_NE(Result.Out.find("upright on the module's glass, as its drivers begin"), std::string::npos)
                << Named << ": " << Result.Out.substr(0, 1500);
        ExpectQuadrantsUpright(QImage(QString::fromStdString(At("glass.png"))), Module, Case.Rotation, Named);
    }
}

TEST_F(CliDisplay, ADrawingOnAGlassThatIsOffSaysSoOnce)
{
    const auto Dark = Run({"display", "--controller", "ssd1306", "--bench-state", "{dir}/b.state", "--lcd-image",
        "{dir}/dark.png", "text", "Hello"});
    ASSERT_EQ(Dark.ExitCode, 0) << Dark.Err;
    EXPECT_EQ(Dark.Err,
        "korvane-cli: the SSD1306 128x64 is off (asleep or its display off, as before any init): its glass shows "
        "nothing; 'display init' wakes it\n");
    ASSERT_EQ(Run({"--bench-state", "{dir}/b.state", "display", "--controller", "ssd1306", "init"}).ExitCode, 0);
    const auto Lit = Run({"--bench-state", "{dir}/b.state", "--lcd-image", "{dir}/lit.png", "display", "--controller",
        "ssd1306", "fill", "white"});
    ASSERT_EQ(Lit.ExitCode, 0) << Lit.Err;
    EXPECT_EQ(Lit.Err, "");
    EXPECT_GT(qGray(QImage(QString::fromStdString(At("lit.png"))).pixel(100, 100)), 128);
    EXPECT_LT(qGray(QImage(QString::fromStdString(At("dark.png"))).pixel(100, 100)), 64);
}

// A one-bit panel lights a colour from half grey up, as a picture's
// threshold, and a fill the threshold decided says what it made of it.
TEST_F(CliDisplay, AOneBitPanelsFillSaysWhatTheThresholdMadeOfTheColour)
{
    ASSERT_EQ(Run({"--bench-state", "{dir}/b.state", "display", "--controller", "ssd1306", "init"}).ExitCode, 0);
    const struct {
        const char* Colour;
        const char* Says;
        bool Lit;
    } Cases[] = {{"#404040", " (unlit: its grey 64 is below the one-bit panel's half grey, 128)", false},
        {"#C0C0C0", " (lit: its grey 192 is at least the one-bit panel's half grey, 128)", true},
        {"red", " (unlit: its grey 87 is below the one-bit panel's half grey, 128)", false}, {"white", "", true},
        {"black", "", false}};
    for (const auto& Case : Cases) {
        const auto Result = Run({"--bench-state", "{dir}/b.state", "--lcd-image", "{dir}/glass.png", "display",
            "--controller", "ssd1306", "fill", Case.Colour});
        ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
        EXPECT_EQ(Result.Out, "filled the SSD1306 128x64 with " + std::string(Case.Colour) + Case.Says + "\n");
        EXPECT_EQ(qGray(QImage(QString::fromStdString(At("glass.png"))).pixel(100, 100)) > 128, Case.Lit)
            << Case.Colour;
    }
}

// A picture that decodes past Qt's own 128 MB is read (ours is 256 MiB).
TEST_F(CliDisplay, ALargePictureIsReadWithinTheBound)
{
    const auto Result = Run({"display", "--controller", "ssd1306", "image", "{fixtures}/picture-6000x6000.png"});
    EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
}

// A 16 x 16 icon exported as itself, inverted if asked, and a TFT's frame
// in the pixel format asked when no layout is.
TEST_F(CliDisplay, ExportImageMakesSpritesInvertsAndFollowsThePixels)
{
    QImage Icon(16, 16, QImage::Format_RGB32);
    Icon.fill(Qt::black);
    Icon.setPixel(0, 0, 0xFFFFFFFF);
    Icon.setPixel(15, 15, 0xFFFFFFFF);
    ASSERT_TRUE(Icon.save(QString::fromStdString(At("icon.png"))));
    const auto Sprite = Run({"display", "--controller", "ssd1306", "export-image", "{dir}/icon.png", "{dir}/icon.c",
        "--sprite", "--layout", "rows-msb", "--name", "icon", "--dither", "threshold"});
    ASSERT_EQ(Sprite.ExitCode, 0) << Sprite.Err;
    EXPECT_EQ(Sprite.Out, "wrote the 16 x 16 sprite as rows-msb C array to " + At("icon.c") + "\n");
    EXPECT_NE(FileText(At("icon.c"))
                  .find("// Adafruit GFX: display.drawBitmap(x, y, icon, 16, 16, colour);\n"
                        "const uint8_t icon[32] PROGMEM = {\n    0x80, 0x00, 0x00,"),
        std::string::npos)
        << FileText(At("icon.c"));
    const auto Inverted = Run({"display", "--controller", "ssd1306", "export-image", "{dir}/icon.png", "{dir}/icon.xbm",
        "--sprite", "--invert", "--raw", "--layout", "rows-lsb", "--dither", "threshold"});
    ASSERT_EQ(Inverted.ExitCode, 0) << Inverted.Err;
    std::string Expected(32, '\xFF');
    Expected.front() = '\xFE';
    Expected.back() = '\x7F';
    EXPECT_EQ(FileText(At("icon.xbm")), Expected);
    // Larger than the panel, a sprite is fitted to it, keeping its shape.
    QImage Wide(512, 64, QImage::Format_RGB32);
    Wide.fill(Qt::white);
    ASSERT_TRUE(Wide.save(QString::fromStdString(At("wide.png"))));
    const auto Fitted = Run({"display", "--controller", "ssd1306", "export-image", "{dir}/wide.png", "{dir}/wide.bin",
        "--sprite", "--raw", "--layout", "rows-msb"});
    ASSERT_EQ(Fitted.ExitCode, 0) << Fitted.Err;
    EXPECT_EQ(FileText(At("wide.bin")), std::string(16 * 16, '\xFF'));

    const auto Rgb666 = Run({"--json", "display", "--controller", "st7735", "--panel", "2x1", "--pixels", "rgb666",
        "export-image", "{dir}/icon.png", "{dir}/frame.c"});
    ASSERT_EQ(Rgb666.ExitCode, 0) << Rgb666.Err;
    EXPECT_NE(Rgb666.Out.find("\"layout\": \"rgb666\""), std::string::npos) << Rgb666.Out;
    EXPECT_NE(FileText(At("frame.c")).find("RGB666 bytes in wire order"), std::string::npos);
    EXPECT_NE(FileText(At("frame.c")).find("const uint8_t frame[6] = {"), std::string::npos) << FileText(At("frame.c"));
}

// Wrong options and inputs: one line, exit 2, nothing written.
TEST_F(CliDisplay, WrongOptionsAndInputsAreRefused)
{
    WriteFile("broken.png", "\x89PNG\r\n\x1a\n broken");
    WriteFile("cut.png", FileText(Filled("{fixtures}/picture-6000x6000.png")).substr(0, 30000));
    WriteFile("empty.png", "");
    ASSERT_EQ(mkdir(At("folder.png").c_str(), 0755), 0);
    QImage Thin(30000, 1, QImage::Format_RGB32);
    Thin.fill(Qt::white);
    ASSERT_TRUE(Thin.save(QString::fromStdString(At("thin.png"))));
    const struct {
        std::vector<std::string> Arguments;
        std::string Says;
    } Cases[] = {
        {{"display", "init"}, "--controller is needed"},
        {{"display", "--module", "ili9341", "init"}, "--module is one of ssd1306-128x64, "},
        {{"display", "--module", "", "init"}, "--module is one of ssd1306-128x64, "},
        {{"display", "--module", "ILI9341-240x320", "init"}, "not 'ILI9341-240x320'"},
        {{"display", "--module", " ili9341-240x320", "init"}, "--module is one of"},
        {{"display", "--module", "ili9341-240x320\x1b[2J", "init"}, "not 'ili9341-240x320\\x1B[2J'"},
        {{"display", "--module", "ili9341-240x320", "--device", "st7735", "init"}, "--device"},
        {{"display", "--module", "ili9341-240x320", "--controller", "ili9341", "init"}, "one or the other"},
        {{"display", "--module", "st7789-135x240", "--panel", "135x240+52+40", "init"},
            "--panel is a bare controller's glass; the module st7789-135x240 has its own"},
        {{"display", "--module", "ssd1306-128x32", "--pixels", "rgb565", "init"}, "--pixels is the TFTs'"},
        {{"display", "--module", "st7735-80x160", "text", "Hi", "--x", "80"},
            "--x 80 is off the st7735-80x160's frame of 80 x 160 (0..79)"},
        {{"display", "--controller", "SSD1306", "init"}, "not 'SSD1306'"},
        {{"display", "--controller", "ssd1306", "--panel", "300x64", "init"},
            "--panel 300x64 does not fit the SSD1306's RAM of 128 x 64"},
        {{"display", "--controller", "ssd1306", "--panel", "128x32+0+4", "init"}, "starts inside a page"},
        {{"display", "--controller", "st7789", "--panel", "240x240+0+4294967376", "init"}, "is WxH or WxH+X+Y"},
        {{"display", "--controller", "st7789", "--panel", "-5x5", "init"}, "is WxH or WxH+X+Y"},
        {{"display", "--controller", "st7789", "--panel", "0x5", "init"}, "does not fit"},
        {{"display", "--controller", "st7789", "--panel", "128x64+2", "init"}, "is WxH or WxH+X+Y"},
        {{"display", "--controller", "st7789", "--rotation", "45", "init"}, "--rotation is 0, 90, 180 or 270"},
        {{"display", "--controller", "st7789", "--rotation", "360", "init"}, "360"},
        {{"display", "--controller", "ili9341", "contrast", "10"}, "the ILI9341 has no contrast command"},
        {{"display", "--controller", "ssd1306", "contrast", "256"}, "256"},
        {{"display", "--controller", "ssd1306", "fill", "mauve"}, "COLOUR is a colour"},
        {{"display", "--controller", "ssd1306", "fill", "#12345"}, "COLOUR is a colour"},
        {{"display", "--controller", "ssd1306", "image", "{dir}/broken.png"}, "cannot load the picture"},
        {{"display", "--controller", "ssd1306", "image", "{dir}/cut.png"},
            "cannot load the picture " + At("cut.png") + ": it is cut short: its 30000 bytes end before the PNG"},
        {{"display", "--controller", "ssd1306", "image", "{dir}/empty.png"}, "empty.png: it is empty"},
        {{"display", "--controller", "ssd1306", "image", "{dir}/folder.png"}, "folder.png"},
        {{"display", "--controller", "ssd1306", "image", "{dir}/missing.png"}, "missing.png"},
        {{"display", "--controller", "ssd1306", "image", "/dev/zero"}, "/dev/zero"},
        {{"display", "--controller", "ssd1306", "export-image", "{dir}/broken.png", "{dir}/out.c", "--layout",
             "rgb565"},
            "--layout rgb565 is for the colour TFTs, not the SSD1306"},
        {{"display", "--controller", "ssd1306", "export-image", "{dir}/broken.png", "{dir}/out.c", "--name", "1x"},
            "--name is a C identifier"},
        {{"display", "--controller", "st7789", "--pixels", "rgb666", "export-image", "{dir}/thin.png", "{dir}/out.c",
             "--layout", "rgb565"},
            "--layout rgb565 holds RGB565 pixels, not the --pixels rgb666 asked"},
        {{"display", "--controller", "st7789", "--pixels", "rgb565", "export-image", "{dir}/thin.png", "{dir}/out.c",
             "--layout", "rgb666"},
            "--layout rgb666 holds RGB666 pixels, not the --pixels rgb565 asked"},
        {{"display", "--controller", "ssd1306", "export-image", "{dir}/thin.png", "{dir}/out.c", "--sprite"},
            "the 30000 x 1 picture keeps no whole pixel across and down when fitted to the 128 x 64 frame"},
        {{"display", "--controller", "ssd1306", "export-image", "{dir}/thin.png", "{dir}/out.c", "--sprite=maybe"},
            "--sprite"},
        {{"display", "--controller", "ssd1306", "--flash-image", "{dir}/f.bin", "init"}, "--flash-image"},
        {{"display", "--controller", "ssd1306", "text", "Hi", "--x", "200"},
            "--x 200 is off the SSD1306 128x64's frame of 128 x 64 (0..127)"},
        {{"display", "--controller", "ssd1306", "text", "Hi", "--y", "64"}, "--y 64 is off"},
        {{"display", "--controller", "ssd1306", "text", "Hi", "--y", "-1"}, "--y is a number from 0 to 63 "},
        {{"display", "--controller", "ssd1306", "text", "Hi", "--x", "1e3"}, "--x is a number from 0 to 127 "},
        {{"display", "--controller", "ssd1306", "text", "Hi", "--y", "18446744073709551616"},
            "--y is a number from 0 to 63 "},
        {{"display", "--controller", "ssd1306", "text", "Hi", "--y", "0x40"}, "--y 64 is off"},
        {{"display", "--controller", "ssd1306", "--rotation", "90", "text", "Hi", "--y", ""},
            "--y is a number from 0 to 127 "},
        {{"display", "--controller", "ssd1306", "--rotation", "90", "text", "Hi", "--x", "64"},
            "--x 64 is off the SSD1306 128x64's frame of 64 x 128 (0..63)"},
        {{"display", "--controller", "st7735", "text", "Hi", "--x", "128", "--y", "0"}, "--x 128 is off"},
        {{"display", "--controller", "sh1106", "--pixels", "rgb565", "init"},
            "--pixels is the TFTs' pixel format; the SH1106 has one, a bit a pixel"},
        {{"display", "--controller", "ssd1306", "--pixels", "rgb666", "fill", "white"}, "--pixels is the TFTs'"},
        {{"display", "--controller", "ssd1306", "image", "{fixtures}/picture-30000x1.png"},
            "a picture of 30000 x 1 pixels becomes 128 x 0 on the 128 x 64 frame: nothing of it would show"},
        {{"display", "--controller", "ili9341", "--rotation", "90", "image", "{fixtures}/picture-30000x1.png"},
            "becomes 320 x 0 on the 320 x 240 frame"},
        {{"display", "--controller", "ssd1306", "export-image", "{fixtures}/picture-30000x1.png", "{dir}/out.c"},
            "nothing of it would show"},
        {{"display", "--controller", "ssd1306", "image", "{fixtures}/picture-9000x9000-header.png"},
            "its 9000 x 9000 pixels take 309 MiB decoded, more than the 256 MiB a picture may take"},
        {{"replay", "{dir}/none.vcd", "--device", "lcd", "--panel", "128x64"}, "--panel is a display's glass"},
        {{"replay", "{dir}/none.vcd", "--device", "st7735", "--panel", "200x200"}, "does not fit"},
        {{"replay", "{dir}/none.vcd", "--device", "st7735", "--module", "ili9341-240x320"},
            "--module ili9341-240x320 is a module of the ILI9341, not of the --device st7735"},
        {{"replay", "{dir}/none.vcd", "--device", "st7735", "--module", "st7735"}, "--module is one of"},
        {{"replay", "{dir}/none.vcd", "--device", "st7735", "--module", ""}, "--module is one of"},
        {{"replay", "{dir}/none.vcd", "--device", "st7735", "--module", "st7735-80x160", "--panel", "80x160"},
            "--panel is a bare controller's glass"},
        {{"replay", "{dir}/none.vcd", "--device", "flash", "--module", "st7735-80x160"}, "--module is a display's"},
    };
    const auto Before = State();
    for (const auto& Case : Cases) {
        const auto Result = Run(Case.Arguments);
        EXPECT_EQ(Result.ExitCode, 2) << Case.Says << ": " << Result.Err;
        EXPECT_NE(Result.Err.find(Case.Says), std::string::npos) << Result.Err;
        EXPECT_EQ(TextLines(Result.Err).size(), 1u) << Result.Err;
        EXPECT_EQ(State(), Before) << Case.Says;
    }
}

} // namespace
