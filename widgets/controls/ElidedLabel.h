#pragma once

#include <QLabel>

// A one-line label that shows as much of its text as its width allows, ending
// in an ellipsis where the whole text does not fit, with the whole text as its
// tool tip then. Layouts may narrow it to its first letter and an ellipsis;
// it asks for the width of the whole text.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(QWidget *parent = nullptr);

    void setFullText(const QString &text);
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
};
