#include "port/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace {

// A stop request stays until taken back, and taking it back leaves the
// signals caught: the next one is a request again, not the end of the
// process.
TEST(StopSignals, ARequestStaysUntilForgottenAndTheNextIsCaughtAgain)
{
    CatchStopSignals();
    ASSERT_FALSE(StopSignalled());
    for (const int Signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(Signal);
        std::raise(Signal);
        EXPECT_TRUE(StopSignalled());
        EXPECT_TRUE(StopSignalled()) << "reading the flag does not clear it";
        ForgetStopSignal();
        EXPECT_FALSE(StopSignalled());
    }
}

} // namespace
