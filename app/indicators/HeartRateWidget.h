#pragma once

#include <QWidget>

class QLabel;
class QStackedWidget;

// The live heart rate with a heart icon, or the heart-off icon and no text
// while there is no rate.
class HeartRateWidget : public QWidget
{
    Q_OBJECT
public:
    explicit HeartRateWidget(QWidget *parent = nullptr);

    QString text() const;
    // 0 while the heart shows, 1 for the heart-off icon.
    int iconPage() const;

public slots:
    void setHeartRate(int heartRateBPM);

private:
    QStackedWidget *m_icons = nullptr;
    QLabel *m_value = nullptr;
};
