#include "SigrokCapture.h"

#include "SigrokMetadata.h"
#include "VcdReader.h"

#include "files/FileError.h"

#include <libsigrok/libsigrok.h>

#include <algorithm>
#include <condition_variable>
#include <cstdarg>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The library's chunks are a few MB each: two waiting bound the memory.
constexpr size_t MostChunksWaiting = 2;

// libsigrok says why through its log; the last thing it said is the reason.
std::mutex LogMutex;
std::string LastSaid;

int KeepLastSaid(void*, int Level, const char* Format, va_list Arguments)
{
    if (Level > SR_LOG_WARN)
        return SR_OK;
    char Text[512];
    std::vsnprintf(Text, sizeof Text, Format, Arguments);
    const std::lock_guard Lock(LogMutex);
    LastSaid = Text;
    return SR_OK;
}

std::string Reason(int Code)
{
    const std::lock_guard Lock(LogMutex);
    std::string Text = LastSaid.empty() ? sr_strerror(Code) : LastSaid;
    LastSaid.clear();
    return Text;
}

// VCD identifiers: printable characters, as many as needed.
std::string Identifier(size_t Index)
{
    std::string Id;
    do {
        Id += char('!' + Index % 94);
        Index /= 94;
    } while (Index > 0);
    return Id;
}

std::string VcdName(std::string Name)
{
    std::ranges::replace_if(
        Name, [](unsigned char C) { return C <= ' ' || C > '~'; }, '_');
    return Name.empty() ? "_" : Name;
}

struct TChannel {
    int Bit;
    std::string Id;
};

} // namespace

struct TSigrokCapture::TSession {
    std::string Path;
    TStopQuery Stop;
    sr_context* Context = nullptr;
    sr_session* Library = nullptr;
    std::vector<TChannel> Channels;
    uint64_t SampleRate = 0;

    // The queue between the library's thread and the reader.
    std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<std::vector<uint8_t>> Chunks;
    uint16_t UnitSize = 0;
    bool Ended = false;
    bool Abandoned = false;
    std::string Failure;
    std::thread Player;

    // The chunk being turned into text, a sample at a time as the reader
    // asks: the text of one sample waits in Text until it is taken.
    std::vector<uint8_t> Chunk;
    size_t ChunkAt = 0;
    std::string Text;
    size_t TextRead = 0;
    std::vector<uint8_t> Previous;
    uint64_t Sample = 0;
    bool FirstSample = true;
    // The capture's last time is its samples' end, though no level changed
    // there: a long capture of still lines lasts as long as it was taken.
    bool EndSaid = false;

    [[noreturn]] void Fail(const std::string& Why) const
    {
        throw TFileError("cannot read " + Path + " as a sigrok session: " + Why, Why);
    }

    static void Fed(const sr_dev_inst*, const sr_datafeed_packet* Packet, void* Data)
    {
        auto& Self = *static_cast<TSession*>(Data);
        if (Packet->type != SR_DF_LOGIC)
            return;
        const auto* Logic = static_cast<const sr_datafeed_logic*>(Packet->payload);
        std::unique_lock Lock(Self.Mutex);
        Self.Changed.wait(Lock, [&Self] { return Self.Chunks.size() < MostChunksWaiting || Self.Abandoned; });
        if (Self.Abandoned) {
            sr_session_stop(Self.Library);
            return;
        }
        if (Self.UnitSize == 0)
            Self.UnitSize = Logic->unitsize;
        const auto* Bytes = static_cast<const uint8_t*>(Logic->data);
        Self.Chunks.emplace_back(Bytes, Bytes + Logic->length);
        Self.Changed.notify_all();
    }

    // The session runs its own GLib loop: on a context of this thread's own,
    // since a Qt window's thread owns the default one and waits on the queue.
    void Play()
    {
        GMainContext* Own = g_main_context_new();
        g_main_context_push_thread_default(Own);
        int Result = sr_session_start(Library);
        if (Result == SR_OK)
            Result = sr_session_run(Library);
        g_main_context_pop_thread_default(Own);
        g_main_context_unref(Own);
        const std::lock_guard Lock(Mutex);
        if (Result != SR_OK)
            Failure = Reason(Result);
        Ended = true;
        Changed.notify_all();
    }

    void Header()
    {
        Text = "$comment read from " + VcdName(Path)
            + " through libsigrok $end\n$timescale 1 ns $end\n"
              "$scope module sigrok $end\n";
        GSList* Devices = nullptr;
        sr_session_dev_list(Library, &Devices);
        if (!Devices)
            Fail("it holds no device");
        const auto* Device = static_cast<const sr_dev_inst*>(Devices->data);
        g_slist_free(Devices);
        GVariant* Rate = nullptr;
        if (sr_config_get(sr_dev_inst_driver_get(Device), Device, nullptr, SR_CONF_SAMPLERATE, &Rate) == SR_OK) {
            SampleRate = g_variant_get_uint64(Rate);
            g_variant_unref(Rate);
        }
        if (SampleRate == 0)
            Fail("it gives no sample rate");
        for (GSList* Item = sr_dev_inst_channels_get(Device); Item; Item = Item->next) {
            const auto* Channel = static_cast<const sr_channel*>(Item->data);
            if (Channel->type != SR_CHANNEL_LOGIC || !Channel->enabled)
                continue;
            Channels.push_back({Channel->index, Identifier(Channels.size())});
            Text += "$var wire 1 " + Channels.back().Id + " " + VcdName(Channel->name) + " $end\n";
        }
        if (Channels.empty())
            Fail("it holds no logic channel");
        Text += "$upscope $end\n$enddefinitions $end\n";
    }

    uint64_t TimeOf(uint64_t At) const
    {
        return static_cast<uint64_t>(static_cast<unsigned __int128>(At) * 1'000'000'000u / SampleRate);
    }

    bool Level(const uint8_t* Unit, int Bit) const { return Bit / 8 < UnitSize && (Unit[Bit / 8] >> (Bit % 8)) & 1; }

    // The text of the chunk's next sample that changes a level: a time and
    // its changes. False at the chunk's end.
    bool NextChange()
    {
        Text.clear();
        TextRead = 0;
        if (Chunk.empty())
            return false;
        for (; ChunkAt + UnitSize <= Chunk.size(); ChunkAt += UnitSize, ++Sample) {
            const uint8_t* Unit = Chunk.data() + ChunkAt;
            if (!FirstSample && std::memcmp(Unit, Previous.data(), UnitSize) == 0)
                continue;
            Text += "#" + std::to_string(TimeOf(Sample)) + "\n";
            for (const TChannel& Channel : Channels) {
                const bool Now = Level(Unit, Channel.Bit);
                if (FirstSample || Now != Level(Previous.data(), Channel.Bit))
                    Text += (Now ? "1" : "0") + Channel.Id + "\n";
            }
            Previous.assign(Unit, Unit + UnitSize);
            FirstSample = false;
            ChunkAt += UnitSize;
            ++Sample;
            return true;
        }
        return false;
    }
};

TSigrokCapture::TSigrokCapture(const std::string& Path, TStopQuery Stop)
    : Session(std::make_unique<TSession>())
{
    TSession& S = *Session;
    S.Path = Path;
    S.Stop = std::move(Stop);
    // The library would wait on a FIFO or read a device without end.
    std::error_code Error;
    if (!std::filesystem::is_regular_file(Path, Error))
        S.Fail(std::filesystem::exists(Path, Error) ? "it is not a regular file" : "there is no such file");
    if (const std::string Fault = SessionFault(Path); !Fault.empty())
        S.Fail(Fault);
    sr_log_callback_set(KeepLastSaid, nullptr);
    int Result = sr_init(&S.Context);
    if (Result != SR_OK)
        S.Fail(Reason(Result));
    Result = sr_session_load(S.Context, Path.c_str(), &S.Library);
    if (Result != SR_OK) {
        sr_exit(S.Context);
        S.Fail(Reason(Result));
    }
    try {
        S.Header();
    } catch (...) {
        sr_session_destroy(S.Library);
        sr_exit(S.Context);
        throw;
    }
    sr_session_datafeed_callback_add(S.Library, &TSession::Fed, &S);
    S.Player = std::thread([&S] { S.Play(); });
}

TSigrokCapture::~TSigrokCapture()
{
    TSession& S = *Session;
    {
        const std::lock_guard Lock(S.Mutex);
        S.Abandoned = true;
        S.Changed.notify_all();
    }
    S.Player.join();
    sr_session_destroy(S.Library);
    sr_exit(S.Context);
}

size_t TSigrokCapture::Read(char* Buffer, size_t Max)
{
    TSession& S = *Session;
    size_t Count = 0;
    while (Count < Max) {
        if (S.TextRead == S.Text.size() && !S.NextChange()) {
            if (Count > 0)
                return Count;
            std::unique_lock Lock(S.Mutex);
            while (!S.Changed.wait_for(
                Lock, std::chrono::milliseconds(100), [&S] { return !S.Chunks.empty() || S.Ended; }))
                if (S.Stop && S.Stop())
                    throw TCaptureStopped();
            if (S.Stop && S.Stop())
                throw TCaptureStopped();
            if (S.Chunks.empty()) {
                if (!S.Failure.empty())
                    S.Fail(S.Failure);
                if (S.EndSaid || S.FirstSample)
                    return 0;
                S.EndSaid = true;
                S.Text = "#" + std::to_string(S.TimeOf(S.Sample)) + "\n";
                S.TextRead = 0;
                continue;
            }
            S.Chunk = std::move(S.Chunks.front());
            S.ChunkAt = 0;
            S.Chunks.pop_front();
            S.Changed.notify_all();
            continue;
        }
        const size_t Taken = std::min(Max - Count, S.Text.size() - S.TextRead);
        std::memcpy(Buffer + Count, S.Text.data() + S.TextRead, Taken);
        S.TextRead += Taken;
        Count += Taken;
    }
    return Count;
}

bool TSigrokCapture::IsSessionFileName(const std::string& Path)
{
    const auto Lower = [](char C) { return char(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C); };
    return Path.size() > 3 && Path[Path.size() - 3] == '.' && Lower(Path[Path.size() - 2]) == 's'
        && Lower(Path.back()) == 'r';
}
