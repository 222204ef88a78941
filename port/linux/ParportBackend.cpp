#include "ParportBackend.h"

#include "../ParallelPortFunctions.h"

#include <ieee1284.h>

TParportBackend::TParportBackend(std::string Name)
    : Name(std::move(Name))
{
}

TParportBackend::~TParportBackend()
{
    Release();
}

std::string TParportBackend::Describe() const
{
    return Name.rfind("/dev/", 0) == 0 ? Name : "/dev/" + Name;
}

parport* TParportBackend::Claimed() const
{
    if (!IsClaimed)
        throw TPortError(PrivilegedInstructionText);
    return Port;
}

uint8_t TParportBackend::Read(uint16_t Address)
{
    parport* P = Claimed();
    switch (Address) {
    case DataPort:
        return static_cast<uint8_t>(ieee1284_read_data(P));
    case StatusPort:
        // The library speaks IEEE 1284 levels; the register shows BUSY inverted.
        return static_cast<uint8_t>(ieee1284_read_status(P) ^ S1284_INVERTED);
    case ControlPort:
        return static_cast<uint8_t>(ieee1284_read_control(P));
    default:
        throw TPortError(PrivilegedInstructionText);
    }
}

void TParportBackend::Write(uint16_t Address, uint8_t Value)
{
    parport* P = Claimed();
    switch (Address) {
    case DataPort:
        ieee1284_write_data(P, Value);
        return;
    case ControlPort:
        ieee1284_write_control(P, Value);
        return;
    default:
        throw TPortError(PrivilegedInstructionText);
    }
}

bool TParportBackend::Open()
{
    Release();
    parport_list* List = new parport_list{};
    if (ieee1284_find_ports(List, 0) != E1284_OK) {
        delete List;
        return Refuse("cannot list the parallel ports");
    }
    Ports = List;
    for (int I = 0; I < Ports->portc; ++I) {
        parport* Candidate = Ports->portv[I];
        if (Name == Candidate->name || (Candidate->filename && Name == Candidate->filename))
            Port = Candidate;
    }
    if (!Port)
        return Refuse("no parallel port named " + Name);
    int Capabilities = 0;
    if (ieee1284_open(Port, F1284_EXCL, &Capabilities) != E1284_OK)
        return Refuse("cannot open " + Name + " (is another program using it, and may this user open /dev/parport*?)");
    IsOpen = true;
    if (ieee1284_claim(Port) != E1284_OK)
        return Refuse("cannot claim " + Name);
    IsClaimed = true;
    ieee1284_data_dir(Port, 0);
    return true;
}

void TParportBackend::Release()
{
    if (IsClaimed)
        ieee1284_release(Port);
    if (IsOpen)
        ieee1284_close(Port);
    if (Ports) {
        ieee1284_free_ports(Ports);
        delete Ports;
    }
    Ports = nullptr;
    Port = nullptr;
    IsOpen = IsClaimed = false;
}

bool TParportBackend::Close()
{
    const bool WasClaimed = IsClaimed;
    Release();
    return WasClaimed;
}
