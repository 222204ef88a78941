#pragma once

#include "Main.h"
#include "ui_DecoderPage.h"
#include "ui_LcdPage.h"
#include "ui_Main.h"
#include "ui_SpiPage.h"

#include "decoder/page/DecoderPage.h"
#include "display/page/DisplayPage.h"
#include "lcd/page/LcdPage.h"
#include "port/Session.h"
#include "sim/SimulatedBench.h"
#include "spi/page/SpiPage.h"
#include "support/BusProbe.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

// The main window on a session of its own over the simulated bench, with a
// probe at hand and each page's form within reach.
class TWindowOnBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        Window = std::make_unique<TfrmMain>(Session, &Sim);
        ui = Window->ui.get();
        SpiUi = Window->SpiPage->ui.get();
        LcdUi = Window->LcdPage->ui.get();
        DecoderUi = Window->DecoderPage->ui.get();
    }
    void TearDown() override { Window.reset(); }
    static QStringList Lines(const QListWidget* List)
    {
        QStringList Texts;
        for (int Row = 0; Row < List->count(); ++Row)
            Texts << List->item(Row)->text();
        return Texts;
    }

    TSimulatedBench Sim;
    TSession Session{Sim.Bench, Sim.Bench.Clock()};
    TBusProbe Probe;
    std::unique_ptr<TfrmMain> Window;
    Ui::TfrmMain* ui = nullptr;
    Ui::TSpiPage* SpiUi = nullptr;
    Ui::TLcdPage* LcdUi = nullptr;
    Ui::TDecoderPage* DecoderUi = nullptr;
};
