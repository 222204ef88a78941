#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}
class TVersionApi;

class TfrmAbout final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmAbout(TVersionApi& Versions, QWidget* Parent = nullptr);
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
};
