#include <QApplication>
#include <QStandardPaths>

#include <gtest/gtest.h>

// One application for every GUI test, on the offscreen platform.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication App(argc, argv);
    QApplication::setApplicationName("Korvane2");
    // Settings the tests make (the port remembered) stay out of the user's.
    QStandardPaths::setTestModeEnabled(true);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
