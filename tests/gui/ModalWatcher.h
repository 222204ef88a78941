#pragma once

#include "widgets/DialogAnswers.h"

#include <vector>

// Answers every message box the program shows while it lives, and keeps
// what each one said.
class TModalWatcher {
    TDialogAnswers Answers;

public:
    const std::vector<TDialogAnswers::TBox>& Seen = Answers.Boxes;
};
