#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The small display controllers people wire to the same SPI lines as the
// PCD8544: what kind each is, the RAM it holds and the panels sold with it.
// RAM sizes from the makers' data sheets: SSD1306 (Solomon Systech, rev 1.1,
// 128 x 64 GDDRAM), SH1106 (Sino Wealth, V2.3/V2.6, 132 x 64), ST7735S
// (Sitronix, 132 x 162 at GM = 11), ST7789V (Sitronix, 240 x 320), ILI9341
// (ILITEK, V1.11, 240 x 320).
enum class TDisplayController { Ssd1306, Sh1106, St7735, St7789, Ili9341 };

struct TDisplayControllerFacts {
    TDisplayController Controller;
    const char* Name; // as the command line spells it
    const char* Title; // as people know it
    bool Colour;
    int RamColumns;
    int RamRows;
};

inline constexpr std::array<TDisplayControllerFacts, 5> DisplayControllers = {{
    {TDisplayController::Ssd1306, "ssd1306", "SSD1306", false, 128, 64},
    {TDisplayController::Sh1106, "sh1106", "SH1106", false, 132, 64},
    {TDisplayController::St7735, "st7735", "ST7735", true, 132, 162},
    {TDisplayController::St7789, "st7789", "ST7789", true, 240, 320},
    {TDisplayController::Ili9341, "ili9341", "ILI9341", true, 240, 320},
}};

const TDisplayControllerFacts& DisplayControllerFacts(TDisplayController Controller);
std::optional<TDisplayController> DisplayControllerNamed(const std::string& Name);

// The glass a module puts over part of the controller's RAM: Width x Height
// pixels from column X and row Y, as the module shows its picture upright.
struct TDisplayPanel {
    int Width = 0;
    int Height = 0;
    int X = 0;
    int Y = 0;
    bool operator==(const TDisplayPanel&) const = default;
};

// The module most people hold with each controller: the SSD1306's 128 x 64,
// the SH1106's 1.3" 128 x 64 two columns in, the ST7735's 128 x 160 "green
// tab" at 2,1, the ST7789's 240 x 240, the ILI9341's 240 x 320.
TDisplayPanel DefaultPanel(TDisplayController Controller);
// "WxH" or "WxH+X+Y"; the reason it cannot be on this controller in Error.
std::optional<TDisplayPanel> ParsePanel(TDisplayController Controller, const std::string& Text, std::string& Error);
std::string PanelText(const TDisplayPanel& Panel);

// The COM pins configuration (DAh) an OLED module's glass is wired for: the
// 64-row modules route their rows alternately to the two sides' COM pads,
// those of 32 rows or fewer in sequence along one side (Adafruit_SSD1306's
// begin() sends DA 12 for 128 x 64 and DA 02 for 128 x 32).
uint8_t OledComPins(const TDisplayPanel& Panel);
