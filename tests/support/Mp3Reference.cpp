#include "Mp3Reference.h"

#include "sound/Mp3Decoder.h"

#include <mpg123.h>
#include <vorbis/vorbisfile.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

TReferenceDecoding DecodeMp3File(const std::string& Path)
{
    std::unique_ptr<mpg123_handle, decltype(&mpg123_delete)> Handle(mpg123_new(nullptr, nullptr), &mpg123_delete);
    TMp3Decoder::Configure(Handle.get());
    if (mpg123_open(Handle.get(), Path.c_str()) != MPG123_OK)
        throw std::runtime_error("cannot open " + Path);
    TReferenceDecoding Result;
    for (;;) {
        off_t Number = 0;
        unsigned char* Audio = nullptr;
        size_t Bytes = 0;
        const int Status = mpg123_decode_frame(Handle.get(), &Number, &Audio, &Bytes);
        if (Status == MPG123_DONE)
            break;
        if (Status != MPG123_OK && Status != MPG123_NEW_FORMAT)
            throw std::runtime_error("cannot decode " + Path);
        long Rate = 0;
        int Channels = 0;
        int Encoding = 0;
        mpg123_getformat(Handle.get(), &Rate, &Channels, &Encoding);
        Result.SampleRate = static_cast<unsigned>(Rate);
        const auto* Samples = reinterpret_cast<const int16_t*>(Audio);
        for (size_t I = 0; I < Bytes / 2; ++I) {
            Result.Stereo.push_back(Samples[I]);
            if (Channels == 1)
                Result.Stereo.push_back(Samples[I]);
        }
    }
    mpg123_close(Handle.get());
    return Result;
}

std::vector<uint8_t> ReadWholeFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In)
        throw std::runtime_error("cannot open " + Path);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

TReferenceDecoding DecodeOggFile(const std::string& Path)
{
    OggVorbis_File File;
    if (ov_fopen(Path.c_str(), &File) != 0)
        throw std::runtime_error("cannot open " + Path);
    TReferenceDecoding Result;
    const vorbis_info* Info = ov_info(&File, -1);
    Result.SampleRate = static_cast<unsigned>(Info->rate);
    const int Channels = Info->channels;
    int16_t Samples[4096];
    int Section = 0;
    for (;;) {
        const long Bytes = ov_read(&File, reinterpret_cast<char*>(Samples), sizeof Samples, 0, 2, 1, &Section);
        if (Bytes == 0)
            break;
        if (Bytes < 0) {
            ov_clear(&File);
            throw std::runtime_error("cannot decode " + Path);
        }
        for (long I = 0; I < Bytes / 2; ++I) {
            Result.Stereo.push_back(Samples[I]);
            if (Channels == 1)
                Result.Stereo.push_back(Samples[I]);
        }
    }
    ov_clear(&File);
    return Result;
}
