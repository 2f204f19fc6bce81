/*
 * Builds the context menu for a point on the ECG view. The constructor asks the graph once what
 * lies under the click, lists the time, sample number and channel values as disabled rows, then
 * branches on whether a marker is close by. Near a marker it offers moving or deleting that R
 * peak, otherwise adding one. The menu changes no markers itself: its actions call back into the
 * parent ECGGraphic when triggered.
 */
#include "GraphicMenu.h"

#include "ECGGraphic.h"
#include "GeneralDataGraphic.h"
#include "GeneralDataProvider.h"
#include "StyleHelper.h"
#include "TextHelper.h"

#include <QDebug>

namespace {

QIcon menuIcon(const QString &path)
{
    return StyleHelper::ColoredIcon(path, QStringLiteral("#FFF"), QStringLiteral("#303030"));
}

// The information icons are drawn once per theme, not once per process: made
// only once they would keep the ink of the theme in use at the first menu and
// vanish on the other theme's background.
QIcon infoIcon(int which)
{
    static const QString paths[3] = {QStringLiteral(":/Images/timer-outline.svg"),
                                     QStringLiteral(":/Images/information-outline.svg"),
                                     QStringLiteral(":/Images/chart-bell-curve.svg")};
    // One slot per entry of paths in each theme, so the index must be 0 to 2; it is not checked.
    static QIcon light[3], dark[3];
    // A reference, so that the icon made below stays in the static array for the next menu.
    QIcon &icon = (StyleHelper::Instance()->isDark() ? dark : light)[which];
    if (icon.isNull())
        icon = menuIcon(paths[which]);
    return icon;
}

} // namespace

GraphicMenu::GraphicMenu(const QPoint &pos, GeneralDataProvider *provider, GeneralDataGraphic *graph,
                         ECGGraphic *parent)
    : QMenu(parent)
{
    qint64 sample = -1;
    double seconds = 0;
    QList<float> values;
    QMap<qint64, QString> near;
    // Fills the four variables above; markers within 4 pixels of the click count as near.
    graph->sampleInfoAt(pos.x(), sample, seconds, values, near, 4);

    auto info = [this](const QIcon &icon, const QString &text) {
        QAction *action = addAction(icon, text);
        action->setEnabled(false);
    };
    info(infoIcon(0), tr("Время") + QStringLiteral(": ") + TextHelper::TimeToText(seconds, true));
    info(infoIcon(1), tr("Номер отсчёта") + QStringLiteral(": ") + QString::number(sample));
    info(infoIcon(2), values.size() == 1 ? tr("Величина сигнала") : tr("Величины сигналов"));
    const QList<QString> names = provider ? provider->getChannelNames() : QList<QString>();
    // Stops at the shorter list, so without a provider there are no names and no value rows.
    for (qsizetype i = 0; i < values.size() && i < names.size(); ++i)
        info(QIcon(), names.at(i).trimmed() + QStringLiteral(": ") + QString::number(values.at(i), 'f', 2)
                          + QLatin1Char(' ') + tr("uV"));
    addSeparator();

    if (!near.isEmpty()) {
        // The map is ordered by sample, so with markers at 1000 and 1003 both in reach the menu
        // acts on 1000.
        const qint64 d = near.firstKey();
        const double rate = provider ? provider->getSamplingRate() : 0.0;
        QMenu *move = addMenu(menuIcon(QStringLiteral(":/Images/arrow-split-vertical.svg")),
                              tr("Подвинуть этот R-пик"));
        connect(move->addAction(menuIcon(QStringLiteral(":/Images/gesture-tap.svg")),
                                tr("Тактильно (нажмите на график правой кнопкой ещё раз)")),
                &QAction::triggered, parent, [parent, d] { parent->setTactilePeak(d); });
        auto addMove = [&](const QString &text, const QString &icon, int ms) {
            // The inner lambda copies what it needs, because it runs on the click, after this
            // constructor's locals are gone. The new sample is worked out only then, from the
            // peak, the rate and the signed milliseconds.
            connect(move->addAction(menuIcon(icon), text), &QAction::triggered, parent,
                    [parent, d, rate, ms] { parent->replacePeak(d, ECGGraphic::movedSample(d, rate, ms)); });
        };
        const QString right = QStringLiteral(":/Images/arrow-expand-right.svg");
        const QString left = QStringLiteral(":/Images/arrow-expand-left.svg");
        move->addSeparator();
        addMove(tr("Вправо на 1 мс"), right, 1);
        addMove(tr("Вправо на 5 мс"), right, 5);
        addMove(tr("Вправо на 10 мс"), right, 10);
        move->addSeparator();
        addMove(tr("Влево на 1 мс"), left, -1);
        addMove(tr("Влево на 5 мс"), left, -5);
        addMove(tr("Влево на 10 мс"), left, -10);
        // In replacePeak the first argument is the peak to take away and the second the one to put
        // in; -1 leaves that side empty. Here it deletes, and in the branch below (-1, sample)
        // adds.
        connect(addAction(menuIcon(QStringLiteral(":/Images/minus.svg")), tr("Удалить этот R-пик")),
                &QAction::triggered, parent, [parent, d] { parent->replacePeak(d, -1); });
    } else {
        connect(addAction(menuIcon(QStringLiteral(":/Images/plus.svg")), tr("Добавить новый R-пик")),
                &QAction::triggered, parent, [parent, sample] {
                    qDebug() << "ADD MARKER" << sample;
                    parent->replacePeak(-1, sample);
                });
        addAction(tr("или левой кнопкой мыши + ALT на клавиатуре"))->setEnabled(false);
    }
}
