// Captures of real flash chips as a logic analyser records them: the chip's
// output only where it drives it, a trigger in the middle of a session and of
// a byte, the real part's busy times. Nothing wrong gives no disagreement on
// any part; each fault is found once, with its time.
#include "capture/CaptureReplay.h"
#include "sim/SpiFlash.h"
#include "support/AnalyserCapture.h"
#include "support/MidwaySession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

constexpr uint8_t FlashLines = 1u << Line::SCL | 1u << Line::SI | 1u << Line::CE;

TReplaySummary Replay(const TAnalyserCapture& Capture, TSpiFlash& Flash)
{
    auto Stream = std::make_shared<std::istringstream>(Capture.Vcd());
    TVcdReader Reader([Stream](char* Buffer, size_t Max) {
        Stream->read(Buffer, std::streamsize(Max));
        return size_t(Stream->gcount());
    });
    TReplayOptions Options;
    Options.Required = FlashLines;
    Options.MostDisagreementsKept = 100;
    return ReplayCapture(Reader, Flash, Options);
}

std::string Said(const TReplaySummary& Summary)
{
    std::string Text;
    for (const TDisagreement& Part : Summary.First)
        Text += std::to_string(Part.TimeNs) + " " + std::to_string(Part.Line) + " " + Part.What + "\n";
    return Text;
}

struct TSilicon {
    const char* Part;
    bool PullHigh;
};

class FlashCapture : public ::testing::TestWithParam<TSilicon> { };

TEST_P(FlashCapture, AgreesWhereNothingIsWrongAndKeepsWhatTheCaptureShowed)
{
    const TFlashPart& Part = *FlashPartNamed(GetParam().Part);
    TAnalyserCapture Capture(GetParam().PullHigh);
    Midway::Record(Capture, Part, Midway::ReadBack());
    TSpiFlash Flash; // the bench's default part until the capture's ID says
    TSpiFlash::TCaptureStart Start;
    Flash.FollowCapture(Start);
    const TReplaySummary Summary = Replay(Capture, Flash);

    EXPECT_EQ(Summary.Disagreements, 0u) << Said(Summary);
    EXPECT_EQ(Flash.Part().Name, std::string(Part.Name));
    ASSERT_EQ(Summary.Taken.size(), 3u);
    EXPECT_EQ(Summary.Taken[0].Text.rfind("the capture's chip answers " + IdText(Part.Id), 0), 0u)
        << Summary.Taken[0].Text;
    EXPECT_NE(Summary.Taken[0].Text.find(Part.Name), std::string::npos);
    EXPECT_EQ(Summary.Taken[1].Text.rfind("status 02 taken from the capture at ", 0), 0u) << Summary.Taken[1].Text;
    EXPECT_NE(Summary.Taken[1].Text.find(": write enabled before it began"), std::string::npos);
    EXPECT_EQ(
        Summary.Taken[2].Text.rfind("cells the capture did not write taken from its reads, the first at 0x003000", 0),
        0u);
    EXPECT_TRUE(std::equal(Midway::Written.begin(), Midway::Written.end(), Flash.Memory().begin() + Midway::WrittenAt));
    EXPECT_EQ(Flash.Memory()[Midway::WrittenAt + Midway::Written.size()], 0xFF) << "erased by the capture";
    EXPECT_TRUE(std::equal(Midway::Before.begin(), Midway::Before.end(), Flash.Memory().begin() + Midway::BeforeAt));
    EXPECT_EQ(Flash.Status(Summary.EndNs) & 0x03, 0) << "the last status read ended the program";
}

INSTANTIATE_TEST_SUITE_P(Silicon, FlashCapture,
    ::testing::Values(TSilicon{"W25Q80DV", false}, TSilicon{"W25Q80DV", true}, TSilicon{"MX25L1605D", false},
        TSilicon{"GD25Q128", true}),
    [](const ::testing::TestParamInfo<TSilicon>& Info) {
        return std::string(Info.param.Part) + (Info.param.PullHigh ? "PulledUp" : "PulledDown");
    });

TEST(FlashCaptureState, WhatTheCaptureItselfDidIsNotTakenForStateFromBefore)
{
    TAnalyserCapture Capture(true);
    Capture.Frame({0x06});
    Capture.Frame(Midway::Command(0x20, 0));
    Capture.PollStatus(30'000'000, 1'000'000);
    TSpiFlash Flash;
    Flash.FollowCapture({});
    const TReplaySummary Summary = Replay(Capture, Flash);
    EXPECT_EQ(Summary.Disagreements, 0u) << Said(Summary);
    ASSERT_EQ(Summary.Taken.size(), 1u);
    EXPECT_EQ(Summary.Taken[0].Text.find("before it began"), std::string::npos) << Summary.Taken[0].Text;
}

// The faults a replay must still find, on the default part.
struct TFault {
    const char* Name;
    void (*Record)(TAnalyserCapture&, const TFlashPart&);
    TSpiFlash::TCaptureStart Start;
    unsigned Line; // Line::Count for what the chip says
    const char* What; // the start of it
};

const TFault Faults[] = {
    {"AProgramThatDidNotTake",
        [](TAnalyserCapture& Capture, const TFlashPart& Part) {
            std::vector<uint8_t> Old = Midway::ReadBack();
            Old[3] = 0xFF;
            Midway::Record(Capture, Part, Old);
        },
        {}, Line::SO, "cell 0x001003"},
    {"AProgramWithoutWriteEnableAfterPowerOn",
        [](TAnalyserCapture& Capture, const TFlashPart&) {
            Capture.Read({0x05}, {0x00});
            Capture.Frame(Midway::Command(0x02, Midway::WrittenAt, Midway::Written));
            Capture.Read({0x05}, {0x00});
            Capture.Read(Midway::Command(0x03, Midway::WrittenAt), {0xFF, 0xFF});
        },
        {true, true, true, 0}, Line::Count, "page program ignored, write not enabled"},
    {"AnEraseWithoutWriteEnableAfterPowerOn",
        [](TAnalyserCapture& Capture, const TFlashPart&) { Capture.Frame(Midway::Command(0x20, Midway::WrittenAt)); },
        {true, true, true, 0}, Line::Count, "sector erase ignored, write not enabled"},
    {"ABusyLongerThanThePartsMaximum",
        [](TAnalyserCapture& Capture, const TFlashPart& Part) {
            Capture.Frame({0x06});
            Capture.Frame({0xC7});
            Capture.PollStatus(Part.ChipEraseMaxMs * 1'000'000ull + 1'000'000'000, 100'000'000);
            Capture.Read({0x05}, {0x00});
        },
        {}, Line::Count, "chip erase busy 7 s, the part's maximum is 6 s"},
    {"AnIdOtherThanThePartNamed",
        [](TAnalyserCapture& Capture, const TFlashPart&) {
            Capture.Read({0x9F}, {0xC2, 0x20, 0x15});
        },
        {false, true, false, 0}, Line::SO, "the ID, EF 40 14 for the W25Q80DV"},
};

class FlashCaptureFault : public ::testing::TestWithParam<TFault> { };

TEST_P(FlashCaptureFault, IsFoundOnceWithItsTime)
{
    const TFault& Fault = GetParam();
    TAnalyserCapture Capture(false);
    Fault.Record(Capture, DefaultFlashPart());
    TSpiFlash Flash;
    Flash.FollowCapture(Fault.Start);
    const TReplaySummary Summary = Replay(Capture, Flash);
    ASSERT_EQ(Summary.Disagreements, 1u) << Said(Summary);
    const TDisagreement& Part = Summary.First[0];
    EXPECT_EQ(Part.Line, Fault.Line);
    EXPECT_EQ(Part.What.rfind(Fault.What, 0), 0u) << Part.What;
    EXPECT_GT(Part.TimeNs, 0u);
    EXPECT_LE(Part.TimeNs, Capture.NowNs());
}

INSTANTIATE_TEST_SUITE_P(Silicon, FlashCaptureFault, ::testing::ValuesIn(Faults),
    [](const ::testing::TestParamInfo<TFault>& Info) { return std::string(Info.param.Name); });

} // namespace
