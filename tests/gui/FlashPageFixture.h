#pragma once

// The "Flash" page in the main window on the bench, driven as a user drives
// it: buttons pressed and their work waited for, the log read, dialogs
// answered; and what crosses the wire, as a logic analyser decodes it.
#include "WindowOnBench.h"

#include "flash/page/FlashPage.h"
#include "sim/Trace.h"
#include "support/OpcodeWatch.h"
#include "support/RandomData.h"
#include "widgets/DialogAnswers.h"
#include "widgets/HexView.h"

#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>

constexpr uint8_t OpPageProgram = 0x02;
constexpr uint8_t OpSectorErase = 0x20;
constexpr uint8_t OpBlockErase = 0xD8;
constexpr uint8_t OpChipErase = 0xC7;

// The chip-enable frames a logic analyser decodes from the bench's lines:
// the bytes sent and the bytes answered, each frame as its length and a hash
// of both, with its first bytes for reading.
class TWireFrames final : public TTraceSink {
public:
    void Start(uint64_t, uint8_t NewLines) override { Lines = NewLines; }
    void Change(uint64_t, uint8_t NewLines) override
    {
        const bool WasSelected = !Line::Level(Lines, Line::CE);
        const bool Selected = !Line::Level(NewLines, Line::CE);
        if (!WasSelected && Selected)
            Begin();
        if (WasSelected && !Selected)
            End();
        if (Selected && !Line::Level(Lines, Line::SCL) && Line::Level(NewLines, Line::SCL)) {
            Out = static_cast<uint8_t>(Out << 1 | Line::Level(NewLines, Line::SI));
            In = static_cast<uint8_t>(In << 1 | Line::Level(NewLines, Line::SO));
            if (++Bits == 8) {
                Hash = (Hash ^ (uint64_t(Out) << 8 | In)) * 0x100000001B3ull;
                if (Count < 6)
                    Head += QStringLiteral("%1 ").arg(Out, 2, 16, QLatin1Char('0'));
                ++Count;
                Bits = 0;
            }
        }
        Lines = NewLines;
    }
    std::vector<std::string> Frames;

private:
    void Begin()
    {
        Bits = Count = 0;
        Hash = 0xCBF29CE484222325ull;
        Head.clear();
    }
    void End()
    {
        if (Count > 0)
            Frames.push_back(QStringLiteral("%1(%2 bytes, %3)").arg(Head).arg(Count).arg(Hash, 16, 16).toStdString());
    }
    uint8_t Lines = 0xFF;
    uint8_t Out = 0;
    uint8_t In = 0;
    unsigned Bits = 0;
    uint64_t Count = 0;
    uint64_t Hash = 0;
    QString Head;
};

class FlashPage : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        Page = Window->FlashPage;
        ui->PageControl1->setCurrentWidget(Page);
        ASSERT_TRUE(Folder.isValid());
    }
    void TearDown() override
    {
        Sim.Bench.AttachTraceSink(nullptr);
        TWindowOnBench::TearDown();
    }
    // A click, and the work it began until its end (and whatever it began in
    // turn, as a confirmed write).
    void Press(QPushButton* Button)
    {
        QTest::mouseClick(Button, Qt::LeftButton);
        WaitForTheWork();
    }
    void WaitForTheWork()
    {
        while (Page->Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // The log's lines without their time.
    QStringList Log() const
    {
        QStringList Said;
        for (const QString& Line : Lines(Page->lstLog))
            Said << Line.mid(QStringLiteral("HH:MM:SS  ").size());
        return Said;
    }
    QString Boxes() const
    {
        QString All;
        for (const TDialogAnswers::TBox& Box : Answers.Boxes)
            All += Box.Text + QLatin1Char('\n');
        return All;
    }
    QString Path(const char* Name) const { return Folder.filePath(QLatin1String(Name)); }
    void WriteFile(const char* Name, const std::vector<uint8_t>& Bytes) const
    {
        QFile File(Path(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(reinterpret_cast<const char*>(Bytes.data()), qsizetype(Bytes.size()));
    }
    void Detect()
    {
        Press(Page->btnDetect);
        ASSERT_TRUE(Page->Chip().has_value()) << Boxes().toStdString();
    }
    void TypeAt(size_t Address, const QString& Keys)
    {
        Page->HexView->setFocus();
        Page->HexView->Select(Address, 0);
        QTest::keyClicks(Page->HexView, Keys);
    }
    uint8_t Sr1() { return Sim.Flash.Status(Sim.Bench.NowNs()); }

    TFlashPage* Page = nullptr;
    TDialogAnswers Answers;
    QTemporaryDir Folder;
};

// A part of the W25Q80DV's facts but 64 KiB, under an ID no table holds, so
// known by its SFDP: a whole chip read, erased and written in a moment. Its
// chip erase, a quarter of a second, is cheaper than any of its block
// erases that would do.
inline TFlashPart SmallPart()
{
    TFlashPart Part = *FlashPartNamed("W25Q80DV");
    Part.Size = 64 * 1024;
    Part.Id = {0xEF, 0x40, 0x10};
    Part.Erases
        = {TEraseType{4096, 0x20, 45, 400}, TEraseType{32768, 0x52, 300, 800}, TEraseType{65536, 0xD8, 400, 1000}, {}};
    Part.ChipEraseTypicalMs = 256;
    return Part;
}
