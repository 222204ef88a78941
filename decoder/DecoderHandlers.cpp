// "VS1001K" page: decoder control.
#include "Main.h"
#include "RadioGroup.h"
#include "ui_Main.h"

#include "decoder/DecoderTransactions.h"
#include "port/EngineHost.h"

#include <QLocale>

namespace {

// Sends the bytes in the order listed, each as its own stream transaction.
void SendStream(std::initializer_list<uint8_t> Bytes)
{
    for (uint8_t Byte : Bytes)
        Vs1001StreamByte(Byte);
}

QString VolumeLabel(int Position)
{
    const QString Separator = QLocale().decimalPoint();
    return QString::fromStdString(VolumeDecibels(Position, Separator.isEmpty() ? '.' : Separator[0].toLatin1()));
}

} // namespace

void TfrmMain::btnInitVS1010Click()
{
    Vs1001Reset();
    // Item 0 of the radio group is the 12.288 MHz crystal; any other index, including none
    // selected, takes the 24.576 MHz value.
    const uint16_t Clock = ItemIndex(ui->radCrystal) == 0 ? Vs1001::ClockF12288kHz : Vs1001::ClockF24576kHz;
    // The chip needs this time after its reset, so the clock register is written last.
    ActiveMillisecondClock().Pause(100);
    Vs1001WriteRegister(Vs1001::ClockF, Clock, TWordForm::OneWord);
}

void TfrmMain::btnSineOnClick()
{
    SendStream({0x53, 0xEF, 0x6E, 0x3E, 0x00, 0x00, 0x00, 0x00});
}

void TfrmMain::btnSineOffClick()
{
    SendStream({0x45, 0x78, 0x69, 0x74, 0x00, 0x00, 0x00, 0x00});
}

void TfrmMain::SendVolume()
{
    // One register holds both channels, so moving either slider sends both positions, left in the
    // high byte.
    const auto Value = static_cast<uint16_t>(ui->ScrVolLeft->value() * 256 + ui->scrVolRight->value());
    Vs1001WriteRegister(Vs1001::Volume, Value, TWordForm::TwoBytes);
}

void TfrmMain::ScrVolLeftChange()
{
    // The label is updated before the transfer, so it shows the new position first.
    ui->labVolLeft->setText(VolumeLabel(ui->ScrVolLeft->value()));
    SendVolume();
}

void TfrmMain::scrVolRightChange()
{
    ui->labVolRight->setText(VolumeLabel(ui->scrVolRight->value()));
    SendVolume();
}
