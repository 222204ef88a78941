#include "DialogAnswers.h"

namespace {
TDialogAnswers* InForce = nullptr;
}

TDialogAnswers::TDialogAnswers()
    : Outer(InForce)
{
    InForce = this;
}

TDialogAnswers::~TDialogAnswers()
{
    InForce = Outer;
}

TDialogAnswers* TDialogAnswers::Current()
{
    return InForce;
}

QString TDialogAnswers::TakeNextFile()
{
    if (Files.empty())
        return {};
    QString Path = Files.front();
    Files.pop_front();
    return Path;
}
