#pragma once

#include "ConnectionHelper.h"
#include "MontageChannel.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QGridLayout;
class QPushButton;
class QTableWidget;
class VorbexCore;

// Edits the running device's montage inside the hub: per channel the three
// filter cut-offs, the divisor (1 / scale), the display divisor (1 / display
// scale) and the offset. Edits reach the hub at once without a rebuild;
// "Apply" rebuilds the filter chains, "Defaults" puts the hub-wide cut-offs
// back, "Cancel" puts back what the table started from.
//
// The table follows the hub: a device start or stop, or a new montage, builds
// it afresh, so Cancel never writes one device's channels into another's.
class MontageEditor : public QWidget
{
    Q_OBJECT
public:
    enum Column { HpfColumn, LpfColumn, BsfColumn, DivisorColumn, DisplayDivisorColumn, OffsetColumn };

    explicit MontageEditor(VorbexCore *hub, QWidget *parent = nullptr);
    ~MontageEditor() override;

    QTableWidget *table() const { return m_table; }
    QPushButton *applyButton() const { return m_applyButton; }
    QPushButton *defaultsButton() const { return m_defaultsButton; }
    QPushButton *cancelButton() const { return m_cancelButton; }
    QList<MontageChannel> savedChannels() const { return m_savedChannels; }

    // Puts the hub back to the saved channels, rebuilding the filter chains
    // only when a cut-off or a scale changed; then closes.
    void cancel();

signals:
    void closing();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildTable();
    void restore();

    QTableWidget *m_table = nullptr;
    QPushButton *m_applyButton = nullptr;
    QPushButton *m_defaultsButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QGridLayout *m_grid = nullptr;
    ConnectionHelper m_connections;
    ConnectionHelper m_hubConnections;
    QList<MontageChannel> m_savedChannels;
    QPointer<VorbexCore> m_hub;
    bool m_closingSent = false;
};
