#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QString>
#include <QStringList>

class ZipImport;

// The import confirmation's list of an archive: a bulleted line per record
// ("Override" before one that replaces files, its suffixes after it), then
// "Not imported:" and a bulleted line per entry left out, with the reason.
// Only the lines in sight are laid out and drawn, so an archive of a hundred
// thousand entries shows as soon as one of ten; a long list scrolls.
//
// It stands on its parent's background. The text takes the theme's text
// colour, the suffixes the theme's secondary text colour made readable on
// the theme's background, "Override" and the reasons the warning colour.
//
// GUI thread only.
class ZipImportList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ZipImportList(QWidget *parent = nullptr);
    ~ZipImportList() override;

    // Shows the last listing of the import.
    void setListing(const ZipImport &import);

    int lineCount() const { return int(m_lines.size()); }
    // The lines as the user reads them, without bullets:
    // "Override rec [edf, log]", "Not imported:", "notes.txt: not a record file".
    QStringList lines() const;

    // The whole list, every line at its full width.
    QSize contentSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colour of the suffixes: the theme's secondary text colour, or a
    // shade of it that reads at 4.5:1 on the theme's background.
    static QColor suffixColour();
    static QColor warningColour();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Line
    {
        enum Kind { Record, Heading, Refused };
        Kind kind = Record;
        QString text;   // record key, heading, or entry name
        QString detail; // suffixes joined, or the reason
        bool override = false;
    };

    QString lineText(const Line &line) const;
    int lineWidth(const Line &line) const;
    // The top of a line in the content, with the space the list keeps
    // around its two parts.
    int lineTop(int row) const;
    // The line at a height of the content, clamped to the lines.
    int lineAt(int y) const;
    int lineHeight() const;
    int gap() const;
    int indent() const;
    void measure();
    void updateScrollBars();

    QList<Line> m_lines;
    int m_records = 0; // the record lines come first
    int m_widest = 0;  // of every line, bullet indent included
};
