#include "BenchState.h"

#include <cstring>
#include <functional>
#include <optional>

namespace {

using TDevice = TSimulatedBench::TDevice;
using TParts = std::map<std::string, std::vector<uint8_t>>;

// The first form held the port, the LCD and the VS1001 in parts of at most
// 64 KiB; the second, parts of up to 4 GiB and one display after them (its
// controller first); the third, named parts, one for each device.
constexpr char MagicOne[8] = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '1'};
constexpr char MagicTwo[8] = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '2'};
constexpr char MagicThree[8] = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '3'};
constexpr size_t LengthBytesOne = 2;
constexpr size_t LengthBytesTwo = 4;
constexpr size_t PanelBytes = 8;
constexpr const char* PortPart = "port";

// A device kept as the model's own bytes.
struct TKeptDevice {
    const char* Name;
    TDevice Device;
    std::vector<uint8_t> (*Save)(const TSimulatedBench&);
    bool (*Load)(TSimulatedBench&, const std::vector<uint8_t>&);
};

template <auto Model> constexpr TKeptDevice Kept(const char* Name, TDevice Device)
{
    return {Name, Device, [](const TSimulatedBench& Sim) { return (Sim.*Model).SavedState(); },
        [](TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes) { return (Sim.*Model).LoadState(Bytes); }};
}

const TKeptDevice KeptDevices[] = {
    Kept<&TSimulatedBench::Lcd>("lcd", TDevice::Lcd),
    Kept<&TSimulatedBench::Decoder>("vs1001", TDevice::Decoder),
    Kept<&TSimulatedBench::Vs1003>("vs1003", TDevice::Vs1003),
    Kept<&TSimulatedBench::Vs1053>("vs1053", TDevice::Vs1053),
};

const TKeptDevice* KeptDeviceNamed(const std::string& Name)
{
    for (const TKeptDevice& Device : KeptDevices)
        if (Name == Device.Name)
            return &Device;
    return nullptr;
}

void PutLength(std::vector<uint8_t>& Bytes, size_t Length)
{
    for (size_t I = LengthBytesTwo; I-- > 0;)
        Bytes.push_back(static_cast<uint8_t>(Length >> (8 * I)));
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

// The display as its panel and the model's own bytes.
std::vector<uint8_t> DisplayPart(const TDisplayModel& Display)
{
    const TDisplayPanel& P = Display.Panel();
    std::vector<uint8_t> Bytes;
    for (int Value : {P.Width, P.Height, P.X, P.Y}) {
        Bytes.push_back(static_cast<uint8_t>(Value >> 8));
        Bytes.push_back(static_cast<uint8_t>(Value));
    }
    const std::vector<uint8_t> Model = Display.SavedState();
    Bytes.insert(Bytes.end(), Model.begin(), Model.end());
    return Bytes;
}

// A display part's panel; nothing when it is none the controller can have.
std::optional<TDisplayPanel> PanelOf(TDisplayController Controller, const std::vector<uint8_t>& Part)
{
    if (Part.size() < PanelBytes)
        return std::nullopt;
    TDisplayPanel Panel;
    int* Fields[] = {&Panel.Width, &Panel.Height, &Panel.X, &Panel.Y};
    for (size_t I = 0; I < 4; ++I)
        *Fields[I] = Part[2 * I] << 8 | Part[2 * I + 1];
    std::string Unused;
    return ParsePanel(Controller, PanelText(Panel), Unused);
}

std::vector<uint8_t> ModelBytes(const std::vector<uint8_t>& DisplayPart)
{
    return {DisplayPart.begin() + PanelBytes, DisplayPart.end()};
}

std::string ModuleText(TDisplayController Controller, const TDisplayPanel& Panel)
{
    return std::string(DisplayControllerFacts(Controller).Title) + " " + PanelText(Panel);
}

// The first and second forms, as the third form's parts.
std::optional<TParts> EarlierParts(const std::vector<uint8_t>& Bytes, bool One)
{
    const size_t LengthBytes = One ? LengthBytesOne : LengthBytesTwo;
    size_t At = sizeof MagicOne;
    TParts Parts;
    std::vector<uint8_t> Display;
    if (!Take(Bytes, LengthBytes, At, Parts[PortPart]) || !Take(Bytes, LengthBytes, At, Parts["lcd"])
        || !Take(Bytes, LengthBytes, At, Parts["vs1001"]) || (!One && !Take(Bytes, LengthBytes, At, Display))
        || At != Bytes.size())
        return std::nullopt;
    if (One)
        return Parts;
    if (Display.empty() || Display[0] >= DisplayControllers.size())
        return std::nullopt;
    Parts[DisplayControllers[Display[0]].Name].assign(Display.begin() + 1, Display.end());
    return Parts;
}

// Named parts, each once, of the port, a device this bench keeps or a display
// controller.
std::optional<TParts> NamedParts(const std::vector<uint8_t>& Bytes)
{
    TParts Parts;
    for (size_t At = sizeof MagicThree; At < Bytes.size();) {
        const size_t NameLength = Bytes[At++];
        if (NameLength > Bytes.size() - At)
            return std::nullopt;
        const std::string Name(Bytes.begin() + ptrdiff_t(At), Bytes.begin() + ptrdiff_t(At + NameLength));
        At += NameLength;
        if ((Name != PortPart && !KeptDeviceNamed(Name) && !DisplayControllerNamed(Name)) || Parts.count(Name) != 0
            || !Take(Bytes, LengthBytesTwo, At, Parts[Name]))
            return std::nullopt;
    }
    return Parts;
}

std::optional<TParts> PartsOf(const std::vector<uint8_t>& Bytes)
{
    if (Bytes.size() < sizeof MagicOne)
        return std::nullopt;
    std::optional<TParts> Parts;
    if (std::memcmp(Bytes.data(), MagicThree, sizeof MagicThree) == 0)
        Parts = NamedParts(Bytes);
    else if (std::memcmp(Bytes.data(), MagicTwo, sizeof MagicTwo) == 0)
        Parts = EarlierParts(Bytes, false);
    else if (std::memcmp(Bytes.data(), MagicOne, sizeof MagicOne) == 0)
        Parts = EarlierParts(Bytes, true);
    const auto Port = Parts ? Parts->find(PortPart) : TParts::iterator{};
    if (!Parts || Port == Parts->end() || Port->second.size() != 1)
        return std::nullopt;
    return Parts;
}

// The parts a device fills, as Sim holds it now.
void PutPartsOf(const TSimulatedBench& Sim, TDevice Device, TParts& Parts)
{
    if (Device == TDevice::Display)
        Parts[DisplayControllerFacts(Sim.Display().Controller()).Name] = DisplayPart(Sim.Display());
    for (const TKeptDevice& Kept : KeptDevices)
        if (Kept.Device == Device)
            Parts[Kept.Name] = Kept.Save(Sim);
}

std::vector<uint8_t> Written(const TSimulatedBench& Sim, TParts Parts)
{
    Parts[PortPart] = {Sim.Bench.DataRegister()};
    std::vector<uint8_t> Bytes(MagicThree, MagicThree + sizeof MagicThree);
    for (const auto& [Name, Part] : Parts) {
        Bytes.push_back(static_cast<uint8_t>(Name.size()));
        Bytes.insert(Bytes.end(), Name.begin(), Name.end());
        PutLength(Bytes, Part.size());
        Bytes.insert(Bytes.end(), Part.begin(), Part.end());
    }
    return Bytes;
}

// A display held for a module may run its RAM in a mode of the module's
// own (the ST7735 black tab's 128 x 160): tried bare, then as each module.
bool HeldDisplayLoads(TDisplayController Controller, const TDisplayPanel& Panel, const std::vector<uint8_t>& Model)
{
    if (TSimulatedBench::NewDisplay(Controller, Panel)->LoadState(Model))
        return true;
    for (const TDisplayModule& Module : DisplayModules)
        if (Module.Controller == Controller && Module.Panel == Panel
            && TSimulatedBench::NewDisplay(Controller, Panel, Module.Mount)->LoadState(Model))
            return true;
    return false;
}

} // namespace

bool TBenchState::Load(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes, std::string* DisplayNote)
{
    std::optional<TParts> Read = PartsOf(Bytes);
    if (!Read)
        return false;
    // Each display part is a module its controller can be; this run's module
    // is loaded, the others only tried on a model of their own.
    const TDisplayController Shown = Sim.Display().Controller();
    const std::vector<uint8_t>* ShownPart = nullptr;
    std::vector<std::string> Held;
    for (const TDisplayControllerFacts& Facts : DisplayControllers) {
        const auto Part = Read->find(Facts.Name);
        if (Part == Read->end())
            continue;
        const std::optional<TDisplayPanel> Panel = PanelOf(Facts.Controller, Part->second);
        if (!Panel)
            return false;
        Held.push_back("an " + ModuleText(Facts.Controller, *Panel));
        const std::vector<uint8_t> Model = ModelBytes(Part->second);
        if (Facts.Controller == Shown && *Panel == Sim.Display().Panel()
            && TSimulatedBench::NewDisplay(Shown, *Panel, Sim.Display().Mount())->LoadState(Model))
            ShownPart = &Part->second;
        else if (!HeldDisplayLoads(Facts.Controller, *Panel, Model))
            return false;
    }
    // Every model loaded, or each put back as it was.
    std::vector<std::function<void()>> Undo;
    bool Loaded = true;
    for (const TKeptDevice& Kept : KeptDevices) {
        const auto Part = Read->find(Kept.Name);
        if (Part == Read->end())
            continue;
        std::vector<uint8_t> Before = Kept.Save(Sim);
        if (!(Loaded = Kept.Load(Sim, Part->second)))
            break;
        Undo.push_back([&Sim, &Kept, Before = std::move(Before)] { Kept.Load(Sim, Before); });
    }
    if (Loaded && ShownPart && !Sim.Display().LoadState(ModelBytes(*ShownPart)))
        Loaded = false;
    if (!Loaded) {
        for (auto Step = Undo.rbegin(); Step != Undo.rend(); ++Step)
            (*Step)();
        return false;
    }
    if (!ShownPart && !Held.empty() && DisplayNote) {
        std::string Displays;
        for (const std::string& One : Held)
            Displays += (Displays.empty() ? "" : " and ") + One;
        *DisplayNote = "the bench state held " + Displays + "; this run's " + ModuleText(Shown, Sim.Display().Panel())
            + " starts at power-on";
    }
    Sim.Bench.RestoreDataRegister(Read->at(PortPart)[0]);
    Parts = std::move(*Read);
    return true;
}

std::vector<uint8_t> TBenchState::Bytes(const TSimulatedBench& Sim, TDevice Used) const
{
    TParts Now = Parts;
    PutPartsOf(Sim, Used, Now);
    return Written(Sim, std::move(Now));
}

std::vector<uint8_t> BenchStateBytes(const TSimulatedBench& Sim)
{
    TParts Every;
    for (const TDevice Device : {TDevice::Lcd, TDevice::Decoder, TDevice::Display, TDevice::Vs1003, TDevice::Vs1053})
        PutPartsOf(Sim, Device, Every);
    return Written(Sim, std::move(Every));
}

bool LoadBenchState(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes, std::string* DisplayNote)
{
    return TBenchState().Load(Sim, Bytes, DisplayNote);
}
