#include "LcdGlass.h"

#include "lcd/GlassPicture.h"

#include <QBuffer>

namespace {
// The LCD picture as the bench window shows the glass.
constexpr int GlassScale = 3;
} // namespace

void WriteGlass(TOutputFile& Output, const TPcd8544& Lcd)
{
    QByteArray Png;
    QBuffer Buffer(&Png);
    Buffer.open(QIODevice::WriteOnly);
    GlassPicture([&Lcd](int X, int Y) { return Lcd.PixelDrawn(X, Y); }, Lcd.Vop(), GlassScale).save(&Buffer, "PNG");
    Output.Write(Png.constData(), size_t(Png.size()));
    Output.Commit();
}
