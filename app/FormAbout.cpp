#include "FormAbout.h"

#include "Accessibility.h"
#include "KorvaneIcon.h"
#include "VersionData.h"
#include "VersionInfo.h"
#include "ui_FormAbout.h"
#include "widgets/FormFace.h"
#include "widgets/HandlerEdge.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPixmap>

TfrmAbout::TfrmAbout(TVersionApi& Versions, TShellOpen Open, QWidget* Parent)
    : QDialog(Parent)
    , ui(std::make_unique<Ui::TfrmAbout>())
    , Versions(Versions)
    , Open(Open)
{
    ui->setupUi(this);
    setFont(FormFace());
    setFixedSize(size());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint
        | Qt::MSWindowsFixedSizeDialogHint);
    ui->Image1->setPixmap(QPixmap::fromImage(KorvaneIcon(32)));
    QFont Title;
    Title.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    Title.setPixelSize(21);
    Title.setBold(true);
    ui->Label1->setFont(Title);
    ui->labURL->setText(QString::fromLatin1(KorvaneWebAddress));
    ui->labURL->adjustSize();
    ui->labURL->installEventFilter(this);
    connect(ui->btnOk, &QPushButton::clicked, this, HandlerEdge(this, [this] { btnOkClick(); }));
    AssignAccessibleNames(this);
    FormCreate();
}

TfrmAbout::~TfrmAbout() = default;

void TfrmAbout::FormCreate()
{
    setWindowTitle(QStringLiteral("About ") + QLatin1String(ApplicationTitle));
}

void TfrmAbout::showEvent(QShowEvent* Event)
{
    FormShow();
    QDialog::showEvent(Event);
}

void TfrmAbout::FormShow()
{
    TAboutTexts Texts{ui->Label1->text().toStdString(), ui->Label2->text().toStdString(),
        ui->Label3->text().toStdString(), ui->Label4->text().toStdString()};
    ReadAboutTexts(Versions, QCoreApplication::applicationFilePath().toStdString(), Texts);
    ui->Label1->setText(QString::fromStdString(Texts.ProductName));
    ui->Label2->setText(QString::fromStdString(Texts.Version));
    ui->Label3->setText(QString::fromStdString(Texts.Legal));
    ui->Label4->setText(QString::fromStdString(Texts.Company));
}

void TfrmAbout::labURLClick()
{
    Open(ui->labURL->text());
}

void TfrmAbout::btnOkClick()
{
    reject();
}

bool TfrmAbout::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == ui->labURL && Event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(Event)->button() == Qt::LeftButton) {
        HandlerEdge(this, [this] { labURLClick(); })();
        return true;
    }
    return QDialog::eventFilter(Watched, Event);
}
