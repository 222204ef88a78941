// A 1.8 V part on the Flash page: Cancel at the question whether the adapter
// drives 1.8 V is the user's choice, said in the log as a cancel, with no
// error box and nothing sent that changes the chip, for every action that asks.
#include "FlashPageFixture.h"

#include "chips/SpiNorFlash.h"

namespace {

struct TCancelCase {
    const char* Name;
    const char* Action;
    QPushButton* TFlashPage::*Button;
};

void PrintTo(const TCancelCase& Case, std::ostream* Out)
{
    *Out << Case.Name;
}

class FlashPageVoltage : public FlashPage, public ::testing::WithParamInterface<TCancelCase> { };

TEST_P(FlashPageVoltage, ACancelIsLoggedAndChangesNothing)
{
    Sim.Flash.SetPart(*FlashPartNamed("GD25LQ16"));
    Detect();
    TypeAt(0x100, QStringLiteral("00"));
    const size_t Before = Answers.Boxes.size();
    Answers.RefuseNextQuestion();
    Press(Page->*GetParam().Button);
    ASSERT_EQ(Answers.Boxes.size(), Before + 1) << Boxes().toStdString();
    EXPECT_TRUE(Answers.Boxes.back().Text.endsWith(QStringLiteral("Does the adapter drive the chip at 1.8 V?")));
    EXPECT_EQ(Log().back(),
        QStringLiteral("%1: cancelled: the GigaDevice GD25LQ16 is a 1.8 V part (1.65-2.0 V) and the adapter's voltage "
                       "was not confirmed; nothing was changed")
            .arg(QLatin1String(GetParam().Action)));
    // The page's line says it whole at the window's own size, not cut at its edge.
    Window->show();
    QApplication::processEvents();
    const QLabel* Said = Page->labProgress;
    EXPECT_TRUE(Said->contentsRect().contains(
        Said->fontMetrics().boundingRect(Said->contentsRect(), Qt::TextWordWrap | Said->alignment(), Said->text())))
        << Said->text().toStdString();
    for (const uint8_t Change : {SpiNor::OpWriteEnable, SpiNor::OpPageProgram, SpiNor::OpSectorErase,
             SpiNor::OpBlockErase64, SpiNor::OpChipErase})
        EXPECT_EQ(Sim.Flash.CommandsHeard(Change), 0u) << int(Change);
}

INSTANTIATE_TEST_SUITE_P(Flash, FlashPageVoltage,
    ::testing::Values(TCancelCase{"Write", "Write", &TFlashPage::btnWrite},
        TCancelCase{"Erase", "Erase", &TFlashPage::btnErase},
        TCancelCase{"Recover", "Recover", &TFlashPage::btnRecover}),
    [](const auto& Info) { return std::string(Info.param.Name); });

} // namespace
