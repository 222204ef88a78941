#include "FileChoice.h"

#include "DialogAnswers.h"

#include <QDir>
#include <QFileDialog>
#include <QSaveFile>

#include <stdexcept>

QString ChosenFile(QFileDialog* Dialog, const QString& Title, const QString& Filters, const QString& DefaultSuffix)
{
    if (TDialogAnswers* Answers = TDialogAnswers::Current()) {
        Answers->FileDialogs.push_back({Title, Filters.split(QStringLiteral(";;"))});
        return Answers->TakeNextFile();
    }
    Dialog->setWindowTitle(Title);
    Dialog->setNameFilter(Filters);
    Dialog->setDefaultSuffix(DefaultSuffix);
    Dialog->selectFile(QString());
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty())
        return {};
    return Dialog->selectedFiles().first();
}

void RaiseFileError(const char* What, const QString& Path, const QString& Reason)
{
    throw std::runtime_error(
        QStringLiteral("%1 %2. %3").arg(QLatin1String(What), QDir::toNativeSeparators(Path), Reason).toStdString());
}

void WriteWholeFile(const QString& Path, const QByteArray& Bytes)
{
    // Unbuffered, so that a short write shows here: a buffered one can be
    // cut short at commit without a word.
    // A folder that takes no new file (read-only, but the file in it is
    // writable) gets the file written in place.
    QSaveFile File(Path);
    File.setDirectWriteFallback(true);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseFileError("Cannot create file", Path, File.errorString());
    if (File.write(Bytes) != Bytes.size() || !File.commit())
        RaiseFileError("Cannot write file", Path, File.errorString());
}
