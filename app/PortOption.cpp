#include "PortOption.h"

#include "adapters/Ports.h"
#include "chips/FlashParts.h"
#include "port/PortBackend.h"
#include "port/Session.h"
#include "port/SystemPorts.h"

namespace {
const QString SimName = QStringLiteral("sim");
}

QString CommandLineHelp()
{
    return QStringLiteral("Usage: korvane [options]\n"
                          "Drives SPI-style devices by bit-banging the first parallel port.\n"
                          "\n"
                          "Options:\n"
                          "  --port PORT    sim (the simulated bench), parportN or /dev/parportN (Linux\n"
                          "                 ppdev), 0xADDR (direct I/O at that base address, root only),\n"
                          "                 ftdi, ftdi:SERIAL or ftdi:VID:PID[:A-D] (an FT232H, FT2232H or\n"
                          "                 FT4232H), ch341a or ch341a:BUS:ADDRESS (a CH341A programmer),\n"
                          "                 gpiochipN[:SCL=11,SI=10,SO=9,CE=8,RES=25,DC=24,DREQ=23] (Linux\n"
                          "                 GPIO). Default: the port chosen in the Port menu last, else\n"
                          "                 the simulated bench; on Windows the LPT1 port.\n"
                          "  --trace FILE   stream every change of the bench's lines to FILE (VCD; a\n"
                          "                 sigrok session if FILE ends in .sr).\n"
                          "  --sound-file FILE\n"
                          "                 write everything the bench's decoder plays to FILE (WAV).\n"
                          "  --port-reads read-back|cached\n"
                          "                 how pin operations learn the data register: read back\n"
                          "                 from the port each time (for a port other software also\n"
                          "                 writes), or from what was last written (default, half the\n"
                          "                 port accesses).\n"
                          "  --flash-chip NAME|ID\n"
                          "                 the part the bench's flash is: W25Q64JV (any case), or its\n"
                          "                 JEDEC ID as six hex digits (EF4017). Default: W25Q80DV.\n"
                          "  --flash-protected\n"
                          "                 the bench's flash powers on with every block protected.\n"
                          "  --flash-image FILE\n"
                          "                 the bench's flash holds FILE (exactly the part's size, or a\n"
                          "                 new file), as korvane-cli's: locked while the program runs,\n"
                          "                 written back when it ends. It keeps the cells, not the\n"
                          "                 status registers, which start as the part ships.\n"
                          "  --help         show this text.\n"
                          "  --version      show the version.\n");
}

TCommandLine ParseCommandLine(const QStringList& Arguments)
{
    TCommandLine Line;
    for (int I = 1; I < Arguments.size(); ++I) {
        const QString& Argument = Arguments[I];
        const auto Value = [&](const QString& Option, QString& Into) {
            const QString Prefix = Option + QLatin1Char('=');
            if (Argument.startsWith(Prefix)) {
                Into = Argument.mid(Prefix.size());
            } else if (I + 1 < Arguments.size()) {
                Into = Arguments[++I];
            } else {
                Line.Error = Option + QStringLiteral(" needs a value");
            }
        };
        if (Argument == QLatin1String("--help") || Argument == QLatin1String("-h"))
            Line.Help = true;
        else if (Argument == QLatin1String("--version") || Argument == QLatin1String("-v"))
            Line.Version = true;
        else if (Argument == QLatin1String("--port") || Argument.startsWith(QLatin1String("--port=")))
            Value(QStringLiteral("--port"), Line.Port);
        else if (Argument == QLatin1String("--trace") || Argument.startsWith(QLatin1String("--trace=")))
            Value(QStringLiteral("--trace"), Line.TracePath);
        else if (Argument == QLatin1String("--sound-file") || Argument.startsWith(QLatin1String("--sound-file=")))
            Value(QStringLiteral("--sound-file"), Line.SoundPath);
        else if (Argument == QLatin1String("--port-reads") || Argument.startsWith(QLatin1String("--port-reads="))) {
            Value(QStringLiteral("--port-reads"), Line.PortReads);
            if (Line.Error.isEmpty() && !PortReadsNamed(Line.PortReads.toStdString()))
                Line.Error = QStringLiteral("--port-reads is read-back or cached, not '%1'").arg(Line.PortReads);
        } else if (Argument == QLatin1String("--flash-chip") || Argument.startsWith(QLatin1String("--flash-chip="))) {
            Value(QStringLiteral("--flash-chip"), Line.FlashChip);
            if (Line.Error.isEmpty() && !FlashPartNamed(Line.FlashChip.toStdString()))
                Line.Error = QStringLiteral("--flash-chip names no part of the table: '%1'").arg(Line.FlashChip);
        } else if (Argument == QLatin1String("--flash-image") || Argument.startsWith(QLatin1String("--flash-image="))) {
            Value(QStringLiteral("--flash-image"), Line.FlashImage);
        } else if (Argument == QLatin1String("--flash-protected"))
            Line.FlashProtected = true;
        else
            Line.Error = QStringLiteral("unknown option '%1'").arg(Argument);
        if (!Line.Error.isEmpty())
            break;
    }
    return Line;
}

TPortChoice ChoosePort(const QString& Port, QString& Error)
{
    TPortChoice Choice;
    if (Port == SimName || (Port.isEmpty() && !SystemHasDefaultPort())) {
        Choice.IsBench = true;
        return Choice;
    }
    std::string Problem;
    Choice.SystemPort
        = Port.isEmpty() ? CreateSystemPortBackend({}, Problem) : CreatePortBackend(Port.toStdString(), Problem);
    if (!Choice.SystemPort)
        Error = QString::fromStdString(Problem);
    return Choice;
}
