#include "DirectIoBackend.h"

#include "../ParallelPortFunctions.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define KORVANE_HAS_PORT_INSTRUCTIONS 1
#else
#define KORVANE_HAS_PORT_INSTRUCTIONS 0
#endif

namespace {
constexpr unsigned RegisterCount = 3;
}

TDirectIoBackend::TDirectIoBackend(uint16_t Base)
    : Base(Base)
{
}

TDirectIoBackend::~TDirectIoBackend()
{
    Close();
}

std::string TDirectIoBackend::Describe() const
{
    char Text[40];
    std::snprintf(Text, sizeof Text, "I/O ports at 0x%X (direct I/O)", Base);
    return Text;
}

// Only the three registers were granted; anything else would fault.
uint16_t TDirectIoBackend::Address(uint16_t Port) const
{
    const unsigned Offset = static_cast<unsigned>(Port) - DataPort;
    if (!Granted || Port < DataPort || Offset >= RegisterCount)
        throw TPortError(PrivilegedInstructionText);
    return static_cast<uint16_t>(Base + Offset);
}

#if KORVANE_HAS_PORT_INSTRUCTIONS

uint8_t TDirectIoBackend::Read(uint16_t Port)
{
    return inb(Address(Port));
}

void TDirectIoBackend::Write(uint16_t Port, uint8_t Value)
{
    outb(Value, Address(Port));
}

bool TDirectIoBackend::Open()
{
    char Address[8];
    std::snprintf(Address, sizeof Address, "%X", Base);
    if (Base > 0xFFFF - RegisterCount + 1)
        return Refuse(
            std::string("a port at 0x") + Address + " would have its registers past the last I/O port, 0xFFFF");
    if (ioperm(Base, RegisterCount, 1) != 0)
        return Refuse(std::string("no access to I/O ports at 0x") + Address + ": " + std::strerror(errno)
            + " (direct I/O needs root or CAP_SYS_RAWIO)");
    Granted = true;
    return true;
}

bool TDirectIoBackend::Close()
{
    if (!Granted)
        return false;
    Granted = false;
    return ioperm(Base, RegisterCount, 0) == 0;
}

#else

uint8_t TDirectIoBackend::Read(uint16_t Port)
{
    Address(Port);
    return 0xFF;
}

void TDirectIoBackend::Write(uint16_t Port, uint8_t)
{
    Address(Port);
}

bool TDirectIoBackend::Open()
{
    return Refuse("direct port I/O needs an x86 processor");
}

bool TDirectIoBackend::Close()
{
    return false;
}

#endif
