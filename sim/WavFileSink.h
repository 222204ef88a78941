#pragma once

#include "PcmSink.h"

#include <QSaveFile>
#include <QString>

// Everything the bench plays, written to a 16-bit stereo WAV file. The file
// takes the sample rate of the first sound; later sound at another rate is
// converted to it. Nothing replaces the target before Finish succeeds.
class TWavFileSink final : public TPcmSink {
public:
    static constexpr unsigned DefaultRate = 44100;

    explicit TWavFileSink(const QString& Path);

    bool IsOpen() const { return Open; }
    void Play(const int16_t* Stereo, size_t Frames, unsigned SampleRate) override;
    // Completes the header and puts the file in place; false, with the reason
    // in ErrorText, when any part could not be written.
    bool Finish();
    QString ErrorText() const { return Error; }
    // The sound outgrew what a WAV file can hold; the file keeps its beginning.
    bool IsFull() const { return Full; }

private:
    bool WriteHeader();
    void Write(const char* Bytes, qint64 Count);

    QSaveFile File;
    bool Open = false;
    bool Failed = false;
    bool Full = false;
    QString Error;
    unsigned FileRate = 0;
    quint64 DataBytes = 0;
    double Position = 0; // in the incoming sound, for rate conversion
};
