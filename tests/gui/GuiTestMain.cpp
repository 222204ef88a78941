#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// One application for every GUI test, on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QApplication::setApplicationName("Korvane2");
    // Settings the tests make (the port remembered) stay out of the user's.
    QStandardPaths::setTestModeEnabled(true);
    // And so do the recovery files the Flash page keeps.
    const QTemporaryDir DataHome;
    qputenv("XDG_DATA_HOME", DataHome.path().toLocal8Bit());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
