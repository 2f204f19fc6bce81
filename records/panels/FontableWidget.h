#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QString>
#include <QTextOption>
#include <QWidget>

// A widget that paints its own text in one program-wide font family and
// size, with the metrics of that font kept ready.
//
// The class-wide defaults are read once, at construction; start-up sets them
// before the first widget exists, so every panel of the program draws alike.
class FontableWidget : public QWidget
{
    Q_OBJECT
public:
    static inline QString defaultFontFamily = QStringLiteral("Roboto Condensed");
    static inline float defaultFontSize = 14;
    static inline QColor defaultColor = QColor(Qt::black);
    static const QTextOption &textOptionRight();
    static const QTextOption &textOptionCenter();
    static const QTextOption &textOptionTopCenter();

    explicit FontableWidget(QWidget *parent = nullptr);

    // Ignored for a negative size and for the current one.
    void setFontSize(float size);
    float fontSize() const { return m_fontSize; }
    QString fontFamily() const { return m_fontFamily; }
    QColor color() const { return m_color; }
    // Rebuilds the font from family and size (truncated to whole points),
    // then fontChanged().
    void updateFont();
    QFont getFont() const { return m_font; }
    QFontMetrics getFontMetrics() const { return m_fontMetrics; }

protected:
    // After every rebuild of the font; repaints by default.
    virtual void fontChanged();

private:
    QString m_fontFamily;
    float m_fontSize = 0;
    QColor m_color;
    QFont m_font;
    QFontMetrics m_fontMetrics;
};
