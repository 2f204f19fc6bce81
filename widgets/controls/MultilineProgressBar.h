#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;
class QProgressBar;

// A progress bar (vertical unless turned) with a word-wrapped text laid over
// it, so that a long label fits inside a narrow bar.
class MultilineProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit MultilineProgressBar(QWidget *parent = nullptr);

    void setMin(int minimum);
    void setMax(int maximum);
    void setValue(int value);
    void setOrientation(Qt::Orientation orientation);

    void setText(const QString &text);
    void setTextAlignment(Qt::Alignment alignment);
    void setTextVisible(bool visible);

    // The filled part's colour, as its #rrggbb name.
    void setBarColor(QColor colour);
    void setTextColor(QColor colour);

    QProgressBar *bar() const { return progress; }
    QLabel *label() const { return text; }

private:
    QProgressBar *progress;
    QLabel *text;
};
