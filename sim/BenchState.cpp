#include "BenchState.h"

#include <algorithm>
#include <cstring>

namespace {

// The first form held parts of at most 64 KiB; the second, with the small
// displays' RAM, parts of up to 4 GiB and the display as a part of its own.
constexpr char MagicOne[8] = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '1'};
constexpr char MagicTwo[8] = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '2'};
constexpr size_t LengthBytesOne = 2;
constexpr size_t LengthBytesTwo = 4;

void Put(std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& Part)
{
    for (size_t I = LengthBytesTwo; I-- > 0;)
        Bytes.push_back(static_cast<uint8_t>(Part.size() >> (8 * I)));
    Bytes.insert(Bytes.end(), Part.begin(), Part.end());
}

// The next length-prefixed part, or false when the bytes end first.
bool Take(const std::vector<uint8_t>& Bytes, size_t LengthBytes, size_t& At, std::vector<uint8_t>& Part)
{
    if (At + LengthBytes > Bytes.size())
        return false;
    size_t Length = 0;
    for (size_t I = 0; I < LengthBytes; ++I)
        Length = Length << 8 | Bytes[At + I];
    At += LengthBytes;
    if (Length > Bytes.size() - At)
        return false;
    Part.assign(Bytes.begin() + ptrdiff_t(At), Bytes.begin() + ptrdiff_t(At + Length));
    At += Length;
    return true;
}

// The display as its controller, its panel and the model's own bytes.
std::vector<uint8_t> DisplayPart(const TDisplayModel& Display)
{
    const TDisplayPanel& P = Display.Panel();
    std::vector<uint8_t> Bytes = {static_cast<uint8_t>(Display.Controller())};
    for (int Value : {P.Width, P.Height, P.X, P.Y}) {
        Bytes.push_back(static_cast<uint8_t>(Value >> 8));
        Bytes.push_back(static_cast<uint8_t>(Value));
    }
    const std::vector<uint8_t> Model = Display.SavedState();
    Bytes.insert(Bytes.end(), Model.begin(), Model.end());
    return Bytes;
}

std::string ModuleText(TDisplayController Controller, const TDisplayPanel& Panel)
{
    return std::string(DisplayControllerFacts(Controller).Title) + " " + PanelText(Panel);
}

} // namespace

std::vector<uint8_t> BenchStateBytes(const TSimulatedBench& Sim)
{
    std::vector<uint8_t> Bytes(MagicTwo, MagicTwo + sizeof MagicTwo);
    Put(Bytes, {Sim.Bench.DataRegister()});
    Put(Bytes, Sim.Lcd.SavedState());
    Put(Bytes, Sim.Decoder.SavedState());
    Put(Bytes, DisplayPart(Sim.Display()));
    return Bytes;
}

bool LoadBenchState(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes, std::string* DisplayNote)
{
    if (Bytes.size() < sizeof MagicOne)
        return false;
    const bool One = std::memcmp(Bytes.data(), MagicOne, sizeof MagicOne) == 0;
    if (!One && std::memcmp(Bytes.data(), MagicTwo, sizeof MagicTwo) != 0)
        return false;
    const size_t LengthBytes = One ? LengthBytesOne : LengthBytesTwo;
    size_t At = sizeof MagicOne;
    std::vector<uint8_t> Port, Lcd, Decoder, Display;
    if (!Take(Bytes, LengthBytes, At, Port) || Port.size() != 1 || !Take(Bytes, LengthBytes, At, Lcd)
        || !Take(Bytes, LengthBytes, At, Decoder) || (!One && !Take(Bytes, LengthBytes, At, Display))
        || At != Bytes.size())
        return false;
    // The display's part: its module, then the model's bytes.
    std::optional<TDisplayController> Controller;
    TDisplayPanel Panel;
    if (!One) {
        if (Display.size() < 9 || Display[0] >= DisplayControllers.size())
            return false;
        Controller = static_cast<TDisplayController>(Display[0]);
        int* Fields[] = {&Panel.Width, &Panel.Height, &Panel.X, &Panel.Y};
        for (size_t I = 0; I < 4; ++I)
            *Fields[I] = Display[1 + 2 * I] << 8 | Display[2 + 2 * I];
        Display.erase(Display.begin(), Display.begin() + 9);
    }
    const bool SameDisplay = Controller && *Controller == Sim.Display().Controller() && Panel == Sim.Display().Panel();
    const std::vector<uint8_t> LcdBefore = Sim.Lcd.SavedState();
    const std::vector<uint8_t> DecoderBefore = Sim.Decoder.SavedState();
    if (!Sim.Lcd.LoadState(Lcd))
        return false;
    if (!Sim.Decoder.LoadState(Decoder) || (SameDisplay && !Sim.Display().LoadState(Display))) {
        Sim.Lcd.LoadState(LcdBefore);
        Sim.Decoder.LoadState(DecoderBefore);
        return false;
    }
    if (Controller && !SameDisplay && DisplayNote)
        *DisplayNote = "the bench state held an " + ModuleText(*Controller, Panel) + "; this run's "
            + ModuleText(Sim.Display().Controller(), Sim.Display().Panel()) + " starts at power-on";
    Sim.Bench.RestoreDataRegister(Port[0]);
    return true;
}
