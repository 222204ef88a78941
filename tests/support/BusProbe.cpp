#include "BusProbe.h"

#include "sim/Lines.h"

#include <cstdio>

namespace {

uint8_t Reversed(uint8_t Value)
{
    uint8_t Result = 0;
    for (int Bit = 0; Bit < 8; ++Bit)
        if (Value & (1u << Bit))
            Result |= static_cast<uint8_t>(0x80u >> Bit);
    return Result;
}

std::string Hex(uint8_t Value)
{
    char Text[3];
    std::snprintf(Text, sizeof Text, "%02X", Value);
    return Text;
}

} // namespace

void TBusProbe::LinesChanged(uint64_t, uint8_t Outputs)
{
    const uint8_t Before = Lines;
    Lines = Outputs;
    if (!Known) {
        Known = true;
        return;
    }
    const uint8_t Differs = Before ^ Outputs;
    for (unsigned Which = 0; Which <= Line::DC; ++Which)
        if (Line::Level(Differs, Which))
            Changes.push_back(std::string(Line::Names[Which]) + (Line::Level(Outputs, Which) ? "1" : "0"));

    if (Line::Level(Differs, Line::CE)) {
        if (!Line::Level(Outputs, Line::CE)) {
            Frames.push_back({});
            Shift = 0;
            BitCount = 0;
        } else if (!Frames.empty()) {
            Frames.back().Open = false;
        }
    }
    if (Line::Level(Differs, Line::SCL)) {
        if (Line::Level(Outputs, Line::SCL)) {
            ++RisingEdges;
            RisingEdge(Outputs);
        } else {
            ++FallingEdges;
        }
    }
    MarkChanged();
}

void TBusProbe::RisingEdge(uint8_t Outputs)
{
    const bool Bit = Line::Level(Outputs, Line::SI);
    DataBits.push_back(Bit);
    const bool InFrame = !Line::Level(Outputs, Line::CE) && !Frames.empty() && Frames.back().Open;
    if (InFrame) {
        TFrame& Frame = Frames.back();
        Shift = static_cast<uint16_t>((Shift << 1) | (Bit ? 1u : 0u));
        if (++BitCount == 8) {
            const auto Msb = static_cast<uint8_t>(Shift);
            Frame.Bytes.push_back({Msb, Reversed(Msb), Line::Level(Outputs, Line::DC)});
            Shift = 0;
            BitCount = 0;
        }
        Frame.TrailingBits = BitCount;
        return;
    }
    if (StreamBits < 0 && Line::Level(Outputs, Line::DC))
        StreamBits = 0;
    if (StreamBits >= 0) {
        StreamShift = static_cast<uint16_t>((StreamShift << 1) | (Bit ? 1u : 0u));
        if (++StreamBits == 8) {
            StreamBytes.push_back(static_cast<uint8_t>(StreamShift));
            StreamBits = -1;
            StreamShift = 0;
        }
    }
}

bool TBusProbe::SerialOut(uint64_t)
{
    return SerialOutRule ? SerialOutRule(*this) : SerialOutLevel;
}

bool TBusProbe::DataRequest(uint64_t)
{
    return DataRequestRule ? DataRequestRule(*this) : DataRequestLevel;
}

std::vector<std::string> TBusProbe::FrameTexts() const
{
    std::vector<std::string> Texts;
    for (const TFrame& Frame : Frames) {
        std::string Text = "CE0";
        int DC = -1;
        for (const TByte& Byte : Frame.Bytes) {
            if (DC != (Byte.DC ? 1 : 0)) {
                DC = Byte.DC ? 1 : 0;
                Text += DC ? " D/C1" : " D/C0";
            }
            Text += " " + Hex(Byte.MsbFirst);
        }
        if (Frame.TrailingBits)
            Text += " +" + std::to_string(Frame.TrailingBits) + "b";
        if (!Frame.Open)
            Text += " CE1";
        Texts.push_back(Text);
    }
    return Texts;
}

std::vector<uint8_t> TBusProbe::FrameBytes() const
{
    std::vector<uint8_t> Bytes;
    for (const TFrame& Frame : Frames)
        for (const TByte& Byte : Frame.Bytes)
            Bytes.push_back(Byte.MsbFirst);
    return Bytes;
}

void TBusProbe::Clear()
{
    Frames.clear();
    StreamBytes.clear();
    DataBits.clear();
    Changes.clear();
    RisingEdges = FallingEdges = 0;
    Shift = 0;
    BitCount = 0;
    StreamShift = 0;
    StreamBits = -1;
}
