#include "LcdGlass.h"

#include "lcd/GlassPicture.h"

#include <QBuffer>

namespace {
// The LCD picture as the bench window shows the glass.
constexpr int GlassScale = 3;
} // namespace

namespace {
void WritePng(TOutputFile& Output, const QImage& Picture)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, "PNG");
    Output.Write(Png.constData(), size_t(Png.size()));
    Output.Commit();
}
} // namespace

void WriteGlass(TOutputFile& Output, const TPcd8544& Lcd)
{
    WritePng(Output, GlassPicture([&Lcd](int X, int Y) { return Lcd.PixelDrawn(X, Y); }, Lcd.Vop(), GlassScale));
}

void WriteGlass(TOutputFile& Output, const TDisplayModel& Display)
{
    const TDisplayPanel& Panel = Display.Panel();
    const int Scale = DisplayControllerFacts(Display.Controller()).Colour ? 2 : 3;
    WritePng(Output,
        GlassPicture(
            Panel.Width, Panel.Height, [&Display](int X, int Y) { return Display.PixelDrawn(X, Y); }, Scale));
}
