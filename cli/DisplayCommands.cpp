// korvane-cli display: the OLEDs and TFTs through the display core, on any
// port; on the bench, the display of the controller and panel named.
#include "CliCommands.h"
#include "CliNumbers.h"
#include "CliText.h"

#include "display/DisplayDriver.h"
#include "display/DisplayExport.h"
#include "display/DisplayPicture.h"
#include "files/OutputFile.h"
#include "port/StopSignals.h"

#include <algorithm>
#include <memory>

namespace {

using TDevice = TSimulatedBench::TDevice;

struct TDisplayOptions {
    std::string Module;
    std::string Controller;
    std::string Panel;
    std::optional<uint64_t> Rotation;
    std::string Pixels = "rgb565";
    std::optional<uint64_t> Value;
    std::string X = "0";
    std::string Y = "0";
    std::optional<uint64_t> Scale;
    bool Small = false;
    std::string Colour;
    std::string Background = "black";
    std::string Text;
    std::string Picture;
    std::string Dither = "floyd-steinberg";
    std::string State;
    std::string Layout;
    std::string Name = "frame";
    bool Raw = false;
    bool Sprite = false;
    bool Invert = false;
    std::string Out;

    const CLI::Option* PixelsOption = nullptr;
    const CLI::Option* ModuleOption = nullptr;

    TDisplaySetup Setup;
    TDisplayFrame Frame;
    std::unique_ptr<TOutputFile> Output;
};

uint32_t ColourOption(const std::string& Option, const std::string& Text)
{
    const auto Colour = ColourNamed(Text);
    if (!Colour)
        throw TUsageError(Option
            + " is a colour (black, white, red, green, blue, yellow, cyan, magenta or #RRGGBB), "
              "not '"
            + Text + "'");
    return *Colour;
}

// The module, or the bare controller and its panel.
void ReadGlass(TDisplayOptions& O)
{
    if (O.ModuleOption->count() > 0) {
        if (!O.Controller.empty())
            throw TUsageError("--module and --controller are one or the other: a module names its controller");
        if (!O.Panel.empty())
            throw TUsageError("--panel is a bare controller's glass; the module " + O.Module + " has its own");
        std::string Error;
        const TDisplayModule* Module = DisplayModuleNamed(O.Module, Error);
        if (!Module)
            throw TUsageError("--module " + Error);
        O.Setup = ModuleSetup(*Module);
        return;
    }
    if (O.Controller.empty())
        throw TUsageError("--controller is needed, or --module (korvane-cli display modules lists them)");
    const auto Controller = DisplayControllerNamed(O.Controller);
    O.Setup.Controller = *Controller;
    O.Setup.Panel = DefaultPanel(*Controller);
    O.Setup.Mount.reset();
    if (!O.Panel.empty()) {
        std::string Error;
        const auto Panel = ParsePanel(*Controller, O.Panel, Error);
        if (!Panel)
            throw TUsageError("--panel " + Error);
        O.Setup.Panel = *Panel;
    }
}

// The glass, rotation and pixel format, checked before the port opens.
void ReadSetup(TDisplayOptions& O)
{
    ReadGlass(O);
    const uint64_t Degrees = O.Rotation.value_or(0);
    if (Degrees % 90 != 0)
        throw TUsageError("--rotation is 0, 90, 180 or 270, not " + std::to_string(Degrees));
    O.Setup.Rotation = int(Degrees / 90);
    if (!IsColour(O.Setup) && O.PixelsOption->count() > 0)
        throw TUsageError(std::string("--pixels is the TFTs' pixel format; the ")
            + DisplayControllerFacts(O.Setup.Controller).Title + " has one, a bit a pixel");
    O.Setup.Pixels = O.Pixels == "rgb666" ? TTftPixels::Rgb666 : TTftPixels::Rgb565;
    O.Frame = TDisplayFrame(FrameWidth(O.Setup), FrameHeight(O.Setup));
}

const char* Title(const TDisplayOptions& O)
{
    return DisplayControllerFacts(O.Setup.Controller).Title;
}

// A sprite is the picture's own size, fitted to the frame when larger.
TDisplayFrame SpriteFrame(const QImage& Picture, const TDisplayFrame& Frame)
{
    const TSpriteSize Size = SpriteSize(Picture.width(), Picture.height(), Frame.Width, Frame.Height);
    if (Size.Width == 0 || Size.Height == 0)
        throw TUsageError("the " + std::to_string(Picture.width()) + " x " + std::to_string(Picture.height())
            + " picture keeps no whole pixel across and down when fitted to the " + std::to_string(Frame.Width) + " x "
            + std::to_string(Frame.Height) + " frame");
    return TDisplayFrame(Size.Width, Size.Height);
}

void ReadPicture(TCliRun& Run, TDisplayOptions& O)
{
    Run.InputFrom(O.Picture, "FILE");
    const QImage Loaded = ReadPictureInput(O.Picture);
    if (O.Sprite)
        O.Frame = SpriteFrame(Loaded, O.Frame);
    const TDither Dither = *DitherNamed(O.Dither);
    try {
        O.Frame = PictureFrame(Loaded, O.Frame.Width, O.Frame.Height, !IsColour(O.Setup), Dither);
    } catch (const std::invalid_argument& Nothing) {
        throw TUsageError("cannot use the picture " + O.Picture + ": " + Nothing.what());
    }
}

std::string PanelWords(const TDisplayOptions& O)
{
    if (!O.Module.empty())
        return O.Module;
    return std::string(Title(O)) + " " + PanelText(O.Setup.Panel);
}

// A command of the group; Prepare reads its own inputs after the setup.
CLI::App* Add(CLI::App& Group, TCliCommand& Chosen, const std::shared_ptr<TDisplayOptions>& O, const char* Name,
    const std::string& Help, std::function<void(TCliRun&)> Prepare, std::function<void(TCliRun&)> Work,
    bool UsesPort = true)
{
    TCliCommand Command{std::string("display ") + Name, UsesPort ? TDevice::Display : TDevice::None, false,
        [O, Prepare](TCliRun& Run) {
            ReadSetup(*O);
            if (Prepare)
                Prepare(Run);
        },
        std::move(Work)};
    Command.SetUpBench
        = [O](TSimulatedBench& Sim) { Sim.ChooseDisplay(O->Setup.Controller, O->Setup.Panel, O->Setup.Mount); };
    return AddCommand(Group, Name, Help, Chosen, std::move(Command));
}

// The frame out; a stop between its pieces says how much went, and a glass
// that hides a drawing (asleep, display off: never initialised) is said
// once. A black frame looks the same either way.
void SendFrame(TCliRun& Run, TDisplayOptions& O, const std::string& Done)
{
    const TFrameSent Sent = DisplaySendFrame(Run.Session(), O.Setup, O.Frame);
    if (!Sent.Whole())
        throw TStoppedBySignal("stopped by a signal after sending " + std::to_string(Sent.Sent) + " of the frame's "
            + std::to_string(Sent.Total) + " bytes to the " + PanelWords(O) + "; the rest of its RAM is as it was");
    const bool Drawn = std::ranges::any_of(O.Frame.Pixels, [](uint32_t Pixel) { return Pixel != 0; });
    if (Drawn && Run.Sim && !Run.Sim->Display().GlassOn())
        Run.Note("the " + PanelWords(O)
            + " is off (asleep or its display off, as before any init): its glass shows nothing; "
              "'display init' wakes it");
    Run.Line(Done);
}

// A place for the text within the frame, where its first glyph can show;
// read once the frame is known, so a word that is no number hears this
// frame's range.
int PlaceOption(const std::string& Option, const std::string& Word, int Extent, const TDisplayOptions& O)
{
    const auto Place = NumberOf(Word);
    if (!Place)
        ParseNumber(Option, Word, 0, uint64_t(Extent - 1)); // refuses it, naming this frame's range
    const uint64_t At = *Place;
    if (At >= uint64_t(Extent))
        throw TUsageError(Option + " " + std::to_string(At) + " is off the " + PanelWords(O) + "'s frame of "
            + std::to_string(O.Frame.Width) + " x " + std::to_string(O.Frame.Height) + " (0.."
            + std::to_string(Extent - 1) + ")");
    return int(At);
}

void AddTextCommand(CLI::App& Group, TCliCommand& Chosen, const std::shared_ptr<TDisplayOptions>& O)
{
    auto* Command = Add(
        Group, Chosen, O, "text",
        "Draws TEXT into an empty frame and sends the frame to the panel.\n"
        "The 6x8 font (4x6 with --small), each dot --scale pixels, from X,Y (default 0,0), in --colour\n"
        "(white by default) on --background (black). A line feed or \\n in TEXT starts a new line at X\n"
        "(\\\\ draws a backslash); Latin-1's letters are drawn.",
        [O](TCliRun&) {
            const int X = PlaceOption("--x", O->X, O->Frame.Width, *O);
            const int Y = PlaceOption("--y", O->Y, O->Frame.Height, *O);
            const uint32_t Background = PanelColour(O->Setup, ColourOption("--background", O->Background));
            O->Frame = TDisplayFrame(O->Frame.Width, O->Frame.Height, Background);
            DrawFrameText(O->Frame, X, Y, UnescapedText(Utf8ToLatin1(O->Text)),
                PanelColour(O->Setup, ColourOption("--colour", O->Colour.empty() ? "white" : O->Colour)),
                int(O->Scale.value_or(1)), O->Small);
        },
        [O](TCliRun& Run) {
            SendFrame(Run, *O, "sent the text to the " + PanelWords(*O));
            Run.Field("text", O->Text);
        });
    Command->add_option("TEXT", O->Text, "the text")->required();
    Command->add_option("--x", O->X, "the column it starts at")->type_name("N");
    Command->add_option("--y", O->Y, "the row it starts at")->type_name("N");
    AddNumber(*Command, "--scale", O->Scale, 1, 8, "pixels a font dot takes, across and down");
    Command->add_flag("--small", O->Small, "the 4x6 font");
    Command->add_option("--colour", O->Colour, "the text's colour")->type_name("COLOUR");
    Command->add_option("--background", O->Background, "the frame's colour")->type_name("COLOUR");
}

std::vector<std::string> DitherChoices()
{
    std::vector<std::string> Names;
    for (const TDitherName& Known : Dithers)
        Names.push_back(Known.Name);
    return Names;
}

void AddPictureCommands(CLI::App& Group, TCliCommand& Chosen, const std::shared_ptr<TDisplayOptions>& O)
{
    const std::string Fitting
        = "Any picture Qt reads; larger than the panel, it is scaled down to fit, and it is centred on\n"
          "black. On the OLEDs it is made one bit deep by --dither (floyd-steinberg by default).";
    auto* Image = Add(
        Group, Chosen, O, "image", "Sends a picture to the panel.\n" + Fitting,
        [O](TCliRun& Run) { ReadPicture(Run, *O); },
        [O](TCliRun& Run) {
            SendFrame(Run, *O, "sent " + O->Picture + " to the " + PanelWords(*O));
            Run.Field("picture", O->Picture);
        });
    Image->add_option("FILE", O->Picture, "the picture")->required();
    Image->add_option("--dither", O->Dither, "threshold, floyd-steinberg, atkinson or ordered")
        ->check(CLI::IsMember(DitherChoices()));

    const CLI::Option* Pixels = Group.get_option("--pixels");
    auto* Export = Add(
        Group, Chosen, O, "export-image",
        "Writes a picture's frame to OUT as a C array (or raw bytes with --raw); sends nothing.\n" + Fitting
            + "\nLayouts: pages (the SSD1306's pages, Adafruit_SSD1306's and u8g2's buffer), rows-msb (Adafruit GFX\n"
              "drawBitmap), rows-lsb (XBM: u8g2 drawXBMP), rgb565 (16-bit words: drawRGBBitmap, TFT_eSPI),\n"
              "rgb565-be and rgb666 (wire order); the TFTs' default follows --pixels. The arrays drawBitmap,\n"
              "drawXBMP and drawRGBBitmap take are in flash (PROGMEM), as those calls read them on an AVR.",
        [O, Pixels](TCliRun& Run) {
            if (!IsCIdentifier(O->Name))
                throw TUsageError("--name is a C identifier, not '" + O->Name + "'");
            const TFrameLayout Layout = O->Layout.empty() ? DefaultFrameLayout(O->Setup) : *FrameLayoutNamed(O->Layout);
            const TFrameLayoutName& Facts = FrameLayoutFacts(Layout);
            if (Facts.Colour != IsColour(O->Setup))
                throw TUsageError(std::string("--layout ") + Facts.Name + " is for "
                    + (Facts.Colour ? "the colour TFTs" : "the one-bit OLEDs") + ", not the " + Title(*O));
            if (Pixels->count() > 0 && !LayoutFitsSetup(Layout, O->Setup))
                throw TUsageError(std::string("--layout ") + Facts.Name + " holds "
                    + (Facts.Pixels == TTftPixels::Rgb666 ? "RGB666" : "RGB565") + " pixels, not the --pixels "
                    + O->Pixels + " asked");
            ReadPicture(Run, *O);
            Run.OutputTo(O->Out, "OUT");
            O->Output = std::make_unique<TOutputFile>(O->Out, StopSignalled);
            O->Layout = FrameLayoutName(Layout);
        },
        [O](TCliRun& Run) {
            const TFrameLayout Layout = *FrameLayoutNamed(O->Layout);
            if (O->Raw) {
                const std::vector<uint8_t> Bytes = FrameBytes(O->Frame, Layout, O->Invert);
                O->Output->Write(Bytes.data(), Bytes.size());
            } else {
                const std::string Text
                    = FrameCArray(O->Frame, Layout, O->Name, {O->Invert, O->Sprite, O->Setup.Rotation});
                O->Output->Write(Text.data(), Text.size());
            }
            O->Output->Commit();
            Run.Line("wrote the " + std::to_string(O->Frame.Width) + " x " + std::to_string(O->Frame.Height)
                + (O->Sprite ? " sprite" : " frame") + " as " + O->Layout + (O->Invert ? " inverted" : "")
                + (O->Raw ? " bytes" : " C array") + " to " + O->Out);
            Run.Field("output", O->Out);
            Run.Field("layout", O->Layout);
            Run.FlagField("sprite", O->Sprite);
            Run.FlagField("inverted", O->Invert);
        },
        false);
    Export->add_option("FILE", O->Picture, "the picture")->required();
    Export->add_option("OUT", O->Out, "the file to write")->required();
    Export->add_option("--dither", O->Dither, "threshold, floyd-steinberg, atkinson or ordered")
        ->check(CLI::IsMember(DitherChoices()));
    std::vector<std::string> Layouts;
    for (const TFrameLayoutName& Known : FrameLayouts)
        Layouts.push_back(Known.Name);
    Export
        ->add_option("--layout", O->Layout, "the frame's byte order (the OLEDs' pages, the TFTs' --pixels by default)")
        ->check(CLI::IsMember(Layouts));
    Export->add_option("--name", O->Name, "the array's name (frame)");
    Export->add_flag("--raw", O->Raw, "the bytes alone, no C");
    Export->add_flag("--sprite", O->Sprite, "the picture at its own size (fitted when larger), not in a whole frame");
    Export->add_flag("--invert", O->Invert, "lit and unlit swapped (on the TFTs, the colours inverted)");
}

std::string ModuleJson(const TDisplayModule& Module)
{
    const TDisplayMount& M = Module.Mount;
    const auto Flag = [](bool Value) { return std::string(Value ? "true" : "false"); };
    const TDisplayPanel& P = Module.Panel;
    return "{\"name\": " + JsonString(Module.Name) + ", \"title\": " + JsonString(Module.Title) + ", \"controller\": "
        + JsonString(DisplayControllerFacts(Module.Controller).Name) + ", \"glass\": {\"width\": "
        + std::to_string(P.Width) + ", \"height\": " + std::to_string(P.Height) + ", \"column\": " + std::to_string(P.X)
        + ", \"row\": " + std::to_string(P.Y) + "}, \"mirrored_columns\": " + Flag(M.MirrorColumns)
        + ", \"mirrored_rows\": " + Flag(M.MirrorRows) + ", \"filter\": \"" + (M.Bgr ? "BGR" : "RGB")
        + "\", \"normally_black\": " + Flag(M.NormallyBlack) + ", \"ram\": [" + std::to_string(M.RamColumns) + ", "
        + std::to_string(M.RamRows) + "], \"source\": " + JsonString(Module.Source) + "}";
}

std::string GlassWords(const TDisplayModule& Module)
{
    const TDisplayMount& M = Module.Mount;
    if (!DisplayControllerFacts(Module.Controller).Colour)
        return "remapped by A1 and C8 as the driver sends them";
    return MountText(M) + ", " + (M.Bgr ? "BGR" : "RGB") + " filter"
        + (M.NormallyBlack ? ", IPS (normally black)" : "");
}

void ListModules(TCliRun& Run)
{
    std::string Json;
    for (const TDisplayModule& Module : DisplayModules) {
        const TDisplayMount& M = Module.Mount;
        const TDisplayPanel& P = Module.Panel;
        Run.Line(std::string(Module.Name) + "  " + Module.Title + ": " + DisplayControllerFacts(Module.Controller).Title
            + ", glass " + std::to_string(P.Width) + " x " + std::to_string(P.Height) + " from column "
            + std::to_string(P.X) + ", row " + std::to_string(P.Y) + " of " + std::to_string(M.RamColumns) + " x "
            + std::to_string(M.RamRows) + ", " + GlassWords(Module) + "; from " + Module.Source);
        Json += (Json.empty() ? "" : ", ") + ModuleJson(Module);
    }
    Run.Field("count", DisplayModules.size());
    Run.JsonField("modules", "[" + Json + "]");
}

} // namespace

void AddDisplayCommands(CLI::App& Root, TCliCommand& Chosen)
{
    auto* Group = AddGroup(Root, "display", "The SSD1306/SH1106 OLEDs and ST7735/ST7789/ILI9341 TFTs");
    const auto O = std::make_shared<TDisplayOptions>();
    std::vector<std::string> Names;
    for (const TDisplayControllerFacts& Facts : DisplayControllers)
        Names.push_back(Facts.Name);
    O->ModuleOption = Group->add_option("--module", O->Module, "the module as sold ('display modules' lists them)")
                          ->type_name("NAME");
    Group
        ->add_option("--controller", O->Controller,
            "a bare controller: ssd1306, sh1106, st7735, st7789 or ili9341, its glass as the data sheet draws the RAM")
        ->check(CLI::IsMember(Names));
    Group
        ->add_option("--panel", O->Panel,
            "the glass: WxH from column X, row Y of the RAM (128x64, 128x64+2+0, 128x128+2+3, 240x240, "
            "135x240+52+40); the controller's common module by default")
        ->type_name("WxH[+X+Y]");
    AddNumber(*Group, "--rotation", O->Rotation, 0, 270, "degrees the picture turns clockwise: 0, 90, 180 or 270");
    O->PixelsOption = Group->add_option("--pixels", O->Pixels, "the TFTs' pixel format: rgb565 (default) or rgb666")
                          ->check(CLI::IsMember({"rgb565", "rgb666"}));

    AddCommand(*Group, "modules", "Lists the modules as sold: controller, glass, mounting, filter and sources.", Chosen,
        {"display modules", TDevice::None, false, {}, [](TCliRun& Run) { ListModules(Run); }});
    Add(*Group, Chosen, O, "init",
        "Resets the controller and sets it up for the panel: awake, display on, addressing and pixel format.", {},
        [O](TCliRun& Run) {
            DisplayInitialise(Run.Session(), O->Setup);
            Run.Line("initialised the " + PanelWords(*O));
            if (!O->Module.empty())
                Run.Field("module", O->Module);
            Run.Field("controller", DisplayControllerFacts(O->Setup.Controller).Name);
            Run.Field("panel", PanelText(O->Setup.Panel));
        });
    Add(*Group, Chosen, O, "clear", "Sends a black frame.", {},
        [O](TCliRun& Run) { SendFrame(Run, *O, "cleared the " + PanelWords(*O)); });
    auto* Fill = Add(
        *Group, Chosen, O, "fill",
        "Fills the panel with COLOUR (black, white, red, green, blue, yellow, cyan, magenta or #RRGGBB).\n"
        "On the OLEDs a colour lights the pixels from half grey up ((11 R + 16 G + 5 B) / 32 >= 128), as a\n"
        "picture's threshold does.",
        [O](TCliRun&) {
            O->Frame.Pixels.assign(O->Frame.Pixels.size(), PanelColour(O->Setup, ColourOption("COLOUR", O->Colour)));
        },
        [O](TCliRun& Run) {
            // Where the threshold decided, what it made of the colour.
            std::string Shown;
            const uint32_t Colour = *ColourNamed(O->Colour);
            if (!IsColour(O->Setup) && Colour != 0 && Colour != 0xFFFFFF) {
                const int Grey = GreyOf(Colour);
                Shown = std::string(Grey >= HalfGrey ? " (lit: its grey " : " (unlit: its grey ") + std::to_string(Grey)
                    + (Grey >= HalfGrey ? " is at least" : " is below") + " the one-bit panel's half grey, 128)";
            }
            SendFrame(Run, *O, "filled the " + PanelWords(*O) + " with " + O->Colour + Shown);
            Run.Field("colour", O->Colour);
        });
    Fill->add_option("COLOUR", O->Colour, "the colour")->required();
    AddTextCommand(*Group, Chosen, O);
    AddPictureCommands(*Group, Chosen, O);
    auto* Contrast = Add(
        *Group, Chosen, O, "contrast", "Sets the OLED's contrast (0..255).",
        [O](TCliRun&) {
            if (IsColour(O->Setup))
                throw TUsageError(
                    std::string("the ") + Title(*O) + " has no contrast command: its backlight sets the brightness");
        },
        [O](TCliRun& Run) {
            DisplayContrast(Run.Session(), O->Setup, uint8_t(*O->Value));
            Run.Line("contrast " + std::to_string(*O->Value));
            Run.Field("contrast", *O->Value);
        });
    AddNumber(*Contrast, "VALUE", O->Value, 0, 255, "the contrast")->required();
    auto* Invert
        = Add(*Group, Chosen, O, "invert", "Shows the picture inverted (on) or as drawn (off).", {}, [O](TCliRun& Run) {
              DisplayInvert(Run.Session(), O->Setup, O->State == "on");
              Run.Line("inverse " + O->State);
              Run.FlagField("inverse", O->State == "on");
          });
    Invert->add_option("STATE", O->State, "on or off")->required()->check(CLI::IsMember({"on", "off"}));
}
