#include "DisplayModules.h"

// The modules' facts, as the libraries most people drive them with set them
// up (read from their public sources, nothing of them taken in): where a
// library's rotation 0 is upright, its MADCTL there says the mounting (MX
// and MY set: the glass turned half round over the RAM; MX alone:
// mirrored), its BGR bit the filter, its INVON the IPS glass, its window
// offsets under that MADCTL the RAM the glass covers.
//  - Adafruit_SSD1306 (128 x 64 and 128 x 32: multiplex 63 / 31, COM pins 12
//    / 02, segment remap A1 and COM scan C8 as our driver sends them); SH1106
//    1.3" modules: 128 columns from column 2 of 132 (u8g2's sh1106_128x64
//    offset). The OLED models already draw the glass remapped by A1/C8.
//  - Adafruit_ST7735 initR: black tab (INITR_BLACKTAB) and the 0.96" mini
//    (INITR_MINI160x80) MADCTL C0 (MX MY, RGB), offsets 0,0 and 24,0; the
//    green tab (INITR_GREENTAB) C8 (MX MY BGR) at 2,1; the 1.44" green tab
//    (INITR_144GREENTAB) C8 at 2,3. No INVON for any. The black tab's and
//    the mini's offsets hold in every rotation only with MX and MY over
//    128 x 160: their modules strap GM for 128 x 160 (ST7735S data sheet
//    v1.1: GM and MADCTL). The 1.44"'s rows: Adafruit keeps row 3 in
//    every rotation, which lands on rows 31..158 in rotation 0 and 3..130 in
//    rotation 2 over 132 x 162; we take rotation 0's [unconfirmed].
//  - Adafruit_ST7789 init(width, height) and setRotation: MADCTL C0 (MX MY,
//    RGB) in rotation 0, INVON sent; offsets 240 x 240: rows 80 / 0 (the
//    glass on rows 0..239); 135 x 240: columns 53 / 52, rows 40; the others
//    centred in 240 x 320 (172: 34, 170: 35).
//  - Adafruit_ILI9341 setRotation: rotation 0 MADCTL 48 (MX BGR), no INVON,
//    no offsets.
namespace {

constexpr TDisplayMount Oled(int Columns)
{
    return {false, false, false, false, Columns, 64};
}
constexpr TDisplayMount Turned(bool Bgr, bool NormallyBlack, int Columns, int Rows)
{
    return {true, true, Bgr, NormallyBlack, Columns, Rows};
}

constexpr const char* Ssd1306Source = "Adafruit_SSD1306 begin(); SSD1306 data sheet rev 1.1 (A8, DA, A1, C8)";
constexpr const char* Sh1106Source = "u8g2 sh1106_128x64 (column offset 2); SH1106 data sheet V2.3";
constexpr const char* St7735Source = "Adafruit_ST7735 initR/setRotation; ST7735S data sheet v1.1 (MADCTL 36h, GM)";
constexpr const char* St7789Source = "Adafruit_ST7789 init/setRotation; ST7789V data sheet v1.0 (MADCTL 36h)";

} // namespace

const std::array<TDisplayModule, 13> DisplayModules = {{
    {"ssd1306-128x64", "SSD1306 0.96\" 128 x 64 OLED", TDisplayController::Ssd1306, {128, 64, 0, 0}, Oled(128),
        Ssd1306Source},
    {"ssd1306-128x32", "SSD1306 0.91\" 128 x 32 OLED", TDisplayController::Ssd1306, {128, 32, 0, 0}, Oled(128),
        Ssd1306Source},
    {"sh1106-128x64", "SH1106 1.3\" 128 x 64 OLED", TDisplayController::Sh1106, {128, 64, 2, 0}, Oled(132),
        Sh1106Source},
    {"st7735-128x160-black", "ST7735 1.8\" 128 x 160, black tab", TDisplayController::St7735, {128, 160, 0, 0},
        Turned(false, false, 128, 160), St7735Source},
    {"st7735-128x160-green", "ST7735 1.8\" 128 x 160, green tab", TDisplayController::St7735, {128, 160, 2, 1},
        Turned(true, false, 132, 162), St7735Source},
    {"st7735-128x128-green", "ST7735 1.44\" 128 x 128, green tab", TDisplayController::St7735, {128, 128, 2, 31},
        Turned(true, false, 132, 162), St7735Source},
    {"st7735-80x160", "ST7735 0.96\" 80 x 160", TDisplayController::St7735, {80, 160, 24, 0},
        Turned(false, false, 128, 160), St7735Source},
    {"st7789-240x240", "ST7789 1.3\"/1.54\" 240 x 240 IPS", TDisplayController::St7789, {240, 240, 0, 0},
        Turned(false, true, 240, 320), St7789Source},
    {"st7789-135x240", "ST7789 1.14\" 135 x 240 IPS", TDisplayController::St7789, {135, 240, 52, 40},
        Turned(false, true, 240, 320), St7789Source},
    {"st7789-240x320", "ST7789 2.0\" 240 x 320 IPS", TDisplayController::St7789, {240, 320, 0, 0},
        Turned(false, true, 240, 320), St7789Source},
    {"st7789-172x320", "ST7789 1.47\" 172 x 320 IPS", TDisplayController::St7789, {172, 320, 34, 0},
        Turned(false, true, 240, 320), St7789Source},
    {"st7789-170x320", "ST7789 1.9\" 170 x 320 IPS", TDisplayController::St7789, {170, 320, 35, 0},
        Turned(false, true, 240, 320), St7789Source},
    {"ili9341-240x320", "ILI9341 2.4\"/2.8\" 240 x 320", TDisplayController::Ili9341, {240, 320, 0, 0},
        {true, false, true, false, 240, 320}, "Adafruit_ILI9341 setRotation; ILI9341 data sheet V1.11 (MADCTL 36h)"},
}};

TDisplayMount BareMount(TDisplayController Controller)
{
    const TDisplayControllerFacts& Facts = DisplayControllerFacts(Controller);
    return {false, false, false, Controller == TDisplayController::St7789, Facts.RamColumns, Facts.RamRows};
}

const TDisplayModule* DisplayModuleNamed(const std::string& Name)
{
    for (const TDisplayModule& Module : DisplayModules)
        if (Name == Module.Name)
            return &Module;
    return nullptr;
}

const TDisplayModule* DisplayModuleNamed(const std::string& Name, std::string& Error)
{
    const TDisplayModule* Module = DisplayModuleNamed(Name);
    if (!Module) {
        Error = "is one of ";
        for (const TDisplayModule& Known : DisplayModules)
            Error += std::string(&Known == &DisplayModules.front() ? "" : ", ") + Known.Name;
        Error += ", not '" + Name + "'";
    }
    return Module;
}

std::string MountText(const TDisplayMount& Mount)
{
    if (Mount.MirrorColumns && Mount.MirrorRows)
        return "turned half round";
    if (Mount.MirrorColumns)
        return "mirrored left to right";
    if (Mount.MirrorRows)
        return "mirrored top to bottom";
    return "as the data sheet draws";
}
