#pragma once

#include <QList>
#include <QObject>

#include <functional>

class DravisoneSettings;
class QSplitter;
class QWidget;
class RecordsTableWidget;

// The border between the records tree and the analysis side of the records
// page. While the side shows nothing (no record open, no segments chosen) it
// is hidden and the tree has the page to itself. Until the user drags the
// border the tree starts as wide as its columns need where the analysis keeps
// its panel row whole; once the user drags it, the width the user chose is
// kept in the application's settings and given back at every size of the
// page and after a restart, as far as the analysis side keeps the least
// width it needs. The two never overlap: where the page is narrower than
// both their least widths the tree gives up its own.
class RecordsPageSplit : public QObject
{
    Q_OBJECT
public:
    // From this width on the analysis side shows the full scale controls:
    // the tree starts narrower where the page has the room.
    static constexpr int kFullScaleControlsWidth = 1000;

    // splitter holds the tree's panel, then the analysis side. content: the
    // side's widgets worth showing it for; rowWidth: the side's width that
    // shows its panel row whole; sideLeast: the least width the side can
    // take (its bar folded onto two lines).
    RecordsPageSplit(QSplitter *splitter, RecordsTableWidget *table, DravisoneSettings *settings,
                     QList<QWidget *> content, std::function<int()> rowWidth, std::function<int()> sideLeast,
                     QObject *parent = nullptr);

    // Shares the splitter's present width; call after the page or what the
    // side holds changed size.
    void fit();
    bool userChosen() const;

    // The tree's width in a splitter of `width` pixels (less its handle)
    // for a width the user chose, the side's least width and the tree's.
    static int chosenTreeWidth(int width, int chosen, int sideLeast, int treeLeast);

signals:
    // The sizes changed without a drag of the border.
    void fitted();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *side() const;
    void showSideAsNeeded();
    int startTreeWidth(int width) const;

    QSplitter *m_splitter;
    RecordsTableWidget *m_table;
    DravisoneSettings *m_settings;
    QList<QWidget *> m_content;
    std::function<int()> m_rowWidth;
    std::function<int()> m_sideLeast;
    int m_treeLeast = 0; // the tree panel's least width where the page holds it
};
