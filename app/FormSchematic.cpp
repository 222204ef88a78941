#include "FormSchematic.h"

#include "Accessibility.h"
#include "SchematicPicture.h"
#include "ui_FormSchematic.h"
#include "widgets/FormFace.h"
#include "widgets/HandlerEdge.h"

#include <QPixmap>

TfrmSchematic::TfrmSchematic(QWidget* Parent)
    : QDialog(Parent)
    , ui(std::make_unique<Ui::TfrmSchematic>())
{
    ui->setupUi(this);
    setFont(FormFace());
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    ui->Image1->setPixmap(QPixmap::fromImage(SchematicPicture()));
    connect(ui->btnClose, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnCloseClick(); }));
    AssignAccessibleNames(this);
}

TfrmSchematic::~TfrmSchematic() = default;

void TfrmSchematic::btnCloseClick()
{
    reject();
}
