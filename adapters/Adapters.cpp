#include "Adapters.h"

#include "Ch341a.h"
#include "Ch341aUsb.h"
#include "FtdiUsb.h"
#include "GpiodLines.h"
#include "Mpsse.h"

#include <regex>

namespace {

std::unique_ptr<TPortBackend> Ftdi(const std::string& Rest, std::string& Error)
{
    static const std::regex ById(R"(([0-9A-Fa-f]{4}):([0-9A-Fa-f]{4})(?::([A-Da-d]))?)");
    static const std::regex BySerial(R"([0-9A-Za-z]{1,32})");
    TFtdiAddress Address;
    std::smatch Parts;
    if (std::regex_match(Rest, Parts, ById)) {
        Address.Vendor = static_cast<uint16_t>(std::stoul(Parts[1], nullptr, 16));
        Address.Product = static_cast<uint16_t>(std::stoul(Parts[2], nullptr, 16));
        if (Parts[3].matched)
            Address.Interface = static_cast<char>(std::toupper(Parts[3].str()[0]));
    } else if (std::regex_match(Rest, BySerial)) {
        Address.Serial = Rest;
    } else if (!Rest.empty()) {
        Error = "'ftdi:" + Rest + "' names no FTDI adapter (ftdi, ftdi:SERIAL or ftdi:VID:PID[:A-D])";
        return nullptr;
    }
    return std::make_unique<TMpsseBackend>(std::make_unique<TLibFtdiLink>(Address));
}

std::unique_ptr<TPortBackend> Ch341(const std::string& Rest, std::string& Error)
{
    static const std::regex Position(R"(([0-9]{1,3}):([0-9]{1,3}))");
    std::smatch Parts;
    if (Rest.empty())
        return std::make_unique<TCh341aBackend>(std::make_unique<TLibUsbCh341aLink>());
    if (!std::regex_match(Rest, Parts, Position)) {
        Error = "'ch341a:" + Rest + "' names no CH341A (ch341a or ch341a:BUS:ADDRESS)";
        return nullptr;
    }
    return std::make_unique<TCh341aBackend>(
        std::make_unique<TLibUsbCh341aLink>(std::stoi(Parts[1]), std::stoi(Parts[2])));
}

} // namespace

std::unique_ptr<TPortBackend> CreateAdapterBackend(const std::string& Name, std::string& Error)
{
    const size_t Colon = Name.find(':');
    const std::string Kind = Name.substr(0, Colon);
    const std::string Rest = Colon == std::string::npos ? std::string() : Name.substr(Colon + 1);
    if (Kind == "ftdi")
        return Ftdi(Rest, Error);
    if (Kind == "ch341a")
        return Ch341(Rest, Error);
    if (Name.rfind("gpiochip", 0) == 0) {
        const TGpioName Gpio = ParseGpioName(Name);
        if (!Gpio.Error.empty()) {
            Error = Gpio.Error;
            return nullptr;
        }
        return std::make_unique<TGpioBackend>(std::make_unique<TGpiodLines>(Gpio.Chip), Gpio.Map);
    }
    return nullptr;
}

std::vector<TPluggedPort> ListPluggedAdapters(std::vector<std::string>& Problems)
{
    std::vector<TPluggedPort> Plugged;
    std::string Problem;
    for (const TFtdiFound& Chip : FindFtdiChips(Problem))
        Plugged.push_back({Chip.Serial.empty() ? "ftdi" : "ftdi:" + Chip.Serial, Chip.Chip,
            (Chip.Serial.empty() ? std::string() : "serial " + Chip.Serial + ", ") + Chip.Position});
    if (!Problem.empty())
        Problems.push_back(Problem);
    Problem.clear();
    for (const std::string& Position : FindCh341a(Problem))
        Plugged.push_back({"ch341a:" + Position, "CH341A", "USB " + Position});
    if (!Problem.empty())
        Problems.push_back(Problem);
    for (const TGpioChipFound& Chip : FindGpioChips())
        Plugged.push_back({Chip.Name, "GPIO chip", Chip.Label + ", " + std::to_string(Chip.Lines) + " lines"});
    return Plugged;
}
