#pragma once

#include "flash/FlashProgrammer.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>

class QThread;
class TSession;

// One piece of flash work run off the event loop. While it runs the work owns
// the session's port; what it says, how far it is and that it ended come back
// as signals, and Stop is asked through the session, as a signal asks it on
// the command line: the programmer takes it after the chip operation under
// way.
class TFlashJob final : public QObject {
    Q_OBJECT

public:
    // Runs on the job's thread.
    using TWork = std::function<void(TFlashJob& Job)>;

    explicit TFlashJob(TSession& Session, QObject* Parent = nullptr);
    // A job still running is asked to stop and waited for.
    ~TFlashJob() override;

    void Start(TWork Work);
    void Stop() { StopAsked = true; }
    // Asks a stop and waits for the work to end; Ended is not signalled.
    void StopAndWait();
    bool Running() const { return Thread != nullptr; }
    bool Stopping() const { return StopAsked; }
    // What the work raised, once it has ended; null when it ended well.
    std::exception_ptr Failure() const { return Raised; }

    // From the work: a line for the log, and its progress in a phase
    // ("reading", "writing").
    void Say(const std::string& Line);
    TFlashProgress ProgressOf(const QString& Phase);
    // A programmer of the work says through the job what a stop waits for.
    void Listen(TFlashProgrammer& Programmer);

signals:
    void Said(const QString& Line);
    // A stop was asked while the chip works on what it cannot cut short:
    // "the chip erase under way ends in about 6 s".
    void Waiting(const QString& What);
    void Progress(const QString& Phase, quint64 Done, quint64 Total);
    // The work's thread has ended and the port is the window's again.
    void Ended();

private:
    void Join();

    TSession& Session;
    QThread* Thread = nullptr;
    std::atomic<bool> StopAsked{false};
    std::exception_ptr Raised;
    std::chrono::steady_clock::time_point LastProgress;
};
