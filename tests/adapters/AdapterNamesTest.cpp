#include "adapters/Adapters.h"
#include "adapters/Ch341a.h"
#include "adapters/Gpio.h"
#include "adapters/Mpsse.h"

#include <gtest/gtest.h>

namespace {

// The names --port takes for adapters, each to its backend, and the
// malformed ones refused with a reason; names of no adapter are left to the
// platform's ports.
TEST(AdapterNames, ChooseTheBackendOrSayWhatIsWrong)
{
    enum class TKind { Mpsse, Ch341a, Gpio, NotAnAdapter, Refused };
    const struct {
        const char* Name;
        TKind Kind;
        const char* Says; // the backend's description before it opens, or the refusal
    } Cases[] = {
        {"ftdi", TKind::Mpsse, "an FTDI adapter"},
        {"ftdi:FT5AVX6B", TKind::Mpsse, "the FTDI adapter FT5AVX6B"},
        {"ftdi:0403:6014", TKind::Mpsse, "the FTDI adapter 0403:6014"},
        {"ftdi:0403:6010:b", TKind::Mpsse, "the FTDI adapter 0403:6010"},
        {"ftdi:0403:6010:E", TKind::Refused, "'ftdi:0403:6010:E' names no FTDI adapter"},
        {"ftdi:12:34", TKind::Refused, "names no FTDI adapter"},
        {"ftdi:", TKind::Mpsse, "an FTDI adapter"},
        {"ch341a", TKind::Ch341a, "a CH341A"},
        {"ch341a:1:4", TKind::Ch341a, "the CH341A at USB 1:4"},
        {"ch341a:1", TKind::Refused, "'ch341a:1' names no CH341A"},
        {"gpiochip0", TKind::Gpio, "the GPIO chip gpiochip0"},
        {"gpiochip4:SCL=3,SI=4,SO=5,CE=6,RES=7,DC=12,DREQ=13", TKind::Gpio, "the GPIO chip gpiochip4"},
        {"gpiochip0:SCL=10", TKind::Refused, "two lines on one offset (10)"},
        {"gpiochip0:FOO=1", TKind::Refused, "'FOO=1' names no line"},
        {"gpiochip0:SCL=", TKind::Refused, "'SCL=' names no line"},
        {"gpiochipX", TKind::Refused, "'gpiochipX' is no GPIO chip name"},
        {"parport0", TKind::NotAnAdapter, ""},
        {"0x378", TKind::NotAnAdapter, ""},
        {"ftdix", TKind::NotAnAdapter, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        std::string Error;
        const auto Backend = CreateAdapterBackend(Case.Name, Error);
        switch (Case.Kind) {
        case TKind::Mpsse:
            EXPECT_NE(dynamic_cast<TMpsseBackend*>(Backend.get()), nullptr);
            break;
        case TKind::Ch341a:
            EXPECT_NE(dynamic_cast<TCh341aBackend*>(Backend.get()), nullptr);
            break;
        case TKind::Gpio:
            EXPECT_NE(dynamic_cast<TGpioBackend*>(Backend.get()), nullptr);
            break;
        case TKind::NotAnAdapter:
            EXPECT_EQ(Backend, nullptr);
            EXPECT_EQ(Error, "");
            continue;
        case TKind::Refused:
            EXPECT_EQ(Backend, nullptr);
            EXPECT_NE(Error.find(Case.Says), std::string::npos) << Error;
            continue;
        }
        ASSERT_NE(Backend, nullptr);
        EXPECT_EQ(Backend->Describe(), Case.Says);
        EXPECT_TRUE(Backend->HoldsWrites() == (Case.Kind != TKind::Gpio));
    }
}

TEST(AdapterNames, AGpioMapTakesTheLinesNamedAndTheRestByDefault)
{
    const TGpioName Parsed = ParseGpioName("gpiochip2:SO=19,DREQ=4");
    ASSERT_EQ(Parsed.Error, "");
    EXPECT_EQ(Parsed.Chip, "gpiochip2");
    EXPECT_EQ(Parsed.Map.So, 19u);
    EXPECT_EQ(Parsed.Map.Dreq, 4u);
    EXPECT_EQ(Parsed.Map.Scl, 11u) << "a Raspberry Pi's SCLK by default";
    EXPECT_EQ(Parsed.Map.Outputs(), (std::array<unsigned, 5>{11, 10, 25, 8, 24}));
}

} // namespace
