#include "MidwaySession.h"

#include <algorithm>

namespace Midway {

std::vector<uint8_t> Command(uint8_t Opcode, uint32_t At, const std::vector<uint8_t>& Data)
{
    std::vector<uint8_t> Bytes(4 + Data.size());
    Bytes[0] = Opcode;
    Bytes[1] = uint8_t(At >> 16);
    Bytes[2] = uint8_t(At >> 8);
    Bytes[3] = uint8_t(At);
    std::copy(Data.begin(), Data.end(), Bytes.begin() + 4);
    return Bytes;
}

void Record(TAnalyserCapture& Capture, const TFlashPart& Part, const std::vector<uint8_t>& ReadBack)
{
    constexpr uint8_t WriteEnabled = 0x02;
    Capture.TriggerInsideAByte(5, 0x15);
    Capture.Wait(20'000);
    Capture.Read({0x9F}, {Part.Id[0], Part.Id[1], Part.Id[2]});
    Capture.Read({0x05}, {WriteEnabled});
    Capture.Read(Command(0x03, BeforeAt), Before);
    Capture.Frame(Command(0x20, WrittenAt));
    Capture.PollStatus(Part.Erases[0].TypicalMs * 500'000ull, 5'000'000);
    Capture.Frame({0x06});
    Capture.Frame(Command(0x02, WrittenAt, Written));
    Capture.PollStatus(Part.ProgramTypicalUs * 900ull, 100'000);
    Capture.Read(Command(0x03, WrittenAt), ReadBack);
    Capture.Read(Command(0x03, BeforeAt), Before);
    Capture.Read({0x05}, {0x00});
}

std::vector<uint8_t> ReadBack()
{
    std::vector<uint8_t> Bytes = Written;
    Bytes.insert(Bytes.end(), 4, 0xFF);
    return Bytes;
}

} // namespace Midway
