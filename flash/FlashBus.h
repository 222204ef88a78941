#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <vector>

class TSession;
class TSpiFrames;

// Raised when the chip stays busy (WIP) longer than the time allowed.
class TFlashTimeout : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Bytes read, handed on as they come.
using TFlashChunk = std::function<void(const uint8_t* Bytes, uint32_t Count)>;

// A page to program: Count bytes (at most a page) from Bytes at Address.
struct TPageWrite {
    uint32_t Address;
    const uint8_t* Bytes;
    uint32_t Count;
};

// A 25-series flash chip on the session's bus, driven as a programmer
// drives it: every command in a chip-enable frame of its own, bytes MSB
// first, addresses in three bytes or, once set, four. Chip enable must rest
// high. On an adapter that queues frames, a page program goes out with its
// write enable and its first status poll, after the adapter's own pause of
// the part's typical program time, in one transfer.
class TFlashBus {
public:
    explicit TFlashBus(TSession& Session);

    TSession& Session() { return Bus; }

    std::array<uint8_t, 3> ReadId();
    // Count bytes of the SFDP space from Address (5A, three address bytes
    // and one dummy byte).
    std::vector<uint8_t> ReadSfdp(uint32_t Address, uint32_t Count);
    uint8_t ReadStatus(uint8_t Opcode);
    // Count bytes a register's opcode answers (at an address, where the
    // register is one of several).
    std::vector<uint8_t> ReadRegister(uint8_t Opcode, size_t Count);
    std::vector<uint8_t> ReadRegisterAt(uint8_t Opcode, uint32_t Address, size_t Count);
    // A command of its opcode alone; one with data bytes after it.
    void Command(uint8_t Opcode);
    void Command(uint8_t Opcode, const std::vector<uint8_t>& Data);

    // How commands with an address take it from now on: three bytes or
    // four, and the part's own 4-byte opcodes where it has them.
    void SetAddressing(unsigned Bytes, bool FourByteOpcodes);
    unsigned AddressBytes() const { return Addressing; }

    // Length bytes from Address in one read command, handed to Chunk at most
    // Piece bytes at a time; Stop is asked between pieces. The bytes done.
    uint32_t Read(uint32_t Address, uint32_t Length, uint32_t Piece, const TFlashChunk& Chunk,
        const std::function<bool()>& Stop = {});
    // Write enable and a command with an address (an erase).
    void WriteEnabled(uint8_t Opcode, uint32_t Address);
    // Polls the status until the chip is ready, at most TimeoutMs; the
    // status it ended with.
    uint8_t WaitReady(uint32_t TimeoutMs);
    // Each page: write enable, the program, a pause of ProgramUs and a
    // status poll, queued together where the adapter queues frames. The
    // status each page's poll found.
    std::vector<uint8_t> ProgramPages(const std::vector<TPageWrite>& Pages, uint32_t ProgramUs);
    // Whether the adapter sends frames in one transfer (then pages are
    // programmed several at a time).
    bool QueuesFrames() const;

private:
    void SendAddressed(uint8_t Opcode, uint32_t Address);

    TSession& Bus;
    TSpiFrames& Frames;
    unsigned Addressing = 3;
    bool FourByteOpcodes = false;
};
