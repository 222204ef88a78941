#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmSchematic;
}

class TfrmSchematic final : public QDialog {
    Q_OBJECT

public:
    explicit TfrmSchematic(QWidget* Parent = nullptr);
    ~TfrmSchematic() override;

    std::unique_ptr<Ui::TfrmSchematic> ui;

    void btnCloseClick();
};
