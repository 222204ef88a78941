// "SPI" page: building data lists, keeping them as named commands, and
// command-set files.
#include "SpiPage.h"
#include "ui_SpiPage.h"

#include "spi/CommandSetFile.h"
#include "widgets/HandlerEdge.h"
#include "widgets/RadioGroup.h"

#include <QFile>
#include <QFileInfo>

namespace {

enum TDataType { ConstantByte = 0, VariableData1 = 1, VariableData4 = 4, ReadByte = 5, ReadXBytes = 6 };

std::string Latin1(const QString& Text)
{
    return Text.toLatin1().toStdString();
}

QStringList Lines(const QListWidget* List)
{
    QStringList Texts;
    for (int Row = 0; Row < List->count(); ++Row)
        Texts << List->item(Row)->text();
    return Texts;
}

// Descriptions keep CR LF line breaks, as the files made on Windows have them.
std::string StoredDescription(const QString& MemoText)
{
    return Latin1(QString(MemoText).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
}

QString ShownDescription(const std::string& Stored)
{
    return QString::fromLatin1(Stored).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

} // namespace

void TSpiPage::FilterHexKey(QChar& Key)
{
    const char16_t C = Key.unicode();
    const bool Passes = C == 0x08 || (C >= u'0' && C <= u'9') || (C >= u'A' && C <= u'F') || (C >= u'a' && C <= u'f');
    if (!Passes)
        Key = QChar(0);
}

// The constant item Data 1 makes: empty when Data 1 is, one digit gets a "0".
std::string TSpiPage::ConstantFromData1() const
{
    const std::string Text = Latin1(ui->edtData1->text());
    return Text.size() == 1 ? "0" + Text : Text;
}

void TSpiPage::AddDataItem()
{
    const int Type = ui->cmbDataType->currentIndex();
    std::string Item;
    if (Type == ConstantByte)
        Item = ConstantFromData1();
    else if (Type >= VariableData1 && Type <= VariableData4)
        Item = "V" + std::to_string(Type);
    else if (Type == ReadByte)
        Item = "R1";
    else if (Type == ReadXBytes && !ui->edtData1->text().isEmpty())
        Item = "R" + Latin1(ui->edtData2->text()) + Latin1(ui->edtData1->text());
    if (!Item.empty())
        ui->lstData->addItem(QString::fromLatin1(Item));
}

void TSpiPage::InsertDataItem()
{
    const std::string Item = ConstantFromData1();
    if (Item.empty())
        return;
    const int Row = SelectedDataRow();
    ui->lstData->insertItem(Row >= 0 ? Row : ui->lstData->count(), QString::fromLatin1(Item));
}

// A row can be current without being selected (Ctrl+click on the selected
// row, tabbing into the list): only a selected line counts.
int TSpiPage::SelectedDataRow() const
{
    const QListWidgetItem* Current = ui->lstData->currentItem();
    return Current && Current->isSelected() ? ui->lstData->currentRow() : -1;
}

void TSpiPage::RemoveDataItem()
{
    const int Row = SelectedDataRow();
    if (Row < 0)
        return;
    delete ui->lstData->takeItem(Row);
    ui->lstData->setCurrentRow(-1);
}

void TSpiPage::ClearDataList()
{
    ui->lstData->clear();
}

void TSpiPage::SendDataListFramed()
{
    if (ui->lstData->count() == 0)
        return;
    std::vector<std::string> Items;
    for (const QString& Line : Lines(ui->lstData))
        Items.push_back(Latin1(Line));
    SendItems(Items, OrientationOrder());
}

void TSpiPage::EmptyEditor()
{
    ui->edtCommandName->clear();
    ui->memDescription->clear();
    ui->edtData1->clear();
    ui->edtData2->clear();
    ui->lstData->clear();
}

void TSpiPage::AddCommand()
{
    const QString Name = ui->edtCommandName->text();
    if (Name.isEmpty() || ui->lstData->count() == 0)
        return;
    for (const QString& Listed : Lines(ui->lstCommandList))
        if (Listed.compare(Name, Qt::CaseInsensitive) == 0)
            return;
    auto Command = std::make_unique<TSPICommand>();
    Command->Name = Latin1(Name);
    Command->Description = StoredDescription(ui->memDescription->toPlainText());
    for (const QString& Line : Lines(ui->lstData))
        Command->Items.push_back(Latin1(Line));
    Command->MSBFirst = OrientationOrder();
    Commands.push_back(std::move(Command));
    ui->lstCommandList->addItem(Name);
    EmptyEditor();
}

TSPICommand* TSpiPage::SelectedCommand() const
{
    const int Row = ui->lstCommandList->currentRow();
    if (Row < 0 || Row >= static_cast<int>(Commands.size()) || !ui->lstCommandList->currentItem()->isSelected())
        return nullptr;
    return (Commands)[static_cast<size_t>(Row)].get();
}

void TSpiPage::ShowSelectedCommand()
{
    const TSPICommand* Command = SelectedCommand();
    if (!Command)
        return;
    ui->edtCommandName->setText(QString::fromLatin1(Command->Name));
    ui->memDescription->setPlainText(ShownDescription(Command->Description));
    ui->lstData->clear();
    for (const std::string& Item : Command->Items)
        ui->lstData->addItem(QString::fromLatin1(Item));
    SetItemIndex(ui->radOrientation, Command->MSBFirst == 1 ? 0 : 1);
}

void TSpiPage::RemoveCommand()
{
    if (!SelectedCommand())
        return;
    const int Row = ui->lstCommandList->currentRow();
    Commands.erase(Commands.begin() + Row);
    delete ui->lstCommandList->takeItem(Row);
    ui->lstCommandList->setCurrentRow(-1);
    EmptyEditor();
}

void TSpiPage::SendSelectedCommand()
{
    if (const TSPICommand* Command = SelectedCommand())
        SendItems(Command->Items, Command->MSBFirst);
}

void TSpiPage::SaveCommandSetAs()
{
    if (Commands.empty()) {
        ShowMessage(this, QStringLiteral("Error, nothing to save !"));
        return;
    }
    const QString Path = ChosenFile(
        Dialogs.SaveAs, QStringLiteral("Save As"), QStringLiteral("Command Set (*.cms)"), QStringLiteral("cms"));
    if (Path.isEmpty())
        return;
    WriteWholeFile(Path, QByteArray::fromStdString(SerializeCommandSet(Commands)));
}

void TSpiPage::OpenCommandSet()
{
    const QString Path = ChosenFile(Dialogs.Open, QStringLiteral("Open Command File"),
        QStringLiteral("Command File (*.cms)"), QStringLiteral("cms"));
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
        Commands.push_back(std::move(Command));
    }
    emit CommandSetOpened(QFileInfo(Path).fileName());
}
