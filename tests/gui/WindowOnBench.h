#pragma once

#include "Main.h"
#include "ui_Main.h"

#include "lcd/NokiaGraphicFunctions.h"
#include "port/EngineHost.h"
#include "port/PortBackend.h"
#include "support/BusProbe.h"
#include "sim/SimulatedBench.h"

#include <QListWidget>

#include <gtest/gtest.h>

#include <memory>

// The main window on the simulated bench, with a probe at hand. The frame
// buffer is the program's one, so each test starts and ends it blank.
class TWindowOnBench : public ::testing::Test {
protected:
    void SetUp() override
    {
        LcdBuffer.fill(0);
        InstallPortBackend(&Sim.Bench);
        InstallMillisecondClock(&Sim.Bench.Clock());
        Window = std::make_unique<TfrmMain>(&Sim);
        ui = Window->ui.get();
    }
    void TearDown() override
    {
        Window.reset();
        InstallMillisecondClock(nullptr);
        InstallPortBackend(nullptr);
        LcdBuffer.fill(0);
    }
    static QStringList Lines(const QListWidget* List)
    {
        QStringList Texts;
        for (int Row = 0; Row < List->count(); ++Row)
            Texts << List->item(Row)->text();
        return Texts;
    }

    TSimulatedBench Sim;
    TBusProbe Probe;
    std::unique_ptr<TfrmMain> Window;
    Ui::TfrmMain* ui = nullptr;
};
