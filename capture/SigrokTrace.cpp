#include "SigrokTrace.h"

#include "sim/Lines.h"

#include "files/FileError.h"

#include <libsigrok/libsigrok.h>

#include <cstring>
#include <vector>

namespace {

// Few large packets: the srzip output adds each to the archive as a file.
constexpr size_t PacketSamples = 4u << 20;

} // namespace

struct TSigrokTrace::TLibrary {
    sr_context* Context = nullptr;
    // A device instance made for an output has no public way to be freed
    // in this libsigrok; it lives as long as the process, one per file.
    sr_dev_inst* Device = nullptr;
    const sr_output* Output = nullptr;
    std::vector<uint8_t> Samples;

    ~TLibrary()
    {
        if (Output)
            sr_output_free(Output);
        if (Context)
            sr_exit(Context);
    }

    int Send(uint16_t Type, const void* Payload) const
    {
        const sr_datafeed_packet Packet{Type, Payload};
        GString* Out = nullptr;
        const int Result = sr_output_send(Output, &Packet, &Out);
        if (Out)
            g_string_free(Out, TRUE);
        return Result;
    }
};

TSigrokTrace::TSigrokTrace(std::string Path, uint64_t StepNs)
    : Library(std::make_unique<TLibrary>())
    , Path(std::move(Path))
    , StepNs(StepNs ? StepNs : 1)
{
    Library->Samples.reserve(PacketSamples);
}

TSigrokTrace::~TSigrokTrace() = default;

void TSigrokTrace::Start(uint64_t TimeNs, uint8_t Lines)
{
    StartNs = TimeNs;
    Level = Lines & Line::LevelsMask;
    Written = 0;
    LastChange = 0;
    LastNs = TimeNs;
    TLibrary& L = *Library;
    const auto Failed
        = [this](const char* Doing, int Code) { Failure = std::string(Doing) + ": " + sr_strerror(Code); };
    int Code = sr_init(&L.Context);
    if (Code != SR_OK)
        return Failed("starting libsigrok", Code);
    L.Device = sr_dev_inst_user_new("Korvane", "bench", nullptr);
    for (unsigned Which = 0; Which < Line::Count; ++Which)
        sr_dev_inst_channel_add(L.Device, int(Which), SR_CHANNEL_LOGIC, Line::Names[Which]);
    const sr_output_module* Module = sr_output_find(const_cast<char*>("srzip"));
    L.Output = Module ? sr_output_new(Module, nullptr, L.Device, this->Path.c_str()) : nullptr;
    if (!L.Output)
        return Failed("libsigrok's srzip output", SR_ERR_NA);
    sr_config Rate{SR_CONF_SAMPLERATE, g_variant_new_uint64(1000000000u / StepNs)};
    GSList* Config = g_slist_append(nullptr, &Rate);
    const sr_datafeed_meta Meta{Config};
    Code = L.Send(SR_DF_META, &Meta);
    g_slist_free(Config);
    g_variant_unref(Rate.data);
    if (Code != SR_OK)
        Failed("the session's sample rate", Code);
}

void TSigrokTrace::Fill(uint64_t UpTo)
{
    std::vector<uint8_t>& Samples = Library->Samples;
    while (Written < UpTo && Failure.empty()) {
        const size_t Room = PacketSamples - Samples.size();
        const size_t Count = size_t(std::min<uint64_t>(Room, UpTo - Written));
        Samples.insert(Samples.end(), Count, Level);
        Written += Count;
        if (Samples.size() == PacketSamples)
            Send();
    }
}

void TSigrokTrace::Send()
{
    std::vector<uint8_t>& Samples = Library->Samples;
    if (Samples.empty() || !Failure.empty() || !Library->Output)
        return;
    const sr_datafeed_logic Logic{Samples.size(), 1, Samples.data()};
    const int Code = Library->Send(SR_DF_LOGIC, &Logic);
    if (Code != SR_OK)
        Failure = std::string("writing its samples: ") + sr_strerror(Code);
    Samples.clear();
}

void TSigrokTrace::Change(uint64_t TimeNs, uint8_t Lines)
{
    const uint8_t Now = Lines & Line::LevelsMask;
    if (Now == Level)
        return;
    const uint64_t Sample = (TimeNs > StartNs ? TimeNs - StartNs : 0) / StepNs;
    // Changes within one sample: only the last is seen. Those at one bench
    // time (no time an access) share it on the bench too.
    if (Sample == LastChange && TimeNs != LastNs && !SharedNs)
        SharedNs = TimeNs;
    Fill(Sample);
    LastChange = Sample;
    LastNs = TimeNs;
    Level = Now;
}

void TSigrokTrace::Finish()
{
    // The last level held for one sample, so that its change is seen.
    Fill(Written + 1);
    Send();
    if (Failure.empty() && Library->Output) {
        const int Code = Library->Send(SR_DF_END, nullptr);
        if (Code != SR_OK)
            Failure = std::string("ending the session: ") + sr_strerror(Code);
    }
    Library.reset();
    if (!Failure.empty())
        throw TFileError("cannot write the sigrok session " + Path + ": " + Failure, Failure);
}
