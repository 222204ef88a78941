#include "DisplayControllers.h"

#include <charconv>

const TDisplayControllerFacts& DisplayControllerFacts(TDisplayController Controller)
{
    for (const TDisplayControllerFacts& Facts : DisplayControllers)
        if (Facts.Controller == Controller)
            return Facts;
    return DisplayControllers.front();
}

std::optional<TDisplayController> DisplayControllerNamed(const std::string& Name)
{
    for (const TDisplayControllerFacts& Facts : DisplayControllers)
        if (Name == Facts.Name)
            return Facts.Controller;
    return std::nullopt;
}

TDisplayPanel DefaultPanel(TDisplayController Controller)
{
    switch (Controller) {
    case TDisplayController::Ssd1306:
        return {128, 64, 0, 0};
    case TDisplayController::Sh1106:
        return {128, 64, 2, 0};
    case TDisplayController::St7735:
        return {128, 160, 2, 1};
    case TDisplayController::St7789:
        return {240, 240, 0, 0};
    case TDisplayController::Ili9341:
        break;
    }
    return {240, 320, 0, 0};
}

namespace {

// A decimal number of at most four digits at Text[At], moved past.
bool TakeNumber(const std::string& Text, size_t& At, int& Value)
{
    const char* Begin = Text.data() + At;
    const char* End = Text.data() + Text.size();
    const auto [Stop, Error] = std::from_chars(Begin, End, Value);
    if (Error != std::errc() || Stop == Begin || Stop - Begin > 4 || *Begin == '+' || *Begin == '-')
        return false;
    At += size_t(Stop - Begin);
    return true;
}

} // namespace

std::optional<TDisplayPanel> ParsePanel(TDisplayController Controller, const std::string& Text, std::string& Error)
{
    TDisplayPanel Panel;
    size_t At = 0;
    bool Read = TakeNumber(Text, At, Panel.Width) && At < Text.size() && Text[At++] == 'x'
        && TakeNumber(Text, At, Panel.Height);
    if (Read && At < Text.size())
        Read = Text[At++] == '+' && TakeNumber(Text, At, Panel.X) && At < Text.size() && Text[At++] == '+'
            && TakeNumber(Text, At, Panel.Y) && At == Text.size();
    if (!Read) {
        Error = "is WxH or WxH+X+Y in pixels (128x64, 240x240+0+80), not '" + Text + "'";
        return std::nullopt;
    }
    const TDisplayControllerFacts& Facts = DisplayControllerFacts(Controller);
    if (Panel.Width < 1 || Panel.Height < 1 || Panel.X + Panel.Width > Facts.RamColumns
        || Panel.Y + Panel.Height > Facts.RamRows) {
        Error = PanelText(Panel) + " does not fit the " + Facts.Title + "'s RAM of " + std::to_string(Facts.RamColumns)
            + " x " + std::to_string(Facts.RamRows);
        return std::nullopt;
    }
    // The OLEDs' RAM is in pages of eight rows; a panel starts on a page.
    if (!Facts.Colour && Panel.Y % 8 != 0) {
        Error = PanelText(Panel) + " starts inside a page: the " + std::string(Facts.Title)
            + "'s rows are in pages of eight";
        return std::nullopt;
    }
    return Panel;
}

std::string PanelText(const TDisplayPanel& Panel)
{
    std::string Text = std::to_string(Panel.Width) + "x" + std::to_string(Panel.Height);
    if (Panel.X != 0 || Panel.Y != 0)
        Text += "+" + std::to_string(Panel.X) + "+" + std::to_string(Panel.Y);
    return Text;
}

uint8_t OledComPins(const TDisplayPanel& Panel)
{
    return Panel.Y + Panel.Height > 32 ? 0x12 : 0x02;
}
