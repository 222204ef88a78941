#pragma once

#include "widgets/DialogAnswers.h"

#include <functional>

// Answers the next file dialog the program opens: Path, or a cancel when Path
// is empty. Keeps the dialog's title and filters as it would have shown them.
class TFileDialogAnswer {
public:
    explicit TFileDialogAnswer(const QString& Path, std::function<void()> AfterAccept = {})
    {
        Answers.SetNextFile(Path, std::move(AfterAccept));
    }
    QString Title() const { return Answers.FileDialogs.empty() ? QString() : Answers.FileDialogs.front().Title; }
    QStringList Filters() const
    {
        return Answers.FileDialogs.empty() ? QStringList() : Answers.FileDialogs.front().Filters;
    }

private:
    TDialogAnswers Answers;
};
