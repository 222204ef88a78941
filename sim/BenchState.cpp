#include "BenchState.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char Magic[8] = {'K', 'V', 'B', 'E', 'N', 'C', 'H', '1'};

void Put(std::vector<uint8_t>& Bytes, const std::vector<uint8_t>& Part)
{
    Bytes.push_back(static_cast<uint8_t>(Part.size() >> 8));
    Bytes.push_back(static_cast<uint8_t>(Part.size()));
    Bytes.insert(Bytes.end(), Part.begin(), Part.end());
}

// The next length-prefixed part, or false when the bytes end first.
bool Take(const std::vector<uint8_t>& Bytes, size_t& At, std::vector<uint8_t>& Part)
{
    if (At + 2 > Bytes.size())
        return false;
    const size_t Length = size_t(Bytes[At]) << 8 | Bytes[At + 1];
    At += 2;
    if (Length > Bytes.size() - At)
        return false;
    Part.assign(Bytes.begin() + At, Bytes.begin() + At + Length);
    At += Length;
    return true;
}

} // namespace

std::vector<uint8_t> BenchStateBytes(const TSimulatedBench& Sim)
{
    std::vector<uint8_t> Bytes(Magic, Magic + sizeof Magic);
    Put(Bytes, {Sim.Bench.DataRegister()});
    Put(Bytes, Sim.Lcd.SavedState());
    Put(Bytes, Sim.Decoder.SavedState());
    return Bytes;
}

bool LoadBenchState(TSimulatedBench& Sim, const std::vector<uint8_t>& Bytes)
{
    if (Bytes.size() < sizeof Magic || std::memcmp(Bytes.data(), Magic, sizeof Magic) != 0)
        return false;
    size_t At = sizeof Magic;
    std::vector<uint8_t> Port, Lcd, Decoder;
    if (!Take(Bytes, At, Port) || Port.size() != 1 || !Take(Bytes, At, Lcd) || !Take(Bytes, At, Decoder)
        || At != Bytes.size())
        return false;
    const std::vector<uint8_t> LcdBefore = Sim.Lcd.SavedState();
    if (!Sim.Lcd.LoadState(Lcd))
        return false;
    if (!Sim.Decoder.LoadState(Decoder)) {
        Sim.Lcd.LoadState(LcdBefore);
        return false;
    }
    Sim.Bench.RestoreDataRegister(Port[0]);
    return true;
}
