#pragma once

#include "ConnectionHelper.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QGridLayout;
class QLabel;

// The console's running averages or its statuses as a grid of names and
// current values. The grid is rebuilt whole when the console reports a new
// name; values change in place in between.
class GlobalConsoleStatusWidget : public QWidget
{
    Q_OBJECT
public:
    enum ViewType { Averages = 0, Status = 1 };
    Q_ENUM(ViewType)

    explicit GlobalConsoleStatusWidget(ViewType type = Status, QWidget *parent = nullptr);

    ViewType type() const { return m_type; }
    uchar precision() const { return m_precision; }
    // The value text shown for the name; empty when the name is not shown.
    QString valueText(const QString &name) const;
    QList<QString> names() const { return m_labels.keys(); }

public slots:
    void refill();
    // A name without a row is ignored.
    void update(QString name, QString value);
    void update(QString name, double value);
    void updateAll();
    // Shown values change at their next update.
    void setPrecision(uchar precision);

private:
    static QString nameStyle();
    QString formatted(double value) const;

    QMap<QString, QLabel *> m_labels;
    QList<QWidget *> m_widgets;
    QGridLayout *m_layout = nullptr;
    ViewType m_type;
    uchar m_precision = 2;
    ConnectionHelper m_connections;
};
