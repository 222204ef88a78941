#pragma once

#include "ShellOpen.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}
class TVersionApi;

class TfrmAbout final : public QDialog {
    Q_OBJECT

public:
    // The link opens through Open: the desktop's handler unless a test
    // records it.
    explicit TfrmAbout(TVersionApi& Versions, TShellOpen Open = &SystemShellOpen, QWidget* Parent = nullptr);
    ~TfrmAbout() override;

    std::unique_ptr<Ui::TfrmAbout> ui;

    void FormCreate();
    void FormShow();
    void labURLClick();
    void btnOkClick();

protected:
    void showEvent(QShowEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    TVersionApi& Versions;
    TShellOpen Open;
};
