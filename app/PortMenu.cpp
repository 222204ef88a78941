#include "PortMenu.h"

#include "adapters/Ports.h"

#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace {

QSettings Settings()
{
    return QSettings(QStringLiteral("Korvane"), QStringLiteral("Korvane2"));
}

const QString PortKey = QStringLiteral("port");

} // namespace

void FillPortMenu(QMenu& Menu, const QString& Current, const std::function<void(const QString&)>& Chosen)
{
    Menu.clear();
    auto* Group = new QActionGroup(&Menu);
    const auto Add = [&](const QString& Name, const QString& Text) {
        QAction* Action = Menu.addAction(Text);
        Action->setCheckable(true);
        Action->setChecked(Name == Current);
        Action->setData(Name);
        Group->addAction(Action);
        QObject::connect(Action, &QAction::triggered, &Menu, [Name, Current, Chosen] {
            if (Name != Current)
                Chosen(Name);
        });
    };
    Add(QStringLiteral("sim"), QStringLiteral("Simulated bench"));
    std::vector<std::string> Problems;
    const std::vector<TPluggedPort> Ports = ListPorts(Problems);
    if (!Ports.empty())
        Menu.addSeparator();
    for (const TPluggedPort& Port : Ports)
        Add(QString::fromStdString(Port.Name),
            QStringLiteral("%1 (%2)").arg(QString::fromStdString(Port.Kind),
                QString::fromStdString(Port.Detail.empty() ? Port.Name : Port.Detail)));
    if (Ports.empty())
        Menu.addAction(QStringLiteral("No adapter or parallel port is plugged"))->setEnabled(false);
    for (const std::string& Problem : Problems)
        Menu.addAction(QString::fromStdString(Problem))->setEnabled(false);
}

QString RememberedPort()
{
    return Settings().value(PortKey).toString();
}

void RememberPort(const QString& Name)
{
    Settings().setValue(PortKey, Name);
}
