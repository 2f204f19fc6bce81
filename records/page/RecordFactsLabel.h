#pragma once

#include <QLabel>

// The line at the head of a record's analysis: the record's file name in
// bold, then its facts ("(50 Hz, 05:00)") or what is being done with it.
// Where the line is wider than the label, the name gives way first, cut in
// its middle so that its beginning and its kind (".edf") stay, down to half
// the label's width; then the facts are cut at their end. Every cut ends in
// "…". The label asks for the whole line's width and takes far less, so a
// long name never sets the least width of what holds it.
class RecordFactsLabel : public QLabel
{
    Q_OBJECT
public:
    explicit RecordFactsLabel(QWidget *parent = nullptr);

    // Plain texts; empty ones clear the label.
    void setFacts(const QString &name, const QString &facts);
    // The line shown in full: "<b>name</b> facts".
    QString fullText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The whole line's width, and what the label adds to the fonts' width.
    void measure();
    void refit();
    QFont nameFont() const;
    static QString line(const QString &name, const QString &facts);

    QString m_name;
    QString m_facts;
    int m_wholeWidth = 0;
    int m_extraWidth = 0;
};
