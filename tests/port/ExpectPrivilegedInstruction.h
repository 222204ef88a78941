#pragma once

#include "port/PortBackend.h"

#include <gtest/gtest.h>

#include <functional>

// A port operation without access must raise the error the window shows.
inline void ExpectPrivilegedInstruction(const std::function<void()>& Operation)
{
    try {
        Operation();
        ADD_FAILURE() << "no error raised";
    } catch (const TPortError& Error) {
        EXPECT_STREQ(Error.what(), "Privileged instruction");
    }
}
