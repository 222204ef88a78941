#include "CommandSetFile.h"

#include "Functions.h"

#include <sstream>

namespace {
const std::string Magic = "Korvane File";
// The smallest command record: four empty strings or integers.
constexpr int32_t SmallestRecord = 16;
constexpr int32_t SmallestString = 4;
} // namespace

std::string SerializeCommandSet(const TCommandList& Commands)
{
    std::ostringstream Out(std::ios::binary);
    WriteStreamString(Magic, &Out);
    WriteStreamInteger(1, Out);
    WriteStreamInteger(0, Out);
    WriteStreamInteger(static_cast<int32_t>(Commands.size()), Out);
    for (const auto& Command : Commands) {
        WriteStreamString(Command->Name, &Out);
        WriteStreamString(Command->Description, &Out);
        WriteStreamInteger(Command->MSBFirst, Out);
        WriteStreamInteger(static_cast<int32_t>(Command->Items.size()), Out);
        for (const std::string& Item : Command->Items)
            WriteStreamString(Item, &Out);
    }
    return Out.str();
}

bool ParseCommandSet(const std::string& Bytes, TCommandList& Commands)
{
    std::istringstream In(Bytes, std::ios::binary);
    const auto Left = [&] { return static_cast<int64_t>(Bytes.size()) - static_cast<int64_t>(In.tellg()); };
    std::string Text;
    int32_t Ignored = 0;
    int32_t Count = 0;
    if (!ReadStreamString(&In, Text) || Text != Magic || !ReadStreamInteger(In, Ignored)
        || !ReadStreamInteger(In, Ignored) || !ReadStreamInteger(In, Count) || Count < 0
        || Count > Left() / SmallestRecord)
        return false;

    TCommandList Loaded;
    for (int32_t I = 0; I < Count; ++I) {
        auto Command = std::make_unique<TSPICommand>();
        int32_t Order = 0;
        int32_t ItemCount = 0;
        if (!ReadStreamString(&In, Command->Name) || !ReadStreamString(&In, Command->Description)
            || !ReadStreamInteger(In, Order) || !ReadStreamInteger(In, ItemCount) || ItemCount < 0
            || ItemCount > Left() / SmallestString)
            return false;
        Command->MSBFirst = Order > 0 ? 1 : 0;
        Command->Items.resize(static_cast<size_t>(ItemCount));
        for (std::string& Item : Command->Items)
            if (!ReadStreamString(&In, Item))
                return false;
        Loaded.push_back(std::move(Command));
    }
    Commands = std::move(Loaded);
    return true;
}
