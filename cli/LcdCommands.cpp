// korvane-cli lcd: the "Nokia" page's panel work through the frame buffer,
// the fonts and the converter.
#include "CliCommands.h"
#include "CliNumbers.h"
#include "CliText.h"

#include "files/OutputFile.h"
#include "lcd/GraphicConverter.h"
#include "lcd/LcdController.h"
#include "lcd/NokiaGraphicFunctions.h"
#include "lcd/PanelPicture.h"
#include "port/StopSignals.h"

#include <algorithm>
#include <memory>
#include <optional>

namespace {

using TDevice = TSimulatedBench::TDevice;

struct TLcdOptions {
    std::optional<uint64_t> Value;
    std::string Mode;
    std::string Picture;
    std::string Out;
    std::string Text;
    std::optional<uint64_t> X;
    std::optional<uint64_t> Y;
    bool Small = false;
    std::array<uint8_t, 504> Bytes{};
    std::unique_ptr<TOutputFile> Output;
};

// The converter's view of a picture file, read before the port opens:
// panel-sized, pure black lit.
void ReadPictureFile(TLcdOptions& O)
{
    O.Bytes = PictureBytes(PanelCanvas(ReadPictureInput(O.Picture)));
}

const char* const ModeNames[] = {"blank", "normal", "on", "inverse"};

void SendMode(TCliRun& Run, const std::string& Name)
{
    LcdSendMode(Run.Session(), int(std::find(std::begin(ModeNames), std::end(ModeNames), Name) - ModeNames));
    Run.Line("display mode " + Name);
    Run.Field("mode", Name);
}

void SendText(TCliRun& Run, const TLcdOptions& O)
{
    const auto X = static_cast<uint8_t>(O.X.value_or(0));
    const auto Y = static_cast<uint8_t>(O.Y.value_or(0));
    // The fonts hold Latin-1, as the page's text field gives it.
    const std::string Text = Utf8ToLatin1(O.Text);
    TLcdBuffer Buffer{};
    if (O.Small)
        LcdDrawSmallText(Buffer, X, Y, 1, Text);
    else
        LcdDrawText(Buffer, X, Y, 1, Text);
    LcdTransferBuffer(Run.Session(), Buffer);
    Run.Line("sent the text to the panel");
    Run.Field("text", O.Text);
    Run.Field("x", X);
    Run.Field("y", Y);
    Run.Field("font", O.Small ? "4x6" : "6x8");
}

void ExportImage(TCliRun& Run, TLcdOptions& O)
{
    const std::string Text = DbExportText(O.Bytes);
    O.Output->Write(Text.data(), Text.size());
    O.Output->Commit();
    Run.Line("wrote the picture's 504 bytes to " + O.Out);
    Run.Field("output", O.Out);
}

// One extended-set setting, as the page's bar sends it: the value on its base.
void AddSetting(CLI::App& Group, TCliCommand& Chosen, const std::shared_ptr<TLcdOptions>& O, const char* Name,
    const char* Help, uint64_t Most, uint8_t Base)
{
    auto* Command = AddCommand(
        Group, Name, Help, Chosen, {std::string("lcd ") + Name, TDevice::Lcd, false, {}, [O, Name, Base](TCliRun& Run) {
                                        const auto Value = static_cast<uint8_t>(*O->Value);
                                        LcdSendSetting(Run.Session(), static_cast<uint8_t>(Base + Value));
                                        Run.Line(std::string(Name) + " " + std::to_string(Value));
                                        Run.Field(Name, Value);
                                    }});
    AddNumber(*Command, "VALUE", O->Value, 0, Most, "the setting")->required();
}

void AddSimple(
    CLI::App& Group, TCliCommand& Chosen, const char* Name, const char* Help, void (*Send)(TSession&), const char* Done)
{
    AddCommand(
        Group, Name, Help, Chosen, {std::string("lcd ") + Name, TDevice::Lcd, false, {}, [Send, Done](TCliRun& Run) {
                                        Send(Run.Session());
                                        Run.Line(Done);
                                    }});
}

} // namespace

void AddLcdCommands(CLI::App& Root, TCliCommand& Chosen)
{
    auto* Group = AddGroup(Root, "lcd", "The PCD8544 84 x 48 LCD");
    const auto O = std::make_shared<TLcdOptions>();

    AddSimple(*Group, Chosen, "init",
        "Resets and sets up the panel as \"Init LCD Display\" does.\n"
        "Vop 49, temperature coefficient 2, bias 6, normal display, address 0,0.",
        LcdInitialise, "initialised the panel");
    AddSimple(*Group, Chosen, "clear", "Clears the panel's display RAM and sets the address to 0,0.", LcdClearDisplay,
        "cleared the panel");
    AddSetting(*Group, Chosen, O, "contrast", "Sets the bias system (0..7), as the page's Contrast bar does.", 7,
        LcdCommand::Bias);
    AddSetting(
        *Group, Chosen, O, "temp", "Sets the temperature coefficient (0..3).", 3, LcdCommand::TemperatureCoefficient);
    AddSetting(*Group, Chosen, O, "vop", "Sets the operating voltage Vop (0..127).", 127, LcdCommand::Vop);

    auto* ModeCommand = AddCommand(*Group, "mode", "Sets the display mode (on: all segments on).", Chosen,
        {"lcd mode", TDevice::Lcd, false, {}, [O](TCliRun& Run) { SendMode(Run, O->Mode); }});
    ModeCommand->add_option("MODE", O->Mode, "blank, normal, on or inverse")
        ->required()
        ->check(CLI::IsMember({"blank", "normal", "on", "inverse"}));

    auto* ImageCommand = AddCommand(*Group, "image",
        "Sends a picture to the panel as \"Transfer to LCD\" does.\n"
        "Any picture Qt reads; it is kept at its own size from the top-left corner (larger ones\n"
        "are cut to 84 x 48), and only pure black pixels are lit.",
        Chosen,
        {"lcd image", TDevice::Lcd, false,
            [O](TCliRun& Run) {
                Run.InputFrom(O->Picture, "FILE");
                ReadPictureFile(*O);
            },
            [O](TCliRun& Run) {
                LcdSendScreen(Run.Session(), O->Bytes);
                Run.Line("sent " + O->Picture + " to the panel");
                Run.Field("picture", O->Picture);
            }});
    ImageCommand->add_option("FILE", O->Picture, "the picture")->required();

    auto* TextCommand = AddCommand(*Group, "text",
        "Draws TEXT into an empty frame buffer and sends the frame to the panel.\n"
        "The text starts at X,Y (default 0,0), in the 6x8 font, or the 4x6 font with --small.",
        Chosen, {"lcd text", TDevice::Lcd, false, {}, [O](TCliRun& Run) { SendText(Run, *O); }});
    TextCommand->add_option("TEXT", O->Text, "the text")->required();
    AddNumber(*TextCommand, "--x", O->X, 0, LcdWidth - 1, "the column it starts at");
    AddNumber(*TextCommand, "--y", O->Y, 0, LcdHeight - 1, "the row it starts at");
    TextCommand->add_flag("--small", O->Small, "the 4x6 font");

    auto* ExportCommand = AddCommand(*Group, "export-image",
        "Writes a picture's 504 display bytes to OUT as \".db\" lines, as \"Export Data...\" does; sends nothing.",
        Chosen,
        {"lcd export-image", TDevice::None, false,
            [O](TCliRun& Run) {
                Run.InputFrom(O->Picture, "FILE");
                Run.OutputTo(O->Out, "OUT");
                ReadPictureFile(*O);
                O->Output = std::make_unique<TOutputFile>(O->Out, StopSignalled);
            },
            [O](TCliRun& Run) { ExportImage(Run, *O); }});
    ExportCommand->add_option("FILE", O->Picture, "the picture")->required();
    ExportCommand->add_option("OUT", O->Out, "the text file to write")->required();
}
