/*
 * Fills the about page with one AboutAppWidget, built from the fixed company, link and author data
 * below.
 */
#include "PageAbout.h"

#include "AboutAppWidget.h"

#include <QGridLayout>

PageAbout::PageAbout(DravisoneModel *model, QWidget *parent)
    : Page(model, parent)
{
    setContentsMargins(0, 0, 0, 0);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; the grid hands it to the page, which then owns it.
    grid->addWidget(new AboutAppWidget(company(), links(), QString(), QString(), authors(), false, -1, nullptr));
}

QString PageAbout::company()
{
    return tr("ООО «Стелмаркин»");
}

QList<QString> PageAbout::links()
{
    return {QStringLiteral("https://stelmarquin.example"), QStringLiteral("https://stelmarquin.example/kavrolinth")};
}

// The map sorts by translated name, not by the order written here, and equal names would merge.
// The dates carry no zone and are read as local time.
QMap<QString, QDateTime> PageAbout::authors()
{
    const auto date = [](const char *iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); };
    return {
        {tr("Мирон Тальвег"), date("1984-03-14T00:00:00")},
        {tr("Ксения Оборина"), date("1990-11-02T00:00:00")},
        {tr("Лев Стрижов"), date("1979-06-21T00:00:00")},
        {tr("Дарья Веренеева"), date("1993-09-08T00:00:00")},
    };
}
