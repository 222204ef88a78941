/*
 * Sorts the arguments into plain words and options by two fixed tables, one of options that take a
 * value and one of flags. Numbers stay text until they are asked for, so a bad one is refused only
 * when a command reads it. Each refusal here is a usage error.
 */
#include "CliRequest.h"

#include <set>

namespace {
const std::set<std::string> ValueOptions = {"--port", "--trace", "--sound-file", "--flash-image", "--access-time",
    "--timeout", "--offset", "--length", "--sector", "--data1", "--data2", "--data3", "--data4", "--x", "--y",
    "--crystal", "--port-reads", "--bench-crystal"};
const std::set<std::string> Flags
    = {"--json", "--no-verify", "--help", "--lsb-first", "--read16", "--small", "--read-time", "--bench-log"};
} // namespace

std::string TCliRequest::Text(const std::string& Name, const std::string& Default) const
{
    const auto Found = Options.find(Name);
    return Found == Options.end() ? Default : Found->second;
}

uint64_t TCliRequest::Number(const std::string& Name, uint64_t Default) const
{
    return Has(Name) ? ParseNumber(Name, Options.at(Name)) : Default;
}

uint64_t ParseNumber(const std::string& What, const std::string& Word, uint64_t Most)
{
    size_t Used = 0;
    uint64_t Number = 0;
    try {
        Number = std::stoull(Word, &Used, 0);
    } catch (const std::exception&) {
        // A failed conversion counts as nothing used, so it meets the same refusal as a word with
        // a tail: "12k" uses 2 of its 3 characters.
        Used = 0;
    }
    // The minus sign needs its own test because stoull takes "-1" and wraps it to UINT64_MAX.
    if (Word.empty() || Used != Word.size() || Word[0] == '-' || Number > Most)
        throw TUsageError(What
            + (Most == UINT64_MAX ? " needs a number" : " is a number from 0 to " + std::to_string(Most)) + ", not '"
            + Word + "'");
    return Number;
}

TCliRequest ParseCliRequest(const std::vector<std::string>& Arguments)
{
    TCliRequest Request;
    for (size_t I = 0; I < Arguments.size(); ++I) {
        const std::string& Argument = Arguments[I];
        // A word with a single dash is no option here and stays among the words.
        if (Argument.rfind("--", 0) != 0) {
            Request.Words.push_back(Argument);
            continue;
        }
        const size_t Equals = Argument.find('=');
        const std::string Name = Argument.substr(0, Equals);
        if (ValueOptions.count(Name)) {
            // The split is at the first '=', so --trace=a=b gives "a=b", and --trace= gives an
            // empty value. Without '=' the next argument is the value, even one that starts with
            // "--". A repeated option keeps its last value.
            if (Equals != std::string::npos)
                Request.Options[Name] = Argument.substr(Equals + 1);
            else if (I + 1 < Arguments.size())
                Request.Options[Name] = Arguments[++I];
            else
                throw TUsageError(Name + " needs a value");
        } else if (Flags.count(Name) && Equals == std::string::npos) {
            // Stored only to be found by Has; a flag written with '=' falls through to the refusal
            // below.
            Request.Options[Name] = "";
        } else {
            throw TUsageError("unknown option '" + Argument + "'");
        }
    }
    return Request;
}
