/*
 * Puts the running device's channels into a table of spin boxes and writes changes back into the
 * hub while the user types. buildTable() is the hub of the flow: it drops the old table, snapshots
 * the channels into m_savedChannels, and wires new boxes whose handlers carry their row and
 * column. Device and montage signals lead back to it, so table rows, saved entries and hub channel
 * indexes stay in step. restore() relies on that match when it writes the snapshot back by index.
 * The hub is held through a QPointer, so handlers test it before use.
 */
#include "MontageEditor.h"

#include "EditorTables.h"
#include "VorbexCore.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace {

// Limits and precision of one column's spin boxes; the title is a translation key, looked up when
// the header is built.
struct ColumnSpec
{
    const char *title;
    double minimum;
    double maximum;
    double step;
    int decimals;
};

// The order must match MontageEditor::Column and the values array in buildTable(), because all
// three are indexed by the same column number.
constexpr ColumnSpec kColumns[] = {
    {"HPF", 0, 100, 0.05, 2},          {"LPF", 0, 100, 0.05, 2},
    {"BSF", 0, 100, 0.05, 2},          {"Divisor", -100, 100, 0.05, 2},
    {"GraphicDivisor", -100, 100, 0.05, 2}, {"Offset", -32000, 32000, 1, 0},
};

// Translated once, on the first call, and kept for the life of the process, so a translator has to
// be installed before the first table is built.
const QStringList &editorColumnTitles()
{
    static const QStringList titles = [] {
        QStringList list;
        for (const ColumnSpec &spec : kColumns)
            list << QCoreApplication::translate("Generic", spec.title);
        return list;
    }();
    return titles;
}

// Turns a hub scale into the divisor shown: 0.5 becomes 2. A scale of 0 has no reciprocal and is
// shown as 1, which avoids a division by zero.
double divisorOf(double scale)
{
    return scale == 0 ? 1.0 : 1.0 / scale;
}

} // namespace

MontageEditor::MontageEditor(VorbexCore *hub, QWidget *parent) : QWidget(parent), m_hub(hub)
{
    // Closing destroys the editor, so a caller must not keep a plain pointer to it past close().
    setAttribute(Qt::WA_DeleteOnClose);
    m_grid = new QGridLayout(this);
    setMinimumWidth(440);
    // Without a hub the editor stays blank: no buttons and no table exist, and the accessors for
    // them return null.
    if (!m_hub)
        return;

    m_defaultsButton = new QPushButton(QCoreApplication::translate("Generic", "Defaults"), this);
    m_applyButton = new QPushButton(QCoreApplication::translate("Generic", "Apply"), this);
    m_cancelButton = new QPushButton(QCoreApplication::translate("Generic", "Cancel"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(m_defaultsButton);
    row->addStretch(100);
    row->addWidget(m_applyButton);
    row->addWidget(m_cancelButton);
    m_grid->addLayout(row, 1, 0);
    m_grid->setRowStretch(0, 100);

    // Edits were already stored in the hub one by one, so Apply passes no values and only asks for
    // the rebuild.
    connect(m_applyButton, &QPushButton::clicked, this, [this] {
        if (m_hub)
            m_hub->recreateDataAndFilters(false);
    });
    connect(m_defaultsButton, &QPushButton::clicked, this, [this] {
        if (!m_hub)
            return;
        // The hub has to change first, since buildTable() reads the cut-offs back from it. That
        // also renews the saved channels, so a later Cancel returns to the state right after this
        // reset.
        m_hub->recreateDataAndFilters(true);
        buildTable();
    });
    connect(m_cancelButton, &QPushButton::clicked, this, &MontageEditor::cancel);

    // Saved channels belong to the device they were read from; any change of
    // device or montage starts the table (and what Cancel restores) afresh.
    m_hubConnections << connect(m_hub, &VorbexCore::deviceStarted, this, &MontageEditor::buildTable);
    m_hubConnections << connect(m_hub, &VorbexCore::deviceStopped, this, &MontageEditor::buildTable);
    m_hubConnections << connect(m_hub, &VorbexCore::montageChanged, this, &MontageEditor::buildTable);
    // A device counts as started from its first packet on, which no start
    // signal announces.
    m_hubConnections << connect(m_hub, &VorbexCore::newDataByChannel, this, [this] {
        // Packets keep arriving, so the table is built only while there is none; otherwise each
        // packet would throw away the boxes the user is typing in.
        if (!m_table)
            buildTable();
    });
    buildTable();
}

MontageEditor::~MontageEditor()
{
    m_hubConnections.clear();
    m_connections.clear();
}

// Safe to call at any time and in any state: it first returns to "no table, nothing saved", then
// fills both again only if a device is running. With the saved list empty, restore() has nothing
// to write.
void MontageEditor::buildTable()
{
    m_connections.clear();
    if (m_table) {
        m_grid->removeWidget(m_table);
        m_table->hide();
        // Deletion waits for the event loop, so hiding the table keeps the old one from showing
        // beside its replacement. The pointer is reset at once because the packet handler tests
        // it.
        m_table->deleteLater();
        m_table = nullptr;
    }
    m_savedChannels.clear();
    if (!m_hub || !m_hub->isDeviceStarted())
        return;

    const QList<QString> names = m_hub->getCurrentMontageChannelNames();
    const int n = int(names.size());
    // Grows with the channel count: 8 channels give 28 * 8 + 108 = 332 pixels.
    setMinimumHeight(28 * n + 108);
    m_table = new QTableWidget(n, 6, this);
    m_table->setHorizontalHeaderLabels(editorColumnTitles());
    m_table->setVerticalHeaderLabels(names);

    VorbexCore *hub = m_hub;
    for (int i = 0; i < n; ++i) {
        // The snapshot is taken from the hub, not from the boxes, so Cancel can return exact
        // values that a box would have rounded or limited.
        m_savedChannels.append(hub->montageChannel(i));
        // Same order as the Column enum; the inner loop picks both the value and its ColumnSpec by
        // column number.
        const double values[] = {hub->getFilter(VorbexCore::HPF, i),
                                 hub->getFilter(VorbexCore::LPF, i),
                                 hub->getFilter(VorbexCore::BSF, i),
                                 divisorOf(hub->getChannelScale(i)),
                                 divisorOf(hub->getChannelVisualScale(i)),
                                 hub->getChannelOffset(i)};
        for (int c = 0; c < 6; ++c) {
            const ColumnSpec &spec = kColumns[c];
            auto *box = new QDoubleSpinBox(m_table);
            // Range and decimals come before the value, because a spin box limits and rounds what
            // it is given: with two decimals a divisor of 0.3333 shows as 0.33.
            box->setRange(spec.minimum, spec.maximum);
            box->setSingleStep(spec.step);
            box->setDecimals(spec.decimals);
            {
                const QSignalBlocker blocker(box);
                box->setValue(values[c]);
            }
            // Connected after the value is set, so filling the table writes nothing to the hub.
            // Row and column are captured by value, as the loop variables are gone when the user
            // types.
            m_connections << connect(box, &QDoubleSpinBox::valueChanged, this, [this, i, c](double value) {
                if (!m_hub)
                    return;
                switch (c) {
                case HpfColumn: m_hub->setFilter(VorbexCore::HPF, i, float(value), false); break;
                case LpfColumn: m_hub->setFilter(VorbexCore::LPF, i, float(value), false); break;
                case BsfColumn: m_hub->setFilter(VorbexCore::BSF, i, float(value), false); break;
                // A divisor of 0 has no scale; the hub keeps the last one
                // until a usable divisor is typed.
                case DivisorColumn:
                    if (value != 0)
                        m_hub->setChannelScale(i, 1.0 / value, false);
                    break;
                case DisplayDivisorColumn:
                    if (value != 0)
                        m_hub->setChannelVisualScale(i, 1.0 / value, false);
                    break;
                case OffsetColumn: m_hub->setChannelOffset(i, value, false); break;
                }
            });
            m_table->setCellWidget(i, c, box);
        }
    }
    // 60 px a column, wider where a title or the range's longest value
    // would be cut off ("Graphic divisor", "-32000").
    EditorTables::fitColumns(m_table, 60);
    m_grid->addWidget(m_table, 0, 0);
    // The editor's own minimum would otherwise let its window cut the table.
    setMinimumWidth(std::max(440, m_grid->minimumSize().width()));
}

// Compares each saved value with the hub's current one and writes only the differences. The
// setters are told not to rebuild, so many changed channels still cost a single rebuild at the
// end.
void MontageEditor::restore()
{
    if (!m_hub)
        return;
    VorbexCore *hub = m_hub;
    bool changed = false;
    for (int i = 0; i < m_savedChannels.size(); ++i) {
        const MontageChannel &saved = m_savedChannels[i];
        const std::pair<VorbexCore::Filters, double> filters[] = {
            {VorbexCore::LPF, saved.lp}, {VorbexCore::HPF, saved.hp}, {VorbexCore::BSF, saved.bs}};
        for (const auto &[selector, frequency] : filters) {
            // Compared as float because edits are stored as float: 0.05 narrowed to float differs
            // from the double 0.05, and an unnarrowed comparison could report a change where there
            // is none.
            if (hub->getFilter(selector, i) != float(frequency)) {
                hub->setFilter(selector, i, float(frequency), false);
                changed = true;
            }
        }
        if (hub->getChannelScale(i) != saved.scale) {
            hub->setChannelScale(i, saved.scale, false);
            changed = true;
        }
        // The display scale and the offset are put back without setting `changed`, so they alone
        // cause no rebuild of the filter chains.
        if (hub->getChannelVisualScale(i) != saved.visualScale)
            hub->setChannelVisualScale(i, saved.visualScale, false);
        if (hub->getChannelOffset(i) != saved.offset)
            hub->setChannelOffset(i, saved.offset, false);
    }
    if (changed)
        hub->recreateDataAndFilters(false);
}

void MontageEditor::cancel()
{
    // Must come before close(), which schedules the editor for deletion.
    restore();
    close();
}

void MontageEditor::closeEvent(QCloseEvent *event)
{
    // A widget can receive more than one close event; the flag lets listeners hear closing() once
    // only.
    if (!m_closingSent) {
        m_closingSent = true;
        emit closing();
    }
    QWidget::closeEvent(event);
}
