// korvane-cli lcd: the "Nokia" page's panel work through the frame buffer,
// the fonts and the converter.
#include "CliRun.h"

#include "lcd/GraphicConverter.h"
#include "lcd/LcdController.h"
#include "lcd/NokiaGraphicFunctions.h"
#include "lcd/PanelPicture.h"

#include <QString>

#include <algorithm>

namespace {

using TDevice = TSimulatedBench::TDevice;

// The converter's view of a picture file: panel-sized, pure black lit.
std::array<uint8_t, 504> PictureFileBytes(const std::string& Path)
{
    QString Error;
    const QImage Loaded = ReadPicture(QString::fromLocal8Bit(Path), Error);
    if (Loaded.isNull())
        throw TUsageError("cannot load the picture " + Path + ": " + Error.toStdString());
    return PictureBytes(PanelCanvas(Loaded));
}

// One extended-set setting, as the page's bar sends it: the value on its base.
void SendSetting(TCliRun& Run, const std::string& Name, const std::string& Word, uint8_t Most, uint8_t Base)
{
    const auto Value = static_cast<uint8_t>(ParseNumber(Name, Word, Most));
    LcdSendSetting(Run.Session(), static_cast<uint8_t>(Base + Value));
    Run.Line(Name + " " + std::to_string(Value));
    Run.Field(Name, Value);
}

void SendMode(TCliRun& Run, const std::string& Word)
{
    static const char* const Names[] = {"blank", "normal", "on", "inverse"};
    const auto Found = std::find(std::begin(Names), std::end(Names), Word);
    if (Found == std::end(Names))
        throw TUsageError("the display mode is blank, normal, on or inverse, not '" + Word + "'");
    LcdSendMode(Run.Session(), int(Found - std::begin(Names)));
    Run.Line("display mode " + Word);
    Run.Field("mode", Word);
}

void SendImage(TCliRun& Run, const std::string& Path)
{
    LcdSendScreen(Run.Session(), PictureFileBytes(Path));
    Run.Line("sent " + Path + " to the panel");
}

void SendText(TCliRun& Run, const std::string& Text)
{
    const auto X = static_cast<uint8_t>(ParseNumber("--x", Run.Request.Text("--x", "0"), LcdWidth - 1));
    const auto Y = static_cast<uint8_t>(ParseNumber("--y", Run.Request.Text("--y", "0"), LcdHeight - 1));
    TLcdBuffer Buffer{};
    if (Run.Request.Has("--small"))
        LcdDrawSmallText(Buffer, X, Y, 1, Text);
    else
        LcdDrawText(Buffer, X, Y, 1, Text);
    LcdTransferBuffer(Run.Session(), Buffer);
    Run.Line("sent the text to the panel");
}

void ExportImage(TCliRun& Run, const std::string& Path, const std::string& OutPath)
{
    const std::string Text = DbExportText(PictureFileBytes(Path));
    WriteOutputFile(OutPath, std::vector<uint8_t>(Text.begin(), Text.end()));
    Run.Line("wrote the picture's 504 bytes to " + OutPath);
}

} // namespace

const std::vector<TCliCommand> LcdCommands = {
    {"lcd", "init", "",
        "Resets and sets up the panel as \"Init LCD Display\" does.\n"
        "Vop 49, temperature coefficient 2, bias 6, normal display, address 0,0.",
        0, 0, TDevice::Lcd,
        [](TCliRun& Run, const std::vector<std::string>&) {
            LcdInitialise(Run.Session());
            Run.Line("initialised the panel");
        }},
    {"lcd", "clear", "", "Clears the panel's display RAM and sets the address to 0,0.", 0, 0, TDevice::Lcd,
        [](TCliRun& Run, const std::vector<std::string>&) {
            LcdClearDisplay(Run.Session());
            Run.Line("cleared the panel");
        }},
    {"lcd", "contrast", "0..7", "Sets the bias system, as the page's Contrast bar does.", 1, 1, TDevice::Lcd,
        [](TCliRun& Run, const std::vector<std::string>& Words) {
            SendSetting(Run, "contrast", Words[0], 7, LcdCommand::Bias);
        }},
    {"lcd", "temp", "0..3", "Sets the temperature coefficient.", 1, 1, TDevice::Lcd,
        [](TCliRun& Run, const std::vector<std::string>& Words) {
            SendSetting(Run, "temp", Words[0], 3, LcdCommand::TemperatureCoefficient);
        }},
    {"lcd", "vop", "0..127", "Sets the operating voltage Vop.", 1, 1, TDevice::Lcd,
        [](TCliRun& Run, const std::vector<std::string>& Words) {
            SendSetting(Run, "vop", Words[0], 127, LcdCommand::Vop);
        }},
    {"lcd", "mode", "blank|normal|on|inverse", "Sets the display mode (on: all segments on).", 1, 1, TDevice::Lcd,
        [](TCliRun& Run, const std::vector<std::string>& Words) { SendMode(Run, Words[0]); }},
    {"lcd", "image", "FILE",
        "Sends a picture to the panel as \"Transfer to LCD\" does.\n"
        "Any picture Qt reads; it is kept at its own size from the top-left corner (larger ones\n"
        "are cut to 84 x 48), and only pure black pixels are lit.",
        1, 1, TDevice::Lcd, [](TCliRun& Run, const std::vector<std::string>& Words) { SendImage(Run, Words[0]); }},
    {"lcd", "text", "TEXT [--x X] [--y Y] [--small]",
        "Draws TEXT into an empty frame buffer and sends the frame to the panel.\n"
        "The text starts at X,Y (default 0,0), in the 6x8 font, or the 4x6 font with --small.",
        1, 1, TDevice::Lcd, [](TCliRun& Run, const std::vector<std::string>& Words) { SendText(Run, Words[0]); }},
    {"lcd", "export-image", "FILE OUT",
        "Writes a picture's 504 display bytes to OUT as \".db\" lines, as \"Export Data...\" does; sends nothing.", 2,
        2, TDevice::None,
        [](TCliRun& Run, const std::vector<std::string>& Words) { ExportImage(Run, Words[0], Words[1]); }},
};
