#include "BenchWindow.h"
#include "FileDialogAnswer.h"
#include "FormAbout.h"
#include "FormSchematic.h"
#include "VersionInfo.h"
#include "WindowOnBench.h"
#include "ui_FormAbout.h"

#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

QString AccessibleText(QWidget* Control, QAccessible::Text Which = QAccessible::Name)
{
    QAccessibleInterface* Interface = QAccessible::queryAccessibleInterface(Control);
    return Interface ? Interface->text(Which) : QString();
}

class Accessibility : public TWindowOnBench { };

// What a screen reader hears for every control of every window: never the
// object name, and something for everything a user can reach.
TEST_F(Accessibility, NoControlIsAnnouncedByItsObjectName)
{
    TfrmBench Bench(Sim, Session);
    TfrmAbout About(SystemVersionApi());
    TfrmSchematic Schematic;
    About.open(); // its labels are filled as it shows
    const bool Dump = qEnvironmentVariableIsSet("KORVANE_DUMP_NAMES");
    for (QWidget* Window : {static_cast<QWidget*>(Window.get()), static_cast<QWidget*>(&Bench),
             static_cast<QWidget*>(&About), static_cast<QWidget*>(&Schematic)}) {
        for (QWidget* Control : Window->findChildren<QWidget*>()) {
            const QString Object = Control->objectName();
            // File dialogs and the parts of combo boxes are Qt's to name.
            bool QtNamesIt = Object.startsWith("qt_");
            for (const QWidget* W = Control; W; W = W->parentWidget())
                QtNamesIt = QtNamesIt || qobject_cast<const QFileDialog*>(W)
                    || qobject_cast<const QComboBox*>(W->parentWidget());
            if (QtNamesIt)
                continue;
            const QString Name = AccessibleText(Control);
            if (Dump)
                std::printf(
                    "%-28s %-22s %s\n", qPrintable(Object), Control->metaObject()->className(), qPrintable(Name));
            if (!Object.isEmpty()) {
                EXPECT_NE(Name, Object) << Object.toStdString();
            }
            if (Control->focusPolicy() != Qt::NoFocus) {
                EXPECT_FALSE(Name.trimmed().isEmpty())
                    << Control->metaObject()->className() << " " << Object.toStdString();
            }
        }
    }
    About.reject();
}

// What a screen reader hears follows what the controls show, however the
// text changed.
TEST_F(Accessibility, NamesFollowTheTextsAsTheyChange)
{
    SpiUi->btnToggleClock->click();
    EXPECT_EQ(AccessibleText(SpiUi->btnToggleClock), "Toggle Clock Bit");
    EXPECT_EQ(AccessibleText(SpiUi->btnToggleClock, QAccessible::Value), "1");
    SpiUi->btnToggleClock->click();
    EXPECT_EQ(AccessibleText(SpiUi->btnToggleClock, QAccessible::Value), "0");

    ui->PageControl1->setCurrentWidget(Window->LcdPage);
    LcdUi->scrContrast->setValue(5);
    EXPECT_EQ(AccessibleText(LcdUi->labContrast), "Contrast : 5");
    EXPECT_EQ(AccessibleText(LcdUi->scrContrast), "Contrast : 5") << "the bar is named by its label";

    ui->PageControl1->setCurrentWidget(Window->DecoderPage);
    DecoderUi->btnInitVS1010->click();
    DecoderUi->ScrVolLeft->setValue(20);
    EXPECT_EQ(AccessibleText(DecoderUi->labVolLeft), DecoderUi->labVolLeft->text());
    EXPECT_TRUE(DecoderUi->labVolLeft->text().startsWith("-10"));

    // During a playback with Read Time on, looked at between bursts, and
    // stopped once heard a few times.
    DecoderUi->chkReadTime->click();
    std::vector<std::pair<QString, QString>> Heard; // text, name
    QTimer Look;
    QObject::connect(&Look, &QTimer::timeout, [&] {
        if (DecoderUi->Label13->text().contains("Kbits"))
            Heard.push_back({DecoderUi->Label13->text(), AccessibleText(DecoderUi->Label13)});
        if (Heard.size() >= 3)
            DecoderUi->btnStop->click();
    });
    Look.start(0);
    TFileDialogAnswer Answer(QStringLiteral(KORVANE_FIXTURES "/tone-44100-stereo-128k.mp3"));
    DecoderUi->btnSendMP3->click();
    Look.stop();
    ASSERT_FALSE(Heard.empty());
    for (const auto& [Text, Name] : Heard)
        EXPECT_EQ(Name, Text);
    EXPECT_EQ(AccessibleText(DecoderUi->Label12), "0:00") << "and after it";

    TfrmAbout About(SystemVersionApi());
    About.open();
    EXPECT_EQ(AccessibleText(About.ui->Label1), "Korvane2");
    EXPECT_EQ(AccessibleText(About.ui->Label2), "Version " KORVANE_VERSION);
    About.reject();
}

} // namespace
