#pragma once

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

// A limit on an event loop that should end by itself: should it come first,
// the test fails and every running loop is ended, so nothing hangs.
class TSafetyLimit {
public:
    TSafetyLimit(std::chrono::milliseconds Limit, std::string Waiting)
    {
        Timer.setSingleShot(true);
        QObject::connect(&Timer, &QTimer::timeout, [Waiting = std::move(Waiting)] {
            ADD_FAILURE() << "the limit came first: " << Waiting;
            QCoreApplication::exit(1);
        });
        Timer.start(Limit);
    }

private:
    QTimer Timer;
};
