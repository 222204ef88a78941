#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

class TSession;

// A 25-series SPI NOR flash on the bus, driven as a programmer drives it:
// every command in a chip-enable frame of its own, bytes MSB first. Chip
// enable must rest high (as "Init Port" leaves it with Chip Enable at 1).

struct TFlashPart {
    std::array<uint8_t, 3> Id;
    const char* Name;
    uint32_t Size;
};
// The part with this JEDEC ID in a small table of common ones; nullptr for an
// ID the table does not know (reported as it is, never guessed).
const TFlashPart* FindFlashPart(const std::array<uint8_t, 3>& Id);

// Raised when the chip stays busy (WIP) longer than the time allowed.
class TFlashTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised when the session asks to stop (TSession::StopRequested) between two
// pieces of a long operation; what was started was finished first. Done
// counts the bytes from its start that were completed.
class TFlashStopped : public std::runtime_error {
public:
    explicit TFlashStopped(uint32_t Done)
        : std::runtime_error("stopped")
        , Done(Done)
    {
    }
    uint32_t Done;
};

// Bytes done of the total, called as a long operation goes on.
using TFlashProgress = std::function<void(uint32_t Done, uint32_t Total)>;
// Bytes read, handed on as they come.
using TFlashChunk = std::function<void(const uint8_t* Bytes, uint32_t Count)>;

std::array<uint8_t, 3> FlashReadId(TSession& Session);
uint8_t FlashReadStatus(TSession& Session);
// Length bytes from Address in one read command, handed to Chunk 4 KiB at a
// time; a stop is taken between chunks.
void FlashReadInto(TSession& Session, uint32_t Address, uint32_t Length, const TFlashChunk& Chunk,
    const TFlashProgress& Progress = {});
std::vector<uint8_t> FlashRead(
    TSession& Session, uint32_t Address, uint32_t Length, const TFlashProgress& Progress = {});
void FlashEraseSector(TSession& Session, uint32_t Address, uint32_t TimeoutMs);
void FlashEraseChip(TSession& Session, uint32_t TimeoutMs);
// Puts Data at Offset. Each sector it touches is read first; a sector is
// erased only where a bit must go from 0 to 1, and what it held outside Data
// is programmed back. Pages of 256 bytes, each after write enable, each waited
// out on WIP. A stop is taken between sectors, so a sector once erased always
// gets back what it held.
void FlashWrite(TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data, uint32_t TimeoutMs,
    const TFlashProgress& Progress = {});
// The first address whose byte differs from Data, or nothing when all agree.
// A stop is taken between 4 KiB chunks.
std::optional<uint32_t> FlashVerify(
    TSession& Session, uint32_t Offset, const std::vector<uint8_t>& Data, const TFlashProgress& Progress = {});
