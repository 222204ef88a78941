#pragma once

#include <string>

// While one lives, what is written on the process's standard error (by a C
// library that prints its own complaints, as libpng does) goes to a
// temporary file instead; lines starting with Dropped (the first holder's) are
// kept back, the rest passed on when the last holder ends.
class THeldBackStderr {
public:
    explicit THeldBackStderr(const std::string& Dropped);
    ~THeldBackStderr();
    THeldBackStderr(const THeldBackStderr&) = delete;
    THeldBackStderr& operator=(const THeldBackStderr&) = delete;
};
