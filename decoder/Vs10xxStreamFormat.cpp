#include "Vs10xxStreamFormat.h"

#include <cstdio>
#include <cstring>

// What each chip decodes, from VLSI's data sheets: the VS1053b 1.22 (front
// page and section 8: Ogg Vorbis, MPEG audio, AAC in ADTS and MP4, WMA,
// General MIDI format 0 files, FLAC with VLSI's patch, WAV of PCM in 8 or 16
// bits and IMA ADPCM) and the VS1003 1.05 (MP3, WMA, WAV of PCM and IMA
// ADPCM, MIDI). MP3 inside a WAV (format 0x0055) [unconfirmed: SparkFun's
// summary of the VS1053b sheet]; MIDI format 0 alone on the VS1003
// [unconfirmed]. WAVE_FORMAT_EXTENSIBLE is on neither sheet.
namespace {

constexpr uint16_t WavPcm = 0x0001;
constexpr uint16_t WavIma = 0x0011;
constexpr uint16_t WavMp3 = 0x0055;
constexpr uint16_t WavExtensible = 0xFFFE;
// RIFF, its size, WAVE, "fmt ", its size, then the format's tag (20), ...,
// its bits per sample (34).
constexpr size_t WavHeadBytes = 36;
constexpr size_t MidiHeadBytes = 10;

bool Starts(std::span<const uint8_t> Head, const char* Magic, size_t At = 0)
{
    const size_t Length = std::strlen(Magic);
    return Head.size() >= At + Length && std::memcmp(Head.data() + At, Magic, Length) == 0;
}

uint16_t Little16(std::span<const uint8_t> Head, size_t At)
{
    return static_cast<uint16_t>(Head[At] | Head[At + 1] << 8);
}

std::string Hex4(unsigned Value)
{
    char Text[8];
    std::snprintf(Text, sizeof Text, "0x%04X", Value);
    return Text;
}

TVs10xxStreamCheck Refuse(TVs10xxChip Chip, const std::string& What, const std::string& Takes = {})
{
    return {TMpegSearch::Absent,
        What + ", which the " + Vs10xxFactsOf(Chip).Name + " does not decode"
            + (Takes.empty() ? "" : " (" + Takes + ")")};
}

// The format chunk when it comes first, as every common encoder writes it.
TVs10xxStreamCheck CheckWav(TVs10xxChip Chip, std::span<const uint8_t> Head, bool WholeStream)
{
    if (!Starts(Head, "fmt ", 12))
        return {Head.size() < 16 && !WholeStream ? TMpegSearch::NeedMore : TMpegSearch::Found, {}};
    if (Head.size() < WavHeadBytes && !WholeStream)
        return {TMpegSearch::NeedMore, {}};
    if (Head.size() < WavHeadBytes)
        return {TMpegSearch::Absent, "a WAV that ends inside its format chunk, with no sound to play"};
    const uint16_t Tag = Little16(Head, 20);
    const uint16_t Bits = Little16(Head, 34);
    const char* Takes = "it takes PCM of 8 or 16 bits, IMA ADPCM and MP3";
    if (Tag == WavExtensible)
        return Refuse(Chip, "a WAV of WAVE_FORMAT_EXTENSIBLE (0xFFFE)", Takes);
    if (Tag == WavPcm && Bits != 8 && Bits != 16)
        return Refuse(Chip, "a WAV of " + std::to_string(Bits) + "-bit PCM", Takes);
    if (Tag != WavPcm && Tag != WavIma && Tag != WavMp3)
        return Refuse(Chip, "a WAV of format " + Hex4(Tag), Takes);
    return {TMpegSearch::Found, {}};
}

} // namespace

TVs10xxStreamCheck CheckVs10xxStream(TVs10xxChip Chip, std::span<const uint8_t> Head, bool WholeStream)
{
    if (Head.size() < 12 && !WholeStream)
        return {TMpegSearch::NeedMore, {}};
    const bool Vs1053 = Chip == TVs10xxChip::Vs1053;
    const auto OnVs1053 = [&](const char* What) {
        return Vs1053 ? TVs10xxStreamCheck{TMpegSearch::Found, {}} : Refuse(Chip, What);
    };
    if (Starts(Head, "OggS"))
        return OnVs1053("an Ogg Vorbis stream");
    if (Starts(Head, "fLaC"))
        return OnVs1053("a FLAC stream");
    if (Starts(Head, "ftyp", 4))
        return OnVs1053("an MP4 file");
    if (Head.size() >= 2 && Head[0] == 0xFF && (Head[1] & 0xF6) == 0xF0)
        return OnVs1053("an AAC stream (ADTS)");
    if (Starts(Head, "\x30\x26\xB2\x75"))
        return {TMpegSearch::Found, {}};
    if (Starts(Head, "MThd")) {
        if (Head.size() < MidiHeadBytes && !WholeStream)
            return {TMpegSearch::NeedMore, {}};
        if (Head.size() < MidiHeadBytes)
            return {TMpegSearch::Absent, "a MIDI file that ends inside its header, with no sound to play"};
        const unsigned Format = Head[8] << 8 | Head[9];
        return Format == 0 ? TVs10xxStreamCheck{TMpegSearch::Found, {}}
                           : Refuse(Chip, "a MIDI file of format " + std::to_string(Format), "it plays format 0 files");
    }
    if (Starts(Head, "RIFF") && Starts(Head, "WAVE", 8))
        return CheckWav(Chip, Head, WholeStream);
    return {FindMpegAudio(Head, WholeStream), {}};
}

std::string Vs10xxStreamStarts(TVs10xxChip Chip)
{
    return Chip == TVs10xxChip::Vs1053 ? "an MPEG or AAC frame or an Ogg, WAV, FLAC, MIDI, WMA or MP4 header"
                                       : "an MPEG frame or a WAV, MIDI or WMA header";
}

TAudioSearch Vs10xxAudioSearch(TVs10xxChip Chip, std::string& Refused)
{
    return [Chip, &Refused](std::span<const uint8_t> Head, bool WholeStream) {
        TVs10xxStreamCheck Check = CheckVs10xxStream(Chip, Head, WholeStream);
        Refused = std::move(Check.Refused);
        return Check.Search;
    };
}
