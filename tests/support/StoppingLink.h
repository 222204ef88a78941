#pragma once

#include "adapters/UsbLink.h"

#include <csignal>
#include <memory>

// An adapter's link that asks the process to stop, as Ctrl+C would, when
// its At-th OUT transfer (from 1) goes out; for a test's child process,
// whose stop flag is its own.
class TStoppingLink final : public TUsbLink {
public:
    TStoppingLink(std::unique_ptr<TUsbLink> Inner, uint64_t At)
        : Inner(std::move(Inner))
        , At(At)
    {
    }
    std::string Open() override { return Inner->Open(); }
    void Close() override { Inner->Close(); }
    void Write(const uint8_t* Bytes, size_t Count) override
    {
        Sending();
        Inner->Write(Bytes, Count);
    }
    void Read(uint8_t* Bytes, size_t Count) override { Inner->Read(Bytes, Count); }
    void Transfer(
        const uint8_t* Out, size_t OutCount, const std::vector<size_t>& Ends, uint8_t* In, size_t InCount) override
    {
        Sending();
        Inner->Transfer(Out, OutCount, Ends, In, InCount);
    }
    std::string Describe() const override { return Inner->Describe(); }

private:
    void Sending()
    {
        if (++Transfers == At)
            std::raise(SIGTERM);
    }

    std::unique_ptr<TUsbLink> Inner;
    uint64_t At;
    uint64_t Transfers = 0;
};
