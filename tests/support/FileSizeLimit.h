#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

// While it lives, writes past Bytes fail, even for root; the signal such a
// write raises is ignored so that the write reports the failure instead.
class TFileSizeLimit {
public:
    explicit TFileSizeLimit(uint64_t Bytes)
        : OldHandler(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &Saved);
        rlimit Small = Saved;
        Small.rlim_cur = static_cast<rlim_t>(Bytes);
        setrlimit(RLIMIT_FSIZE, &Small);
    }
    ~TFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, OldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    void (*OldHandler)(int);
    rlimit Saved{};
};
