/*
 * Loads pictures through the LCD page's dialog, then compares the canvas, the bytes sent over the
 * bus and the exported text. The 84 x 48 picture becomes 504 bytes: six banks of 84 columns, each
 * byte holding eight rows with the topmost in bit 0. Pixel (x, y) therefore sits in byte (y / 8) *
 * 84 + x, bit y % 8. Most tests read the transfer through the probe plugged in by SetUp; the last
 * one switches to the LCD model before sending.
 */
#include "FileDialogAnswer.h"
#include "Main.h"
#include "ModalWatcher.h"
#include "WindowOnBench.h"
#include "ui_Main.h"
#include "widgets/ImageView.h"

#include "lcd/GraphicConverter.h"
#include "lcd/NokiaGraphicFunctions.h"
#include "port/ParallelPortFunctions.h"
#include "sim/SimulatedBench.h"
#include "support/BusProbe.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray FixtureBytes(const char* Name)
{
    QFile File(QStringLiteral(KORVANE_FIXTURES "/") + Name);
    // A missing fixture is reported by name, but the function goes on and returns an empty array,
    // so the caller's comparison fails as well.
    EXPECT_TRUE(File.open(QIODevice::ReadOnly)) << Name;
    return File.readAll();
}

class GraphicConverter : public TWindowOnBench {
protected:
    void SetUp() override
    {
        TWindowOnBench::SetUp();
        ui->PageControl1->setCurrentWidget(Window->LcdPage);
        // Button1 is clicked before the probe is plugged in and the probe is then cleared, so a
        // test starts with no recorded frames.
        LcdUi->Button1->click();
        Sim.Bench.Plug(&Probe);
        Probe.Clear();
    }

    QString PathOf(const QString& Name) const { return Folder.filePath(Name); }
    void SavePicture(const QString& Name, QSize Size, const std::function<QColor(int, int)>& Colour)
    {
        QImage Picture(Size, QImage::Format_RGB32);
        for (int Y = 0; Y < Size.height(); ++Y)
            for (int X = 0; X < Size.width(); ++X)
                Picture.setPixelColor(X, Y, Colour(X, Y));
        // The format is fixed to BMP whatever the file name says. A failed ASSERT leaves only this
        // helper, and the calling test carries on.
        ASSERT_TRUE(Picture.save(PathOf(Name), "BMP"));
    }
    void Load(const QString& Path)
    {
        TFileDialogAnswer Answer(Path);
        LcdUi->Button3->click();
        EXPECT_EQ(Answer.Title(), "Open Bitmap File");
        // value(0) gives an empty string for an empty list, so a dialog without filters fails the
        // check instead of reading out of range.
        EXPECT_EQ(Answer.Filters().value(0), "Bitmap File (*.bmp)");
    }
    QByteArray Export()
    {
        TFileDialogAnswer Answer(PathOf("out.txt"));
        LcdUi->Button10->click();
        EXPECT_EQ(Answer.Title(), "Export Bitmap As Text");
        EXPECT_EQ(Answer.Filters(), QStringList{"Text File (*.txt)"});
        QFile File(PathOf("out.txt"));
        return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
    }
    // The 504 data bytes of the last transfer, after its address frame.
    std::vector<uint8_t> Transferred()
    {
        // Clearing first makes the indices below refer to this transfer alone: frame 0 is the
        // address, frame 1 the picture data.
        Probe.Clear();
        LcdUi->Button9->click();
        EXPECT_EQ(Probe.FrameTexts().at(0), "CE0 D/C0 80 40 CE1");
        std::vector<uint8_t> Bytes;
        for (const auto& Byte : Probe.Frames.at(1).Bytes)
            Bytes.push_back(Byte.MsbFirst);
        return Bytes;
    }

    // Holds the pictures and exports of one test; the directory is removed together with the
    // fixture object.
    QTemporaryDir Folder;
};

TEST_F(GraphicConverter, StartsWithTheShipPicture)
{
    const QImage& Ship = LcdUi->Image1->Canvas();
    EXPECT_EQ(Ship.size(), QSize(84, 48));
    int Black = 0;
    for (int Y = 0; Y < 48; ++Y)
        for (int X = 0; X < 84; ++X) {
            const QColor C = Ship.pixelColor(X, Y);
            EXPECT_TRUE(C == QColor(Qt::black) || C == QColor(Qt::white));
            Black += C == QColor(Qt::black);
        }
    // The bounds are deliberately loose: they rule out an empty or mostly black canvas without
    // fixing the exact drawing.
    EXPECT_GT(Black, 200);
    EXPECT_LT(Black, 84 * 48 / 2);
}

TEST_F(GraphicConverter, OnlyPureBlackIsOnAndPixelsMapToBanksAndBits)
{
    SavePicture("dot.bmp", {84, 48}, [](int X, int Y) {
        if (X == 0 && Y == 0)
            return QColor(0, 0, 0);
        if (X == 5 && Y == 9)
            return QColor(0, 0, 0);
        if (X == 1 && Y == 0)
            return QColor(1, 0, 0); // near black: off
        return QColor(255, 255, 255);
    });
    Load(PathOf("dot.bmp"));
    const auto Bytes = Transferred();
    ASSERT_EQ(Bytes.size(), 504u);
    EXPECT_EQ(Bytes[0], 0x01);
    EXPECT_EQ(Bytes[1], 0x00);
    // Pixel (5, 9) lies in bank 9 / 8 = 1 at bit 9 % 8 = 1, so byte 89 is 0x02. With the dot at
    // the origin that makes two non-zero bytes and 502 zeros; the near-black pixel must not add a
    // third.
    EXPECT_EQ(Bytes[84 + 5], 0x02);
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0), 502);
    const QByteArray Text = Export();
    EXPECT_TRUE(Text.startsWith(".db   0x01, 0x00, "));
}

// Transparent black (0x00000000) is what a transparent PNG usually stores.
TEST_F(GraphicConverter, TransparentPixelsAreUnlitWhateverTheirColour)
{
    QImage Picture(84, 48, QImage::Format_ARGB32);
    // The whole picture is black with zero alpha, so a converter that ignored alpha would light
    // every pixel. Only the opaque dot at (3, 0) may remain, leaving 503 zero bytes.
    Picture.fill(QColor(0, 0, 0, 0));
    Picture.setPixelColor(3, 0, QColor(0, 0, 0, 255));
    Picture.setPixelColor(4, 0, QColor(0, 0, 0, 128)); // half transparent black shows grey: off
    ASSERT_TRUE(Picture.save(PathOf("clear.png"), "PNG"));
    Load(PathOf("clear.png"));
    const auto Bytes = Transferred();
    ASSERT_EQ(Bytes.size(), 504u);
    EXPECT_EQ(Bytes[3], 0x01);
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0), 503);
}

TEST_F(GraphicConverter, SmallerPicturesHaveWhiteAroundAndLargerOnesAreCut)
{
    SavePicture("small.bmp", {40, 20}, [](int, int) { return QColor(Qt::black); });
    Load(PathOf("small.bmp"));
    auto Bytes = Transferred();
    for (int Bank = 0; Bank < 6; ++Bank)
        for (int X = 0; X < 84; ++X) {
            // Twenty black rows fill banks 0 and 1 and the four low bits of bank 2, hence 0x0F.
            // Columns from 40 on lie beside the picture and stay off.
            const uint8_t Expected = X >= 40 ? 0x00 : Bank < 2 ? 0xFF : Bank == 2 ? 0x0F : 0x00;
            EXPECT_EQ(Bytes[size_t(Bank * 84 + X)], Expected) << Bank << "," << X;
        }

    // White in the top-left 84 x 48 and black everywhere else: scaling or centring the picture
    // would bring black pixels into the result, while plain cutting gives zeros only.
    SavePicture(
        "large.bmp", {200, 100}, [](int X, int Y) { return X < 84 && Y < 48 ? QColor(Qt::white) : QColor(Qt::black); });
    Load(PathOf("large.bmp"));
    Bytes = Transferred();
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0), 504) << "only the top-left 84 x 48 count";
}

TEST_F(GraphicConverter, ExportIsTheDbTextByteForByteAndAgreesWithTheTransfer)
{
    Load(QStringLiteral(KORVANE_FIXTURES "/converter-pattern.bmp"));
    const QByteArray Text = Export();
    EXPECT_EQ(Text, FixtureBytes("converter-pattern.txt"));
    // Eight bytes per line make 63 lines for 504 bytes.
    EXPECT_EQ(Text.count("\r\n"), 63);
    std::array<uint8_t, 504> Sent{};
    const auto Bytes = Transferred();
    std::copy(Bytes.begin(), Bytes.end(), Sent.begin());
    // Formatting the bytes captured from the bus must reproduce the exported text, which ties both
    // buttons to the same byte order.
    EXPECT_EQ(QByteArray::fromStdString(DbExportText(Sent)), Text);
}

TEST_F(GraphicConverter, ClearThenTransferBlanksThePanelAndAnAllWhiteExportIsZeros)
{
    LcdUi->Button8->click();
    const auto Bytes = Transferred();
    EXPECT_EQ(std::count(Bytes.begin(), Bytes.end(), 0), 504);
    QByteArray Expected;
    // The expected text is built by hand, so it checks the layout independently of DbExportText,
    // including the line end after the last row.
    for (int Line = 0; Line < 63; ++Line)
        Expected += ".db   0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00\r\n";
    EXPECT_EQ(Export(), Expected);
}

TEST_F(GraphicConverter, APictureThatCannotBeReadIsReportedAndThePreviousOneKept)
{
    QFile Bad(PathOf("bad.bmp"));
    ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
    // The content begins with the bitmap signature BM but has no usable header, so reading it has
    // to fail.
    Bad.write("BM this is not a bitmap");
    Bad.close();
    // Canvas() returns a reference, so a separate copy is needed to compare the picture before and
    // after the failed load.
    const QImage Before = LcdUi->Image1->Canvas().copy();
    // The watcher must be in place before Load, since the error box appears during the click.
    TModalWatcher Boxes;
    Load(PathOf("bad.bmp"));
    ASSERT_EQ(Boxes.Seen.size(), 1u);
    EXPECT_TRUE(Boxes.Seen[0].Text.startsWith("Cannot load picture")) << Boxes.Seen[0].Text.toStdString();
    EXPECT_EQ(LcdUi->Image1->Canvas(), Before);
}

TEST_F(GraphicConverter, TheShipReachesTheLcdModel)
{
    // SetUp left the probe on the bench, so the LCD page is announced to the simulation before the
    // transfer that the model has to receive.
    Sim.PageShown(TSimulatedBench::TDevice::Lcd);
    LcdUi->Button9->click();
    const QImage& Ship = LcdUi->Image1->Canvas();
    for (int Y = 0; Y < 48; ++Y)
        for (int X = 0; X < 84; ++X)
            EXPECT_EQ(Sim.Lcd.PixelShown(X, Y), Ship.pixelColor(X, Y) == QColor(Qt::black)) << X << "," << Y;
}

} // namespace
