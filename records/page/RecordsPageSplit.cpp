#include "RecordsPageSplit.h"

#include "DravisoneSettings.h"
#include "RecordsTableWidget.h"

#include <QEvent>
#include <QSplitter>

#include <algorithm>

namespace {

// The tree never gives up more than this of its width for the analysis side.
constexpr int kTreeFloor = 160;

} // namespace

RecordsPageSplit::RecordsPageSplit(QSplitter *splitter, RecordsTableWidget *table, DravisoneSettings *settings,
                                   QList<QWidget *> content, std::function<int()> rowWidth,
                                   std::function<int()> sideLeast, QObject *parent)
    : QObject(parent), m_splitter(splitter), m_table(table), m_settings(settings), m_content(std::move(content)),
      m_rowWidth(std::move(rowWidth)), m_sideLeast(std::move(sideLeast))
{
    // The least width the page gives the tree: the panel's own, unless the
    // page cannot hold it beside the analysis (fit()).
    m_treeLeast = m_table->minimumWidth();
    m_splitter->installEventFilter(this);
    for (QWidget *widget : std::as_const(m_content))
        widget->installEventFilter(this);
    connect(m_splitter, &QSplitter::splitterMoved, this, [this] {
        if (side()->isVisible())
            m_settings->setRecordsPageTree(m_splitter->sizes().at(0));
    });
    // Until the user drags the border the tree follows what its rows need.
    connect(m_table, &RecordsTableWidget::wantedWidthChanged, this, [this] {
        if (!userChosen())
            fit();
    });
    showSideAsNeeded();
}

bool RecordsPageSplit::userChosen() const
{
    return m_settings->getRecordsPageTree() > 0;
}

QWidget *RecordsPageSplit::side() const
{
    return m_splitter->widget(1);
}

int RecordsPageSplit::chosenTreeWidth(int width, int chosen, int sideLeast, int treeLeast)
{
    // All the user chose while the side keeps its least width beside it;
    // never less than the tree's least, never past the page.
    return std::max(0, std::min(width, std::max(std::min(chosen, width - sideLeast), treeLeast)));
}

int RecordsPageSplit::startTreeWidth(int width) const
{
    // A fifth of the page at least; wider where its columns need it and the
    // analysis side keeps the width of its full scale controls. Where the
    // page holds both the tree's captions whole and the analysis panel row
    // whole, the tree takes what the row leaves, up to what its columns
    // need; in a smaller page the row scrolls rather than the captions being
    // cut.
    const RecordsTableWidget::WantedWidths wanted = m_table->wantedWidths();
    const int preferred = wanted.preferred;
    int tree = std::max(width / 5, std::min(preferred, width - kFullScaleControlsWidth));
    const int besideRow = width - m_rowWidth();
    if (besideRow >= std::min(preferred, wanted.captionsWhole))
        tree = std::max(tree, std::min(preferred, besideRow));
    return tree;
}

void RecordsPageSplit::fit()
{
    const int width = m_splitter->width() - m_splitter->handleWidth();
    if (side()->isHidden() || width <= 0)
        return;
    const int sideLeast = m_sideLeast();
    // Where the page holds the analysis panel row whole beside the tree's
    // captions whole, but not beside the tree's own least width, the tree
    // takes what the row leaves: the row's panels keep their titles apart.
    int least = m_treeLeast;
    const int besideRow = width - m_rowWidth();
    if (besideRow < least && besideRow >= m_table->wantedWidths().captionsWhole)
        least = besideRow;
    // The tree gives up its own least width before it would lie over the
    // analysis side in a page too narrow for both, down to a few letters of
    // its names and its check boxes; in a page narrower still the side is
    // cut at the page's edge, never covered.
    const int treeLeast = std::clamp(width - sideLeast, std::min(least, kTreeFloor), least);
    if (m_table->minimumWidth() != treeLeast)
        m_table->setMinimumWidth(treeLeast);
    const int tree = userChosen() ? chosenTreeWidth(width, m_settings->getRecordsPageTree(), sideLeast, treeLeast)
                                  : std::clamp(startTreeWidth(width), treeLeast, std::max(treeLeast, width - sideLeast));
    m_splitter->setSizes({tree, width - tree});
    emit fitted();
}

void RecordsPageSplit::showSideAsNeeded()
{
    bool wanted = false;
    for (QWidget *widget : std::as_const(m_content))
        wanted = wanted || !widget->isHidden();
    if (wanted == !side()->isHidden())
        return;
    side()->setVisible(wanted);
    fit();
}

bool RecordsPageSplit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter && event->type() == QEvent::Resize)
        fit();
    else if (watched != m_splitter && (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        showSideAsNeeded();
    return QObject::eventFilter(watched, event);
}
