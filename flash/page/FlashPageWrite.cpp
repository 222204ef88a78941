// The page's writes: the given bytes planned, confirmed and written (and
// verified), and what a write cut short kept put back.
#include "FlashPage.h"

#include "FlashJob.h"
#include "PageRecovery.h"
#include "PageWords.h"

#include "flash/FlashProgrammer.h"
#include "flash/FlashWords.h"
#include "flash/FlashWrite.h"
#include "flash/RecoveryFolder.h"
#include "widgets/HandlerEdge.h"
#include "widgets/HexView.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>

#include <stdexcept>

namespace {
// What the page calls the given bytes in its messages.
const std::string TheBuffer = "the buffer";
} // namespace

void TFlashPage::btnWriteClick()
{
    PlanAndWrite(QStringLiteral("Write"), false);
}

void TFlashPage::btnAutoClick()
{
    PlanAndWrite(QStringLiteral("Auto"), true);
}

void TFlashPage::PlanAndWrite(const QString& Name, bool ThenVerify)
{
    if (!RequireChangeable(Name))
        return;
    std::vector<TFlashSpan> Spans = SpansToWrite();
    if (Spans.empty()) {
        const QString Text = QStringLiteral(
            "nothing to write: no byte of the buffer was read, opened, typed, filled or pasted, and the chip was "
            "not changed");
        Log(Name, Text);
        ShowMessage(this, Name + QStringLiteral(": ") + Text);
        return;
    }
    auto Write = std::make_shared<TFlashWrite>(std::move(Spans), TheBuffer);
    auto Text = std::make_shared<std::string>();
    Begin({Name,
        [this, Write, Text](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            const TFlashPlan& Plan = Write->Plan(Programmer, Job.ProgressOf(QStringLiteral("reading")));
            *Text = PlanText(Programmer.Part(), Plan, Programmer.Cost());
            Programmer.Finish();
            Job.Say("plan: " + *Text);
        },
        [Write](const TFlashStopped& Stop) { return Write->Stopped(Stop); },
        [Write](const std::string& Error) { return Write->Failed(Error); },
        [this, Name, ThenVerify, Write, Text] {
            // What ends the write here ends it in the log and under the buttons.
            const auto Ended = [this, &Name](const QString& Text) {
                Log(Name, Text);
                labProgress->setText(Name + QStringLiteral(": ") + Text);
                barProgress->setValue(0);
            };
            if (Write->ChangesNothing()) {
                Ended(QStringLiteral("nothing to change: the chip holds the given bytes already"));
                if (!ThenVerify)
                    return;
            } else {
                const std::string Protection = ProtectionInTheWay(Detected->Part, Registers, Write->Planned());
                const QString Guard = Protection.empty()
                    ? QString()
                    : QStringLiteral("\n\nThe area to change is protected (%1): it is cleared for this write and "
                                     "set back at its end.")
                          .arg(Words(Protection));
                labProgress->setText(Name + QStringLiteral(": planned, waiting for the answer"));
                if (!AskToGoOn(this,
                        QStringLiteral("Write %1 given bytes of the buffer to the %2?\n\n%3\n\n%4%5")
                            .arg(Write->GivenCount())
                            .arg(Words(Detected->Name()), Words(ChangesText(Detected->Part, Write->Planned())),
                                Words(*Text), Guard))) {
                    Ended(QStringLiteral("cancelled: nothing was changed"));
                    return;
                }
            }
            WriteByPlan(Name, ThenVerify, Write);
        },
        {}});
}

void TFlashPage::WriteByPlan(const QString& Name, bool ThenVerify, const std::shared_ptr<TFlashWrite>& Write)
{
    // Both carry results from the job's thread to the last callback, which runs even when the work
    // throws: the address where the verify found a difference, and what the write kept of the
    // blocks it was changing.
    auto Difference = std::make_shared<std::optional<uint32_t>>();
    auto Kept = std::make_shared<TPageRecovery>();
    // Counts the leftovers that were there before this write, whose bytes SpansToWrite has put
    // under the given ones. Only these may be dropped on success.
    const size_t Before = LeftBehind.size();
    Begin({Name,
        [this, Write, ThenVerify, Difference, Kept](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, *Detected, DefaultFlashTimeoutMs);
            Job.Listen(Programmer);
            Write->Change(
                Programmer, Kept.get(), false, [&Job](const std::string& Said) { Job.Say(Said); },
                Job.ProgressOf(QStringLiteral("writing")));
            Job.Say(SpansText("wrote", Write->Spans()));
            if (ThenVerify) {
                *Difference = Write->Verify(Programmer, Job.ProgressOf(QStringLiteral("verifying")));
                // A difference is thrown, so it ends the action as a failure: Finish and Ended are
                // passed over, the baseline is not updated, and the files of former writes stay.
                if (*Difference)
                    throw std::runtime_error(VerifyFailedText(**Difference) + Write->KeptText());
                Job.Say(SpansText("verified", Write->Spans()));
            }
            Programmer.Finish();
            Write->Ended();
        },
        [Write](const TFlashStopped& Stop) { return Write->Stopped(Stop); },
        [Write](const std::string& Error) { return Write->Failed(Error); },
        [this, Write, Before] {
            // The written bytes become the new baseline only here, after the work ended well. They
            // come from the spans, not from Bytes, as the spans may also hold bytes put back from
            // a former write that the buffer was never given.
            for (const TFlashSpan& Span : Write->Spans()) {
                std::copy(Span.Bytes.begin(), Span.Bytes.end(), Baseline.begin() + Span.Offset);
                ChipHolds(Span.Offset, Span.Bytes.size());
            }
            // What a former write left is in the chip now.
            const auto PutBack = LeftBehind.begin() + ptrdiff_t(std::min(Before, LeftBehind.size()));
            // The files go only now that the chip holds their contents. Removed any earlier, a
            // failed write would lose the only copy of what those blocks held.
            for (auto Left = LeftBehind.begin(); Left != PutBack; ++Left)
                QFile::remove(QString::fromStdString(Left->Path));
            LeftBehind.erase(LeftBehind.begin(), PutBack);
        },
        // A write cut short with blocks lacking their data keeps what they
        // held, and the next write puts it back with the buffer; what the
        // chip holds is known no more.
        [this, Difference, Kept] {
            if (Job->Failure())
                ChipUnknown();
            // Added at the end, which keeps the list oldest first, the order SpansToWrite relies
            // on. After a failure the former entries are still ahead of it.
            if (Kept->Held())
                LeftBehind.push_back({Kept->Where(), *Kept->Held()});
            // Set only when the verify found a difference. The view then goes to that one byte, so
            // the user sees where the chip and the buffer part.
            if (*Difference)
                HexView->Select(**Difference, 1);
            HexView->viewport()->update();
        }});
}

void TFlashPage::btnRecoverClick()
{
    if (!RequireChangeable(QStringLiteral("Recover")))
        return;
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Recover from a Recovery File"),
        QStringLiteral("Recovery files (*.recovery);;All files (*)"), QStringLiteral("recovery"));
    if (!Path.isEmpty())
        RestoreFrom(Path.toStdString());
}

void TFlashPage::RestoreFrom(const std::string& Path)
{
    if (!RequireChangeable(QStringLiteral("Recover")))
        return;
    const TFlashRecovery Recovery = ReadRecoveryFile(Path);
    if (Recovery.Id != Detected->Id || Recovery.ChipSize != Detected->Part.Size)
        throw std::runtime_error(Path + " was made for a chip answering " + IdText(Recovery.Id) + " ("
            + SizeText(Recovery.ChipSize) + "); this one answers " + IdText(Detected->Id) + " ("
            + SizeText(Detected->Part.Size) + "): nothing was changed");
    if (const std::string Misfit = RecoveryMisfit(Detected->Part, Recovery); !Misfit.empty())
        throw std::runtime_error(
            Path + " cannot be restored: " + Misfit + ", so no write kept it; nothing was changed");
    std::vector<TFlashSpan> Blocks;
    std::string Where;
    for (const TRecoveredBlock& Block : Recovery.Blocks) {
        Blocks.push_back({Block.Address, Block.Bytes});
        Where += (Where.empty() ? "" : ", ") + SpanText(Block.Address, Block.Bytes.size());
    }
    if (!AskToGoOn(this,
            QStringLiteral("Put back what %1 holds into the %2?\n\n%3 get what they held before a write cut them "
                           "short; what they hold now is replaced. The buffer is not changed.")
                .arg(Words(Path), Words(Detected->Name()), Words(Where))))
        return;
    auto Write = std::make_shared<TFlashWrite>(std::move(Blocks), Path);
    const QString Name = QStringLiteral("Recover");
    Begin({Name,
        [this, Write](TFlashJob& Job) {
            TFlashProgrammer Programmer(Session, SameChip(), DefaultFlashTimeoutMs);
            Job.Listen(Programmer);
            Write->Plan(Programmer, Job.ProgressOf(QStringLiteral("reading")));
            Write->Change(
                Programmer, nullptr, false, [&Job](const std::string& Said) { Job.Say(Said); },
                Job.ProgressOf(QStringLiteral("restoring")));
            if (const std::optional<uint32_t> Difference
                = Write->Verify(Programmer, Job.ProgressOf(QStringLiteral("verifying"))))
                throw std::runtime_error(VerifyFailedText(*Difference));
            Programmer.Finish();
            Write->Ended();
        },
        [Write, Path](const TFlashStopped& Stop) { return Write->Stopped(Stop) + "; " + Path + " still holds it all"; },
        [Write, Path](const std::string& Error) { return Write->Failed(Error) + "; " + Path + " still holds it all"; },
        [this, Write, Path] {
            std::string Said = SpansText("restored", Write->Spans()) + " from " + Path;
            // The page's own file has done its work; one of the user's stays.
            if (InRecoveryFolder(Path)) {
                QFile::remove(QString::fromStdString(Path));
                Said += ", and removed it";
            }
            std::erase_if(LeftBehind, [&Path](const TLeftBehind& Left) { return Left.Path == Path; });
            Log(QStringLiteral("Recover"), Words(Said));
            for (const TFlashSpan& Span : Write->Spans()) {
                std::copy(Span.Bytes.begin(), Span.Bytes.end(), Baseline.begin() + Span.Offset);
                ChipHolds(Span.Offset, Span.Bytes.size());
            }
        },
        [this] {
            if (Job->Failure())
                ChipUnknown();
        }});
}

std::string TFlashPage::RecoveryLeft() const
{
    // The list runs from oldest to newest, so the last one is the newest. Empty text tells the
    // caller that there is nothing to offer.
    const std::vector<std::string> Left = RecoveryFilesLeft();
    return Left.empty() ? std::string() : Left.back();
}

void TFlashPage::OfferToPutBack(const std::string& Path)
{
    TFlashRecovery Recovery;
    try {
        Recovery = ReadRecoveryFile(Path);
    } catch (const std::exception& Error) {
        // A file that cannot be read gets a line in the log and no question. It is not removed.
        Log(QStringLiteral("Recover"), Words(Error.what()));
        return;
    }
    // Adds up the bytes of all the blocks for the question: two blocks of 4096 give 8192.
    uint64_t Held = 0;
    for (const TRecoveredBlock& Block : Recovery.Blocks)
        Held += Block.Bytes.size();
    // The time the file was last changed stands for the time the write was cut short.
    const QString When
        = QFileInfo(QString::fromStdString(Path)).lastModified().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (!AskToGoOn(this,
            QStringLiteral("A write to a flash chip answering %1 (%2) was cut short on %3. What %4 of its erased "
                           "blocks held (%5 bytes) is kept in %6.\n\nPut it back now? The chip is detected first, "
                           "and must answer the same. Cancel keeps the file, and this question comes again at the "
                           "next start.")
                .arg(Words(IdText(Recovery.Id)), Words(SizeText(Recovery.ChipSize)), When)
                .arg(Recovery.Blocks.size())
                .arg(Held)
                .arg(Words(Path))))
        return;
    // Set before detection starts, because the restore waits for a detected chip and takes the
    // path from here. A cancel above returns first, so a later detection finds no path left by
    // this offer.
    RestoreAfterDetect = Path;
    btnDetectClick();
}
