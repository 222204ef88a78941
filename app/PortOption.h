#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class TPortBackend;

struct TCommandLine {
    QString Port; // "sim", a system port name, or empty for the default
    QString TracePath; // VCD file to stream every line change to
    QString SoundPath; // WAV file to write the bench's sound to
    QString PortReads = QStringLiteral("cached"); // "read-back" or "cached"
    QString FlashChip; // the bench's flash part, by name or ID; empty: the default one
    bool FlashProtected = false; // the bench's flash powers on with every block protected
    QString FlashImage; // the file the bench's flash keeps its cells in
    bool Help = false;
    bool Version = false;
    QString Error; // a usage error, already worded for the user
};

TCommandLine ParseCommandLine(const QStringList& Arguments);
QString CommandLineHelp();

// The port the command line names: the simulated bench, or a system port.
// Sets Error and returns neither for a name the platform does not know.
struct TPortChoice {
    bool IsBench = false;
    std::unique_ptr<TPortBackend> SystemPort;
    bool Found() const { return IsBench || SystemPort; }
};
TPortChoice ChoosePort(const QString& Port, QString& Error);
