/*
 * Runs one piece of work on its own thread and hands its end back to the owner's thread. Start
 * installs the stop query and the thread; the thread's finish is queued to Join, which clears both
 * and then signals the end. StopAndWait clears the same two without the signal.
 */
#include "FlashJob.h"

#include "port/Session.h"

#include <QThread>

namespace {
// Progress crosses to the window at most this often, and at the end.
constexpr auto ProgressEvery = std::chrono::milliseconds(40);
} // namespace

TFlashJob::TFlashJob(TSession& Session, QObject* Parent)
    : QObject(Parent)
    , Session(Session)
{
}

TFlashJob::~TFlashJob()
{
    StopAndWait();
}

void TFlashJob::StopAndWait()
{
    if (!Thread)
        return;
    Stop();
    Thread->wait();
    delete Thread;
    Thread = nullptr;
    Session.SetStopQuery(nullptr);
}

void TFlashJob::Start(TWork Work)
{
    StopAsked = false;
    Raised = nullptr;
    LastProgress = {};
    Session.SetStopQuery([this] { return StopAsked.load(); });
    Thread = QThread::create([this, Work = std::move(Work)] {
        try {
            Work(*this);
        } catch (...) {
            // An exception leaving the thread function would end the program, so it is held here
            // until the owner asks for it.
            Raised = std::current_exception();
        }
    });
    connect(Thread, &QThread::finished, this, &TFlashJob::Join, Qt::QueuedConnection);
    Thread->start();
}

void TFlashJob::Join()
{
    if (!Thread)
        return;
    Thread->wait();
    delete Thread;
    Thread = nullptr;
    Session.SetStopQuery(nullptr);
    emit Ended();
}

void TFlashJob::Say(const std::string& Line)
{
    emit Said(QString::fromStdString(Line));
}

TFlashProgress TFlashJob::ProgressOf(const QString& Phase)
{
    return [this, Phase](uint64_t Done, uint64_t Total) {
        const auto Now = std::chrono::steady_clock::now();
        // The last report, with Done equal to Total, passes however soon it comes.
        if (Done < Total && Now - LastProgress < ProgressEvery)
            return;
        LastProgress = Now;
        emit Progress(Phase, Done, Total);
    };
}

void TFlashJob::Listen(TFlashProgrammer& Programmer)
{
    Programmer.OnWaiting([this](const std::string& What) { emit Waiting(QString::fromStdString(What)); });
}
