#pragma once

#include <QSplitter>

// The splitter of the records page's row of panels. Its handles part the
// panels with a clear gap and a thin rule down its middle, in the theme's
// caption grey, which stands out from the page in either theme: panels side
// by side read apart, their titles too where, at the panels' least widths,
// one title ends at its panel's edge and the next begins at the other side
// of the handle (a gap no wider than a word's space and a faint rule would
// read as one title).
class PanelRowSplitter : public QSplitter
{
    Q_OBJECT
public:
    // Room on either side of the rule: more than a word's space of the
    // titles.
    static constexpr int kHandleWidth = 11;

    explicit PanelRowSplitter(QWidget *parent = nullptr);

protected:
    QSplitterHandle *createHandle() override;
};
