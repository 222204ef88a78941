// "SPI" page: saving and opening command-set files.
#include "FileChoice.h"
#include "HandlerEdge.h"
#include "Main.h"
#include "ui_Main.h"

#include "RadioGroup.h"
#include "spi/CommandSetFile.h"

#include <QFile>
#include <QFileInfo>

// An empty path from ChosenFile ends the save with nothing written.
void TfrmMain::mnuSaveAsClick()
{
    if (CommandList->empty()) {
        ShowMessage(this, QStringLiteral("Error, nothing to save !"));
        return;
    }
    const QString Path = ChosenFile(
        dlgSaveAs, QStringLiteral("Save As"), QStringLiteral("Command Set (*.cms)"), QStringLiteral("cms"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(Path, QByteArray::fromStdString(SerializeCommandSet(*CommandList)));
}

void TfrmMain::mnuOpenClick()
{
    const QString Path = ChosenFile(
        dlgOpen, QStringLiteral("Open Command File"), QStringLiteral("Command File (*.cms)"), QStringLiteral("cms"));
    if (Path.isEmpty())
        return;
    // The current set goes only once the new one is known to be good.
    QFile File(Path);
    // Nothing further down looks at whether the file opened, so RaiseFileError has to leave the
    // function rather than return.
    if (!File.open(QIODevice::ReadOnly))
        RaiseFileError("Cannot open file", Path, File.errorString());
    const QByteArray Bytes = File.readAll();
    // After a read error readAll just returns the bytes it got, so the error state has to be asked
    // for before they are parsed.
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
    // Name and MSBFirst are read before the move, which may leave the entry in Loaded empty. Index
    // 0 of radOrientation stands for MSBFirst 1, the same mapping as in OrientationOrder.
    for (auto& Command : Loaded) {
        ui->lstCommandList->addItem(QString::fromLatin1(Command->Name));
        SetItemIndex(ui->radOrientation, Command->MSBFirst == 1 ? 0 : 1);
        CommandList->push_back(std::move(Command));
    }
    setWindowTitle(QStringLiteral("%1 - %2").arg(QLatin1String(ApplicationTitle), QFileInfo(Path).fileName()));
}
