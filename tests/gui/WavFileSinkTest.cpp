#include "sound/WavFileSink.h"

#include "support/FileSizeLimit.h"

#include "files/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

struct TWav {
    quint32 RiffSize, FormatSize, SampleRate, ByteRate, DataSize;
    quint16 Format, Channels, BlockAlign, Bits;
    std::vector<int16_t> Samples;
};

TWav ReadWav(const QString& Path)
{
    QFile File(Path);
    EXPECT_TRUE(File.open(QIODevice::ReadOnly));
    const QByteArray Bytes = File.readAll();
    EXPECT_GE(Bytes.size(), 44);
    EXPECT_EQ(Bytes.left(4), "RIFF");
    EXPECT_EQ(Bytes.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(Bytes.mid(36, 4), "data");
    const auto U32 = [&](int At) { return qFromLittleEndian<quint32>(Bytes.constData() + At); };
    const auto U16 = [&](int At) { return qFromLittleEndian<quint16>(Bytes.constData() + At); };
    TWav Wav{U32(4), U32(16), U32(24), U32(28), U32(40), U16(20), U16(22), U16(32), U16(34), {}};
    for (int At = 44; At + 1 < Bytes.size(); At += 2)
        Wav.Samples.push_back(static_cast<int16_t>(U16(At)));
    return Wav;
}

std::vector<int16_t> Frames(int From, int Count)
{
    std::vector<int16_t> Stereo;
    for (int I = From; I < From + Count; ++I) {
        Stereo.push_back(static_cast<int16_t>(I));
        Stereo.push_back(static_cast<int16_t>(-I));
    }
    return Stereo;
}

class WavFileSink : public ::testing::Test {
protected:
    QString Path() const { return Folder.filePath("sound.wav"); }
    std::string PathText() const { return Path().toStdString(); }
    QTemporaryDir Folder;
};

TEST_F(WavFileSink, WritesA16BitStereoWaveAtTheFirstSoundsRate)
{
    TWavFileSink Sink(PathText());
    const auto First = Frames(1, 3);
    const auto Second = Frames(4, 2);
    Sink.Play(First.data(), 3, 22050);
    Sink.Play(Second.data(), 2, 22050);
    EXPECT_FALSE(QFile::exists(Path())) << "nothing in place before the end";
    ASSERT_NO_THROW(Sink.Finish());

    const TWav Wav = ReadWav(Path());
    EXPECT_EQ(Wav.Format, 1);
    EXPECT_EQ(Wav.Channels, 2);
    EXPECT_EQ(Wav.Bits, 16);
    EXPECT_EQ(Wav.BlockAlign, 4);
    EXPECT_EQ(Wav.SampleRate, 22050u);
    EXPECT_EQ(Wav.ByteRate, 22050u * 4);
    EXPECT_EQ(Wav.DataSize, 20u);
    EXPECT_EQ(Wav.RiffSize, 36u + 20);
    EXPECT_EQ(Wav.Samples, Frames(1, 5));
}

TEST_F(WavFileSink, SoundAtAnotherRateIsConvertedToTheFilesRate)
{
    TWavFileSink Sink(PathText());
    const auto Start = Frames(0, 2);
    const auto Fast = Frames(10, 6);
    const auto Slow = Frames(20, 2);
    Sink.Play(Start.data(), 2, 16000);
    Sink.Play(Fast.data(), 6, 32000); // every second frame
    Sink.Play(Slow.data(), 2, 8000); // every frame twice
    ASSERT_NO_THROW(Sink.Finish());
    std::vector<int16_t> Expected = Frames(0, 2);
    for (int Frame : {10, 12, 14, 20, 20, 21, 21}) {
        Expected.push_back(static_cast<int16_t>(Frame));
        Expected.push_back(static_cast<int16_t>(-Frame));
    }
    const TWav Wav = ReadWav(Path());
    EXPECT_EQ(Wav.SampleRate, 16000u);
    EXPECT_EQ(Wav.Samples, Expected);
}

TEST_F(WavFileSink, NoSoundGivesAnEmptyWave)
{
    TWavFileSink Sink(PathText());
    ASSERT_NO_THROW(Sink.Finish());
    const TWav Wav = ReadWav(Path());
    EXPECT_EQ(Wav.DataSize, 0u);
    EXPECT_EQ(Wav.SampleRate, TWavFileSink::DefaultRate);
}

TEST_F(WavFileSink, AFailedWriteKeepsThePreviousFileAndSaysWhy)
{
    QFile Old(Path());
    ASSERT_TRUE(Old.open(QIODevice::WriteOnly));
    Old.write("previous");
    Old.close();
    const auto Sound = Frames(0, 1000);
    {
        TWavFileSink Sink(PathText());
        TFileSizeLimit Limit(1000);
        Sink.Play(Sound.data(), 1000, 44100);
        try {
            Sink.Finish();
            ADD_FAILURE() << "a write cut short was reported as complete";
        } catch (const TFileError& Error) {
            EXPECT_NE(std::string(Error.what()).find("sound.wav"), std::string::npos) << Error.what();
        }
    }
    QFile Kept(Path());
    ASSERT_TRUE(Kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(Kept.readAll(), "previous");
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList{"sound.wav"});
}

// Sound past what the file may hold is dropped, block by block, and said:
// the file keeps its beginning, with a header that counts it.
TEST_F(WavFileSink, SoundPastTheLimitIsDroppedAndTheBeginningKept)
{
    TWavFileSink Sink(PathText(), {}, 100);
    const auto Sound = Frames(0, 30);
    Sink.Play(Sound.data(), 10, 8000);
    EXPECT_FALSE(Sink.IsFull());
    Sink.Play(Sound.data() + 20, 20, 8000);
    EXPECT_TRUE(Sink.IsFull());
    Sink.Play(Sound.data(), 1, 8000);
    Sink.Finish();
    const TWav Wav = ReadWav(Path());
    EXPECT_EQ(Wav.DataSize, 40u);
    EXPECT_EQ(Wav.Samples, Frames(0, 10));
    EXPECT_GT(TWavFileSink::MostDataBytes, 4'000'000'000u) << "the real limit is the RIFF field's";
}

TEST_F(WavFileSink, AnUnwritablePlaceIsRefusedAtOnce)
{
    EXPECT_THROW(TWavFileSink(Folder.filePath("missing/sound.wav").toStdString()), TFileError);
}

// A FIFO or device is written as it is, never replaced: the header goes out
// with the first sound and leaves the length open, as streamed WAV does.
TEST_F(WavFileSink, AFifoGetsAStreamedWaveAndStaysAFifo)
{
    ASSERT_EQ(mkfifo(PathText().c_str(), 0600), 0);
    QFile Reader(Path());
    std::thread Open([&Reader] { Reader.open(QIODevice::ReadOnly); });
    {
        TWavFileSink Sink(PathText());
        Open.join();
        const auto Sound = Frames(0, 3);
        Sink.Play(Sound.data(), 3, 22050);
        Sink.Finish();
    }
    const QByteArray Bytes = Reader.readAll();
    ASSERT_EQ(Bytes.size(), 56);
    EXPECT_EQ(Bytes.left(4), "RIFF");
    EXPECT_EQ(qFromLittleEndian<quint32>(Bytes.constData() + 24), 22050u);
    EXPECT_EQ(qFromLittleEndian<quint32>(Bytes.constData() + 40), 0xFFFFFFFFu) << "a length left open";
    struct stat Kept { };
    ASSERT_EQ(stat(PathText().c_str(), &Kept), 0);
    EXPECT_TRUE(S_ISFIFO(Kept.st_mode));
}

} // namespace
