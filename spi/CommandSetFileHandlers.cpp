// "SPI" page: saving and opening command-set files.
#include "HandlerEdge.h"
#include "Main.h"
#include "ui_Main.h"

#include "RadioGroup.h"
#include "spi/CommandSetFile.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

#include <stdexcept>

namespace {

QString ChosenFile(QFileDialog* Dialog, const QString& Title, const QString& Filter)
{
    Dialog->setWindowTitle(Title);
    Dialog->setNameFilter(Filter);
    Dialog->setDefaultSuffix(QStringLiteral("cms"));
    Dialog->selectFile(QString());
    if (Dialog->exec() != QDialog::Accepted || Dialog->selectedFiles().isEmpty())
        return {};
    return Dialog->selectedFiles().first();
}

[[noreturn]] void RaiseFileError(const char* What, const QString& Path, const QString& Reason)
{
    throw std::runtime_error(
        QStringLiteral("%1 %2. %3").arg(QLatin1String(What), QDir::toNativeSeparators(Path), Reason).toStdString());
}

} // namespace

void TfrmMain::mnuSaveAsClick()
{
    if (CommandList->empty()) {
        ShowMessage(this, QStringLiteral("Error, nothing to save !"));
        return;
    }
    const QString Path = ChosenFile(dlgSaveAs, QStringLiteral("Save As"), QStringLiteral("Command Set (*.cms)"));
    if (Path.isEmpty())
        return;
    // Written aside and put in place whole, so a failed save keeps the old file.
    // Unbuffered, so that a short write shows here: a buffered one can be
    // cut short at commit without a word.
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseFileError("Cannot create file", Path, File.errorString());
    const std::string Bytes = SerializeCommandSet(*CommandList);
    if (File.write(Bytes.data(), static_cast<qint64>(Bytes.size())) != static_cast<qint64>(Bytes.size())
        || !File.commit())
        RaiseFileError("Cannot write file", Path, File.errorString());
}

void TfrmMain::mnuOpenClick()
{
    const QString Path
        = ChosenFile(dlgOpen, QStringLiteral("Open Command File"), QStringLiteral("Command File (*.cms)"));
    if (Path.isEmpty())
        return;
    // The current set goes only once the new one is known to be good.
    QFile File(Path);
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", Path, File.errorString());
    const QByteArray Bytes = File.readAll();
    if (File.error() != QFileDevice::NoError)
        RaiseFileError("Cannot read file", Path, File.errorString());
    TCommandList Loaded;
    if (!ParseCommandSet(Bytes.toStdString(), Loaded)) {
        ShowMessage(this, QStringLiteral("Error, not a valid file"));
        return;
    }

    ClearCommandList();
    ui->lstData->clear();
    ui->lstCommandList->clear();
    for (auto& Command : Loaded) {
        ui->lstCommandList->addItem(QString::fromLatin1(Command->Name));
        SetItemIndex(ui->radOrientation, Command->MSBFirst == 1 ? 0 : 1);
        CommandList->push_back(std::move(Command));
    }
    setWindowTitle(QStringLiteral("%1 - %2").arg(QLatin1String(ApplicationTitle), QFileInfo(Path).fileName()));
}
