// The page's buffer: files opened into it and saved from it, bytes filled,
// found and gone to, and which of its bytes were given.
#include "FlashPage.h"

#include "PageWords.h"

#include "flash/FlashWords.h"
#include "widgets/DialogAnswers.h"
#include "widgets/HandlerEdge.h"
#include "widgets/HexView.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpression>

#include <algorithm>
#include <stdexcept>

namespace {

// An address as typed: hexadecimal after 0x or with hex letters, else
// decimal.
std::optional<uint64_t> TypedAddress(QString Text)
{
    // The form of the number decides how it is read: "0x100" is 256, "1E" is 30 because of its
    // letter, but "100" is one hundred.
    Text = Text.trimmed();
    bool Ok = false;
    uint64_t Value = 0;
    if (Text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        Value = Text.mid(2).toULongLong(&Ok, 16);
    else if (Text.contains(QRegularExpression(QStringLiteral("[A-Fa-f]"))))
        Value = Text.toULongLong(&Ok, 16);
    else
        Value = Text.toULongLong(&Ok, 10);
    // Ok is false for empty text, for stray characters and for a number too big for 64 bits, and
    // they all come back as nullopt. Whether the address lies in the buffer is left to the caller.
    return Ok ? std::optional<uint64_t>(Value) : std::nullopt;
}

// What Find looks for: hex bytes ("DE AD BE EF"), else the text itself;
// text in quotes is always text.
QByteArray Pattern(const QString& Typed)
{
    const QString Text = Typed.trimmed();
    // Quotes are the way to search for text that would pass as hex: BEEF looks for the two bytes
    // BE EF, and the same word in quotes for its four letters. The size check keeps a lone quote
    // from counting as both the opening and the closing one.
    if (Text.size() >= 2 && Text.startsWith(QLatin1Char('"')) && Text.endsWith(QLatin1Char('"')))
        return Text.mid(1, Text.size() - 2).toLatin1();
    // Digits have to come in whole pairs, with the space between pairs optional: "DEAD" and "DE
    // AD" give the same two bytes, while "DEA" is searched for as text.
    static const QRegularExpression HexBytes(QStringLiteral("^([0-9A-Fa-f]{2}\\s*)+$"));
    if (HexBytes.match(Text).hasMatch())
        return QByteArray::fromHex(Text.toLatin1());
    // Plain text goes out as typed, not trimmed, so spaces around a word are part of what is
    // looked for.
    return Typed.toLatin1();
}

} // namespace

// The range is not checked here: From + Count must not pass the end of Given, so a caller settles
// its range first.
void TFlashPage::MarkGiven(size_t From, size_t Count)
{
    std::fill_n(Given.begin() + ptrdiff_t(From), Count, true);
}

std::vector<TFlashSpan> TFlashPage::SpansToWrite() const
{
    // A write cut short left blocks lacking what they held: what is given
    // goes over it, the rest is put back.
    std::vector<bool> Wanted = Given;
    std::vector<uint8_t> Content = Bytes;
    // The first source to claim a byte keeps it: the given bytes, then the oldest entry, then the
    // newer ones. With 16 bytes given at 0x1000 and a 4096-byte block left there, the first 16
    // come from the buffer and the other 4080 from the block.
    for (const TLeftBehind& Left : LeftBehind)
        for (const TRecoveredBlock& Block : Left.Recovery.Blocks)
            for (size_t I = 0; I < Block.Bytes.size(); ++I)
                if (!Wanted[Block.Address + I]) {
                    Wanted[Block.Address + I] = true;
                    Content[Block.Address + I] = Block.Bytes[I];
                }
    // Every unbroken run becomes one span: wanted bytes 2, 3 and 7 give two bytes at 2 and one
    // byte at 7. The spans hold copies, so later edits of the buffer do not reach a write already
    // planned.
    std::vector<TFlashSpan> Spans;
    for (size_t At = 0; At < Wanted.size();) {
        const auto From = std::find(Wanted.begin() + ptrdiff_t(At), Wanted.end(), true);
        if (From == Wanted.end())
            break;
        const auto To = std::find(From, Wanted.end(), false);
        const auto Start = size_t(From - Wanted.begin()), End = size_t(To - Wanted.begin());
        Spans.push_back({static_cast<uint32_t>(Start),
            std::vector<uint8_t>(Content.begin() + ptrdiff_t(Start), Content.begin() + ptrdiff_t(End))});
        // End is a byte that is not wanted or the end of the buffer, so the next search starts
        // past this run and two spans never touch.
        At = End;
    }
    return Spans;
}

void TFlashPage::btnOpenClick()
{
    RequireChip();
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Open a Flash Image"),
        QStringLiteral("Images (*.bin *.rom *.img);;All files (*)"), QStringLiteral("bin"));
    if (Path.isEmpty())
        return;
    // The checks that can refuse the file all come before the copy, so a refusal leaves the buffer
    // and its given marks as they were.
    const QFileInfo Info(Path);
    const uint64_t Size = Bytes.size();
    if (!Info.isFile())
        RaiseFileError("Cannot open", Path, QStringLiteral("It is no regular file: nothing was loaded."));
    if (Info.size() == 0)
        RaiseFileError("Cannot open", Path, QStringLiteral("It is empty: nothing was loaded."));
    if (uint64_t(Info.size()) > Size)
        RaiseFileError("Cannot open", Path,
            QStringLiteral("It is %1 bytes, more than the chip's %2: nothing was loaded.").arg(Info.size()).arg(Size));
    uint64_t Offset = 0;
    if (uint64_t(Info.size()) < Size) {
        // The last address at which the whole file still fits. For a buffer of 0x100000 bytes and
        // a file of 0x1000 it is 0xFF000. A file as big as the buffer fits only at 0, so no
        // address is asked for then.
        const uint64_t Last = Size - uint64_t(Info.size());
        const std::optional<QString> Typed = AskText(this,
            QStringLiteral("%1 is %2 bytes. Load it at the address (0x000000 to %3):")
                .arg(Info.fileName())
                .arg(Info.size())
                .arg(Words(HexAddress(Last))),
            Words(HexAddress(std::min<uint64_t>(HexView->Cursor(), Last))));
        if (!Typed)
            return;
        const std::optional<uint64_t> At = TypedAddress(*Typed);
        if (!At || *At > Last)
            throw std::runtime_error("'" + Typed->toStdString() + "' is no address from 0x000000 to " + HexAddress(Last)
                + " where the file fits: nothing was loaded");
        Offset = *At;
    }
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open", Path, File.errorString());
    // The read is held to the size checked above, so the copy cannot run past the buffer. A file
    // that has become shorter since gives fewer bytes and is refused.
    const QByteArray Read = File.read(Info.size());
    if (Read.size() != Info.size())
        RaiseFileError("Cannot read", Path, QStringLiteral("It changed while it was read: nothing was loaded."));
    std::copy(Read.begin(), Read.end(), Bytes.begin() + static_cast<ptrdiff_t>(Offset));
    // Unless they are marked, the loaded bytes would be left out of a write, refused by Save and
    // passed over by Find.
    MarkGiven(Offset, static_cast<size_t>(Read.size()));
    HexView->BytesChanged();
    HexView->Select(Offset, static_cast<size_t>(Read.size()));
    Log(QStringLiteral("Open"),
        QStringLiteral("loaded %1 bytes of %2 at %3").arg(Read.size()).arg(Path, Words(HexAddress(Offset))));
}

void TFlashPage::btnSaveClick()
{
    RequireChip();
    // With nothing selected the whole buffer is saved, which needs every byte of it to be given.
    // The range is fixed here, before the file dialog, so what is checked is what is written.
    const size_t From = HexView->SelectionLength() > 0 ? HexView->SelectionStart() : 0;
    const size_t Count = HexView->SelectionLength() > 0 ? HexView->SelectionLength() : Bytes.size();
    // Bytes not known cannot be saved as anything: they would be a guess.
    const auto Unknown = std::find(Given.begin() + ptrdiff_t(From), Given.begin() + ptrdiff_t(From + Count), false);
    if (Unknown != Given.begin() + ptrdiff_t(From + Count)) {
        const size_t At = size_t(Unknown - Given.begin());
        // The message names just the first unknown run. If 0x100 to 0x1FF is unknown and 0x200 is
        // known, it speaks of those 256 bytes, and later gaps show up at the next try.
        const size_t End = size_t(std::find(Unknown, Given.begin() + ptrdiff_t(From + Count), true) - Given.begin());
        throw std::runtime_error("the bytes " + SpanText(At, End - At)
            + " are not known (neither read from the chip nor opened, typed, filled or pasted): read the chip, or "
              "select known bytes to save; nothing was saved");
    }
    const QString Path = ChosenFile(Dialogs.SaveAs,
        HexView->SelectionLength() > 0 ? QStringLiteral("Save the Selection") : QStringLiteral("Save the Buffer"),
        QStringLiteral("Images (*.bin);;All files (*)"), QStringLiteral("bin"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(Path, QByteArray(reinterpret_cast<const char*>(Bytes.data() + From), static_cast<qsizetype>(Count)));
    Log(QStringLiteral("Save"),
        QStringLiteral("saved %1 bytes from %2 to %3").arg(Count).arg(Words(HexAddress(From)), Path));
}

void TFlashPage::btnFillClick()
{
    RequireChip();
    const size_t Count = HexView->SelectionLength();
    if (Count == 0)
        throw std::runtime_error("select the bytes to fill first (Shift with the arrows, or drag)");
    const std::optional<QString> Typed = AskText(
        this, QStringLiteral("Fill the %1 selected bytes with the byte (hex):").arg(Count), QStringLiteral("FF"));
    if (!Typed)
        return;
    bool Ok = false;
    // "FF", "0xff" and "f" are all accepted. "100" parses as 256 and is stopped by the range
    // check, since the cast to one byte below would turn it into 00.
    const uint Value = Typed->trimmed().remove(QStringLiteral("0x"), Qt::CaseInsensitive).toUInt(&Ok, 16);
    if (!Ok || Value > 0xFF)
        throw std::runtime_error("'" + Typed->toStdString() + "' is no byte: give two hex digits, 00 to FF");
    const size_t From = HexView->SelectionStart();
    std::fill_n(Bytes.begin() + static_cast<ptrdiff_t>(From), Count, static_cast<uint8_t>(Value));
    MarkGiven(From, Count);
    HexView->viewport()->update();
}

void TFlashPage::edtGoToEnter()
{
    RequireChip();
    const std::optional<uint64_t> At = TypedAddress(edtGoTo->text());
    if (!At || *At >= Bytes.size())
        throw std::runtime_error(
            "'" + edtGoTo->text().toStdString() + "' is no address in the buffer (" + SpanText(0, Bytes.size()) + ")");
    HexView->Select(*At, 0);
    HexView->setFocus();
}

void TFlashPage::btnFindClick()
{
    RequireChip();
    const QByteArray Typed = Pattern(edtFind->text());
    const std::vector<uint8_t> Wanted(Typed.begin(), Typed.end());
    if (Wanted.empty())
        throw std::runtime_error("type the bytes (DE AD BE EF) or the text to find first");
    // Only known bytes are searched: what is not known holds nothing yet.
    const auto KnownAt = [this, &Wanted](size_t At) {
        // The search matched the whole pattern inside Bytes, so At plus its length stays within
        // Given as well.
        return std::find(Given.begin() + ptrdiff_t(At), Given.begin() + ptrdiff_t(At + Wanted.size()), false)
            == Given.begin() + ptrdiff_t(At + Wanted.size());
    };
    const auto FindFrom = [&](size_t From, size_t To) -> std::optional<size_t> {
        for (auto At = Bytes.begin() + ptrdiff_t(From);;) {
            At = std::search(At, Bytes.begin() + ptrdiff_t(To), Wanted.begin(), Wanted.end());
            if (At == Bytes.begin() + ptrdiff_t(To))
                return std::nullopt;
            if (KnownAt(size_t(At - Bytes.begin())))
                return size_t(At - Bytes.begin());
            // A match that touches unknown bytes is passed by one byte, not by its length, so an
            // overlapping one is still found. Looking for AA AA where bytes 10 to 12 are AA and 10
            // is unknown, the match at 10 is dropped and the one at 11 taken.
            ++At;
        }
    };
    // Starting one past the cursor lets a repeated Find move on. With the cursor on the last byte
    // the range is empty, and the search goes straight to the second pass.
    std::optional<size_t> Found = FindFrom(std::min(HexView->Cursor() + 1, Bytes.size()), Bytes.size());
    // The second pass covers the whole buffer, not just the part before the cursor, so a match
    // starting at the cursor or running across it is found too.
    if (!Found)
        Found = FindFrom(0, Bytes.size());
    if (!Found) {
        ShowMessage(this, QStringLiteral("%1 is not in the buffer.").arg(edtFind->text().trimmed()));
        return;
    }
    HexView->Select(*Found, Wanted.size());
}
