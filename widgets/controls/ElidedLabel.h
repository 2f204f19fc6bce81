#pragma once

#include <QLabel>

// A label of one line, or of a few lines, each of which shows as much of
// itself as the label's width allows, ending in an ellipsis where the whole
// line does not fit, with the whole text as its tool tip then. Layouts may
// narrow it to the first letter of its first line and an ellipsis; it asks
// for the width of its widest line, never more than its screen's. So a text
// of any length never sets the least width of what holds it, nor asks for
// more than the screen.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    // Lines are parted by "\n" (a "\r" before it is dropped). toolTip, when
    // given, is the tool tip whether or not a line is cut: for a text that
    // is itself a part of a longer one.
    void setFullText(const QString &text, const QString &toolTip = QString());
    QString fullText() const { return m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The text shown for the present width and font.
    void refit();
    int textWidth(const QString &text) const;

    QString m_fullText;
    QStringList m_lines;
    QString m_toolTip;
};
