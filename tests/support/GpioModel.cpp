#include "GpioModel.h"

#include "port/PortBackend.h"

namespace {
constexpr uint64_t RequestNs = 1000;
}

TGpioModel::TGpioModel(TSimulatedBench& Sim, unsigned LineCount, TAdapterFault Fault)
    : Bench(Sim)
    , LineCount(LineCount)
    , Fault(Fault)
{
}

std::string TGpioModel::Open(const TGpioMap& Map, const std::array<int, 5>& Levels)
{
    if (Fault.Kind == TAdapterFault::TKind::Missing)
        return "no GPIO chip named gpiochip0";
    if (Fault.Kind == TAdapterFault::TKind::Busy)
        return Describe() + "'s output lines are in use by another program";
    for (const unsigned Offset : {Map.Scl, Map.Si, Map.So, Map.Ce, Map.Res, Map.Dc, Map.Dreq})
        if (Offset >= LineCount)
            return Describe() + " has no line " + std::to_string(Offset);
    Requested = Map;
    IsOpen = true;
    Bench.Spend(RequestNs);
    uint8_t Lines = 0;
    for (size_t Bit = 0; Bit < Levels.size(); ++Bit)
        Lines |= static_cast<uint8_t>((Levels[Bit] ? 1u : 0u) << Bit);
    Bench.Drive(Lines);
    return {};
}

void TGpioModel::Close()
{
    IsOpen = false;
}

// The bench's outputs in the data register's order: SCL, SI, RES, CE, D/C.
void TGpioModel::SetOutputs(const std::array<int, 5>& Levels)
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    ++Calls;
    Bench.Spend(RequestNs);
    uint8_t Lines = 0;
    for (size_t Bit = 0; Bit < Levels.size(); ++Bit)
        if (Levels[Bit])
            Lines |= static_cast<uint8_t>(1u << Bit);
    Bench.Drive(Lines);
}

std::array<int, 2> TGpioModel::GetInputs()
{
    if (!IsOpen)
        throw TPortError(Describe() + " is not open");
    ++Calls;
    Bench.Spend(RequestNs);
    return {Bench.SerialOut() ? 1 : 0, Bench.DataRequest() ? 1 : 0};
}
