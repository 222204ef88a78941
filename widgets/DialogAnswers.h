#pragma once

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

// Lets a test answer the program's message boxes and file dialogs before the
// action, as a user would answer them once they open. While a TDialogAnswers
// lives, a message box is recorded (by it and every one it was made inside)
// and taken as OK at once, and a file dialog takes the next path set here or
// further out (an empty path, or none, cancels) and records what it would have
// shown. A modal dialog is recorded by its title and closed at once, as
// with Esc. Without one, boxes and dialogs open as usual.
class QDialog;

class TDialogAnswers {
public:
    struct TBox {
        QString Title;
        QString Text;
        bool MainWindowShowing; // a main window was on screen when it came
        QString Detail; // behind "Show Details...", if any
    };
    struct TFileDialog {
        QString Title;
        QStringList Filters;
    };

    TDialogAnswers();
    ~TDialogAnswers();
    TDialogAnswers(const TDialogAnswers&) = delete;
    TDialogAnswers& operator=(const TDialogAnswers&) = delete;

    // Chosen runs just after the path is taken, as the dialog closes.
    void SetNextFile(const QString& Path, std::function<void()> Chosen = {}) { Files.push_back({Path, Chosen}); }

    // A question (AskToGoOn) is answered OK unless refused here; a text asked
    // for (AskText) is answered with its default unless set here (a null
    // string cancels). Both are recorded with the boxes.
    void RefuseNextQuestion() { GoOn.push_back(false); }
    void SetNextText(const QString& Text) { Texts.push_back(Text); }
    bool TakeNextGoOn();
    QString TakeNextText(const QString& Default);

    std::vector<TBox> Boxes;
    std::vector<TFileDialog> FileDialogs;
    std::vector<QString> ModalDialogs;

    // The answers in force, or nullptr. A test seam: the only place that
    // reads it is where a box or a file dialog would open.
    static TDialogAnswers* Current();
    void RecordBox(const TBox& Box);
    QString TakeNextFile();

private:
    struct TFileAnswer {
        QString Path;
        std::function<void()> Chosen;
    };
    std::deque<TFileAnswer> Files;
    std::deque<bool> GoOn;
    std::deque<QString> Texts;
    TDialogAnswers* Outer;
};

// Shows a dialog modally and returns its result; answered at once while a
// TDialogAnswers lives.
int ExecModal(QDialog& Dialog);
