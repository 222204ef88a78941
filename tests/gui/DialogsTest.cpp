#include "FormAbout.h"
#include "FormSchematic.h"
#include "Main.h"
#include "ShellOpen.h"
#include "VersionInfo.h"
#include "port/Session.h"
#include "sim/Bench.h"
#include "ui_FormAbout.h"
#include "ui_FormSchematic.h"
#include "ui_Main.h"
#include "widgets/DialogAnswers.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Version information as a test wants it, counting the reads.
class TFakeVersionApi final : public TVersionApi {
public:
    uint32_t GetFileVersionInfoSizeA(const std::string&) override
    {
        ++SizeQueries;
        return Size;
    }
    bool GetFileVersionInfoA(const std::string&, uint32_t, void*) override { return ReadSucceeds; }
    bool VerQueryValueA(const void*, const std::string& SubBlock, const void** Value, uint32_t* Length) override
    {
        const auto It = Values.find(SubBlock);
        if (It == Values.end())
            return false;
        *Value = It->second.data();
        *Length = static_cast<uint32_t>(It->second.size());
        return true;
    }

    uint32_t Size = 64;
    bool ReadSucceeds = true;
    int SizeQueries = 0;
    std::map<std::string, std::string> Values = {
        {"\\VarFileInfo\\Translation", std::string("\x09\x04\xE4\x04", 4)},
        {"\\StringFileInfo\\040904E4\\ProductName", std::string("Korvane2\0", 9)},
        {"\\StringFileInfo\\040904E4\\FileVersion", "2.0.0.1"},
        {"\\StringFileInfo\\040904E4\\LegalCopyRight", "(C) us"},
        {"\\StringFileInfo\\040904E4\\CompanyName", "Korvane"},
    };
};

TAboutTexts Placeholders()
{
    return {"Label1", "Label2", "Label3", "Label4"};
}

TEST(AboutTexts, ComeFromTheVersionInformationByTheTranslationKey)
{
    TFakeVersionApi Api;
    TAboutTexts Texts = Placeholders();
    ReadAboutTexts(Api, "korvane", Texts);
    EXPECT_EQ(Texts.ProductName, "Korvane2");
    EXPECT_EQ(Texts.Version, "Version 2.0.0.1");
    EXPECT_EQ(Texts.Legal, "(C) us");
    EXPECT_EQ(Texts.Company, "Korvane");
}

TEST(AboutTexts, StayAsTheyWereWhereTheInformationFails)
{
    const struct {
        const char* Name;
        std::function<void(TFakeVersionApi&)> Break;
        TAboutTexts Expected;
    } Cases[] = {
        {"no version information", [](TFakeVersionApi& A) { A.Size = 0; }, Placeholders()},
        {"read fails", [](TFakeVersionApi& A) { A.ReadSucceeds = false; }, Placeholders()},
        {"no translation", [](TFakeVersionApi& A) { A.Values.erase("\\VarFileInfo\\Translation"); }, Placeholders()},
        {"another translation",
            [](TFakeVersionApi& A) { A.Values["\\VarFileInfo\\Translation"] = std::string("\x07\x04\xB0\x04", 4); },
            Placeholders()},
        {"one entry missing", [](TFakeVersionApi& A) { A.Values.erase("\\StringFileInfo\\040904E4\\LegalCopyRight"); },
            {"Korvane2", "Version 2.0.0.1", "Label3", "Korvane"}},
    };
    for (const auto& Case : Cases) {
        TFakeVersionApi Api;
        Case.Break(Api);
        TAboutTexts Texts = Placeholders();
        ReadAboutTexts(Api, "korvane", Texts);
        EXPECT_EQ(Texts.ProductName, Case.Expected.ProductName) << Case.Name;
        EXPECT_EQ(Texts.Version, Case.Expected.Version) << Case.Name;
        EXPECT_EQ(Texts.Legal, Case.Expected.Legal) << Case.Name;
        EXPECT_EQ(Texts.Company, Case.Expected.Company) << Case.Name;
    }
}

TEST(AboutTexts, TheBuiltInVersionDataIsTheProjectsVersion)
{
    TAboutTexts Texts = Placeholders();
    ReadAboutTexts(SystemVersionApi(), "korvane", Texts);
    EXPECT_EQ(Texts.ProductName, "Korvane2");
    EXPECT_EQ(Texts.Version, "Version " KORVANE_VERSION);
    EXPECT_NE(Texts.Legal, "Label3");
    EXPECT_NE(Texts.Company, "Label4");
}

TEST(AboutDialog, FillsItsLabelsEachTimeItIsShown)
{
    TFakeVersionApi Api;
    TfrmAbout About(Api);
    EXPECT_EQ(About.windowTitle(), "About Korvane2");
    EXPECT_EQ(About.ui->Label1->text(), "Label1");
    EXPECT_EQ(About.ui->Label4->text(), "Label4");
    EXPECT_FALSE(About.isVisible());

    for (int Time = 1; Time <= 2; ++Time) {
        About.open();
        QTest::mouseClick(About.ui->btnOk, Qt::LeftButton);
        EXPECT_FALSE(About.isVisible());
        EXPECT_EQ(Api.SizeQueries, Time);
        EXPECT_EQ(About.ui->Label1->text(), "Korvane2");
        EXPECT_EQ(About.ui->Label2->text(), "Version 2.0.0.1");
        EXPECT_EQ(About.ui->Label3->text(), "(C) us");
        EXPECT_EQ(About.ui->Label4->text(), "Korvane");
    }
}

TEST(AboutDialog, KeepsLabel1ToLabel4WithoutVersionInformation)
{
    TFakeVersionApi Api;
    Api.Size = 0;
    TfrmAbout About(Api);
    About.open();
    About.reject();
    EXPECT_EQ(About.ui->Label1->text(), "Label1");
    EXPECT_EQ(About.ui->Label2->text(), "Label2");
    EXPECT_EQ(About.ui->Label3->text(), "Label3");
    EXPECT_EQ(About.ui->Label4->text(), "Label4");
}

QString Opened;
void RecordOpen(const QString& Text)
{
    Opened = Text;
}

TEST(AboutDialog, TheLinkOpensItsOwnText)
{
    TFakeVersionApi Api;
    TfrmAbout About(Api, &RecordOpen);
    Opened.clear();
    About.open();
    QTest::mouseClick(About.ui->labURL, Qt::LeftButton);
    About.reject();
    EXPECT_FALSE(About.ui->labURL->text().isEmpty());
    EXPECT_EQ(Opened, About.ui->labURL->text());
    EXPECT_EQ(About.ui->labURL->cursor().shape(), Qt::PointingHandCursor);
}

TEST(Dialogs, EscapeClosesEither)
{
    TFakeVersionApi Api;
    TfrmAbout About(Api);
    TfrmSchematic Schematic;
    for (QDialog* Dialog : {static_cast<QDialog*>(&About), static_cast<QDialog*>(&Schematic)}) {
        QSignalSpy Finished(Dialog, &QDialog::finished);
        Dialog->open();
        QTest::keyClick(Dialog, Qt::Key_Escape);
        ASSERT_EQ(Finished.size(), 1);
        EXPECT_EQ(Finished.front().front().toInt(), QDialog::Rejected);
        EXPECT_FALSE(Dialog->isVisible());
    }
}

TEST(SchematicDialog, ShowsTheWiringPictureOnItsGeneralPage)
{
    TfrmSchematic Schematic;
    EXPECT_EQ(Schematic.windowTitle(), "Schematic");
    EXPECT_EQ(Schematic.size(), QSize(421, 325));
    EXPECT_EQ(Schematic.ui->PageControl1->tabText(0), "General");
    const QPixmap Picture = Schematic.ui->Image1->pixmap();
    EXPECT_EQ(Picture.size(), QSize(400, 213));
    const QImage Image = Picture.toImage();
    EXPECT_EQ(Image.pixelColor(0, 0), QColor(Qt::black));
    bool HasWhite = false;
    for (int Y = 0; Y < Image.height() && !HasWhite; ++Y)
        for (int X = 0; X < Image.width() && !HasWhite; ++X)
            HasWhite = Image.pixelColor(X, Y) == QColor(Qt::white);
    EXPECT_TRUE(HasWhite);
}

TEST(MainMenu, ShowsTheDialogsModally)
{
    TBench Bench;
    TSession Session(Bench, Bench.Clock());
    TfrmMain Main(Session);
    TFakeVersionApi Api;
    TfrmAbout About(Api);
    TfrmSchematic Schematic;
    Main.AttachDialogs(&About, &Schematic);
    TDialogAnswers Answers;
    Main.ui->mnuAbout->trigger();
    Main.ui->mnuSchematics->trigger();
    EXPECT_EQ(Answers.ModalDialogs, (std::vector<QString>{"About Korvane2", "Schematic"}));
    EXPECT_FALSE(Schematic.isVisible());
}

} // namespace
