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

bool TDialogAnswers::TakeNextGoOn()
{
    if (GoOn.empty())
        return Outer ? Outer->TakeNextGoOn() : true;
    const bool Answer = GoOn.front();
    GoOn.pop_front();
    return Answer;
}

QString TDialogAnswers::TakeNextText(const QString& Default)
{
    if (Texts.empty())
        return Outer ? Outer->TakeNextText(Default) : Default;
    const QString Answer = Texts.front();
    Texts.pop_front();
    return Answer;
}

int ExecModal(QDialog& Dialog)
{
    if (TDialogAnswers* Answers = TDialogAnswers::Current()) {
        Answers->ModalDialogs.push_back(Dialog.windowTitle());
        return QDialog::Rejected;
    }
    return Dialog.exec();
}
