#include "DialogAnswers.h"

#include <QDialog>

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

void TDialogAnswers::RecordBox(const TBox& Box)
{
    for (TDialogAnswers* Answers = this; Answers; Answers = Answers->Outer)
        Answers->Boxes.push_back(Box);
}

QString TDialogAnswers::TakeNextFile()
{
    if (Files.empty())
        return Outer ? Outer->TakeNextFile() : QString();
    const TFileAnswer Answer = Files.front();
    Files.pop_front();
    if (Answer.Chosen)
        Answer.Chosen();
    return Answer.Path;
}

int ExecModal(QDialog& Dialog)
{
    if (TDialogAnswers* Answers = TDialogAnswers::Current()) {
        Answers->ModalDialogs.push_back(Dialog.windowTitle());
        return QDialog::Rejected;
    }
    return Dialog.exec();
}
