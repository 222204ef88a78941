#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// A capture that cannot be read as asked: the line it stopped at and what was
// expected there.
class TCaptureError : public std::runtime_error {
public:
    TCaptureError(uint64_t Line, const std::string& What)
        : std::runtime_error("line " + std::to_string(Line) + ": " + What)
        , At(Line)
        , Text(What)
    {
    }
    uint64_t Line() const { return At; }
    // Without the line: a sigrok session has none the user could look at.
    const std::string& Reason() const { return Text; }

private:
    uint64_t At;
    std::string Text;
};

// A capture stopped on request while it was read (a stop signal).
class TCaptureStopped : public std::runtime_error {
public:
    TCaptureStopped()
        : std::runtime_error("stopped while the capture was read")
    {
    }
};

// The most a capture may declare, far beyond any real one: past these it is
// refused with its line, before it can cost much.
inline constexpr size_t MostCaptureSignals = 100'000;
inline constexpr size_t MostScopeDepth = 256;
inline constexpr size_t MostScopedNameBytes = 4096;
// A token: a 65536-bit vector value with its "b" fits.
inline constexpr size_t MostTokenBytes = 1u << 17;

// A signal as the capture declares it, in its scope.
struct TVcdSignal {
    static constexpr size_t NoScope = SIZE_MAX;
    size_t Scope = NoScope; // of the header's scopes
    std::string Name;
    std::string Id;
    unsigned Width = 1;
    // The declared bit range ("[7:0]"); a signal without one counts Width-1..0.
    int Msb = 0;
    int Lsb = 0;
    bool HasRange = false;
    // Where bit Index sits counted from the value's last character; -1 when
    // the signal has no such bit.
    int PositionOf(int Index) const;
};

struct TVcdHeader {
    // A scope within its parent (NoScope: at the top).
    struct TScope {
        size_t Parent = TVcdSignal::NoScope;
        std::string Name;
    };
    uint64_t FsPerUnit = 1'000'000; // 1 ns unless the capture says
    std::vector<TScope> Scopes;
    std::vector<TVcdSignal> Signals;
    uint64_t EndLine = 0; // of $enddefinitions

    // "top.spi.cs": the signal's name in its scopes.
    std::string Scoped(const TVcdSignal& Signal) const;
};

// Bytes of the capture as they come: up to Max into Buffer, 0 at its end.
using TCaptureSource = std::function<size_t(char* Buffer, size_t Max)>;

// Reads a Value Change Dump as a stream: the definitions first, then times
// and value changes one at a time, so a capture of any length needs the same
// memory, and its definitions memory of their own size. Anything it cannot
// take is a TCaptureError with its line; a source may raise TCaptureStopped.
class TVcdReader {
public:
    enum class TEvent { Time, Change, End };

    explicit TVcdReader(TCaptureSource Source);

    // Reads the definitions up to $enddefinitions.
    const TVcdHeader& ReadHeader();
    const TVcdHeader& Header() const { return Defined; }

    // The next time or value change.
    TEvent Next();
    // After a Time: the capture's time in ns.
    uint64_t TimeNs() const { return Now; }
    // After a Change: the signal and its value, bits MSB first as written
    // ('0', '1', 'x', 'z'), a real or string value as an empty text.
    size_t Signal() const { return ChangedSignal; }
    std::string_view Value() const { return ChangedValue; }
    // The line of the last token read.
    uint64_t Line() const { return TokenLine; }

private:
    bool NextToken(std::string_view& Token);
    std::string_view Expect(const char* What);
    bool Refill();
    std::string ReadUntilEnd(const char* Keyword);
    void ReadTimescale();
    void ReadVariable();
    void OpenScope(const std::string& Words);
    void SkipUntilEnd(std::string_view Keyword);
    void TakeTime(std::string_view Token);
    size_t SignalOf(std::string_view Id);
    [[noreturn]] void Fail(const std::string& What) const;

    struct TIdHash {
        using is_transparent = void;
        size_t operator()(std::string_view Text) const { return std::hash<std::string_view>{}(Text); }
    };

    TCaptureSource Source;
    std::vector<char> Buffer;
    // The open scopes, innermost last, and the length of their dotted path.
    std::vector<size_t> OpenScopes;
    std::vector<size_t> PathBytes;
    size_t Begin = 0;
    size_t End = 0;
    bool SourceEnded = false;
    std::string Carry;
    uint64_t LineCount = 1;
    uint64_t TokenLine = 1;

    TVcdHeader Defined;
    // Each identifier's signals: a capture may declare one under several names.
    std::unordered_map<std::string, std::vector<size_t>, TIdHash, std::equal_to<>> Ids;
    std::vector<size_t> Pending; // aliases of the last change still to give
    std::string PendingValue;
    bool SeenTime = false;
    uint64_t NowUnits = 0;
    uint64_t Now = 0;
    size_t ChangedSignal = 0;
    std::string ChangedValue;
};
