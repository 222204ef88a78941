#include "Gpio.h"

#include "RestingLines.h"

#include "HoldingBackend.h"

#include "port/ParallelPortFunctions.h"

#include <regex>
#include <set>

TGpioBackend::TGpioBackend(std::unique_ptr<TGpioLines> Lines, TGpioMap Map)
    : Lines(std::move(Lines))
    , Map(Map)
{
}

TGpioBackend::~TGpioBackend()
{
    Close();
}

std::string TGpioBackend::Describe() const
{
    return Lines->Describe();
}

bool TGpioBackend::Open()
{
    if (IsOpen)
        return true;
    const std::string Why = Lines->Open(Map, LevelsOf(RestingLines));
    if (!Why.empty())
        return Refuse(Why);
    IsOpen = true;
    Last = RestingLines;
    return true;
}

bool TGpioBackend::Close()
{
    if (!IsOpen)
        return false;
    Lines->Close();
    IsOpen = false;
    return true;
}

void TGpioBackend::RequireOpen() const
{
    if (!IsOpen)
        throw TPortError(PrivilegedInstructionText);
}

uint8_t TGpioBackend::Read(uint16_t Port)
{
    RequireOpen();
    switch (Port) {
    case DataPort:
        return Last;
    case StatusPort: {
        const auto Levels = Lines->GetInputs();
        return static_cast<uint8_t>(
            StatusOpenBits | (Levels[0] ? 1u << PinDataIn : 0u) | (Levels[1] ? 1u << PinDataRequest : 0u));
    }
    case ControlPort:
        return Control;
    default:
        return 0xFF;
    }
}

void TGpioBackend::Write(uint16_t Port, uint8_t Value)
{
    RequireOpen();
    if (Port == ControlPort)
        Control = Value;
    if (Port != DataPort)
        return;
    const bool Changes = ((Value ^ Last) & 0x1F) != 0;
    Last = Value;
    if (Changes)
        Lines->SetOutputs(LevelsOf(Value));
}

TGpioName ParseGpioName(const std::string& Name)
{
    static const std::regex Form(R"((gpiochip[0-9]+)(?::(.*))?)");
    std::smatch Parts;
    TGpioName Parsed;
    if (!std::regex_match(Name, Parts, Form)) {
        Parsed.Error = "'" + Name + "' is no GPIO chip name (gpiochipN)";
        return Parsed;
    }
    Parsed.Chip = Parts[1];
    const std::string Assignments = Parts[2];
    static const std::regex Assignment(R"(([A-Za-z]+)=([0-9]{1,4}))");
    const std::pair<const char*, unsigned TGpioMap::*> Names[]
        = {{"SCL", &TGpioMap::Scl}, {"SI", &TGpioMap::Si}, {"SO", &TGpioMap::So}, {"CE", &TGpioMap::Ce},
            {"RES", &TGpioMap::Res}, {"DC", &TGpioMap::Dc}, {"DREQ", &TGpioMap::Dreq}};
    size_t From = 0;
    while (Parts[2].matched && From <= Assignments.size()) {
        const size_t Comma = std::min(Assignments.find(',', From), Assignments.size());
        const std::string Item = Assignments.substr(From, Comma - From);
        std::smatch Pair;
        const auto Line = std::regex_match(Item, Pair, Assignment)
            ? std::find_if(std::begin(Names), std::end(Names), [&Pair](const auto& N) { return Pair[1] == N.first; })
            : std::end(Names);
        if (Line == std::end(Names)) {
            Parsed.Error = "'" + Item + "' names no line (SCL, SI, SO, CE, RES, DC or DREQ = an offset)";
            return Parsed;
        }
        Parsed.Map.*(Line->second) = static_cast<unsigned>(std::stoul(Pair[2]));
        From = Comma + 1;
    }
    std::set<unsigned> Used;
    for (const auto& [LineName, Member] : Names)
        if (!Used.insert(Parsed.Map.*Member).second) {
            Parsed.Error = "two lines on one offset (" + std::to_string(Parsed.Map.*Member) + ")";
            return Parsed;
        }
    return Parsed;
}
