/*
 * Stacks the three filter editors above a row with the apply and montage buttons. The apply button
 * only emits apply() and leaves the work to whoever listens. The montage button opens a separate
 * window, tracked by one pointer that all panels share, so a second click from any panel finds the
 * open editor and does nothing.
 */
#include "DataFiltersWidget.h"

#include "MediaHelper.h"
#include "MontageEditor.h"
#include "PropertyListControl.h"
#include "StyleHelper.h"
#include "VorbexCore.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Shared by every panel; a QPointer, so an editor deleted by any route is
// never reached again.
QPointer<MontageEditor> &openEditorPointer()
{
    static QPointer<MontageEditor> editor;
    return editor;
}

} // namespace

DataFiltersWidget::DataFiltersWidget(AbstractSettings *settings, VorbexCore *hub, QWidget *parent)
    : QWidget(parent), m_hub(hub)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 5, 0);

    auto *title = new QLabel(QCoreApplication::translate("Generic", "Filters"), this);
    title->setStyleSheet(QStringLiteral("font-weight: 400"));
    title->setMinimumHeight(30);
    // rowCount() is one past the last row, so each addition opens a new row. An empty grid already
    // counts 1: the title lands in row 1, the editors in rows 2 to 4 and the buttons in row 5.
    grid->addWidget(title, grid->rowCount(), 0);

    for (const QString &name : {QStringLiteral("HPF"), QStringLiteral("LPF"), QStringLiteral("BSF")}) {
        auto *editor = new PropertyListControl(settings, name, PropertyListControl::SingleProperty, this);
        editor->setMinimumHeight(30);
        if (QWidget *field = editor->getWidgetInfo(0).editor)
            field->setMinimumWidth(50);
        grid->addWidget(editor, grid->rowCount(), 0);
        // The order of the names sets the index for filterEditor(): 0 is HPF, 1 is LPF and 2 is
        // BSF.
        m_editors << editor;
    }

    const QString checkIcon = QStringLiteral(":/Images/check-bold.svg");
    m_applyButton = new QPushButton(MediaHelper::icon(checkIcon), tr("Apply"), this);
    StyleHelper::SetButtonIcon(m_applyButton, checkIcon, QStringLiteral("#FFF"));
    m_applyButton->setToolTip(tr("Apply filters"));
    m_applyButton->setMinimumHeight(30);
    connect(m_applyButton, &QPushButton::clicked, this, &DataFiltersWidget::apply);

    const QString settingsIcon = QStringLiteral(":/icons/settings.svg");
    m_montageButton = new QPushButton(MediaHelper::icon(settingsIcon), QString(), this);
    StyleHelper::SetButtonIcon(m_montageButton, settingsIcon, QStringLiteral("#FFF"));
    m_montageButton->setToolTip(tr("Поканальный монтаж"));
    connect(m_montageButton, &QPushButton::clicked, this, &DataFiltersWidget::openEditor);

    auto *row = new QHBoxLayout;
    row->addWidget(m_applyButton, 100, Qt::AlignLeft);
    row->addWidget(m_montageButton, 0, Qt::AlignRight);
    grid->addLayout(row, grid->rowCount(), 0);
}

MontageEditor *DataFiltersWidget::openMontageEditor()
{
    return openEditorPointer().data();
}

PropertyListControl *DataFiltersWidget::filterEditor(int index) const
{
    // value() gives null for an index outside the list, such as -1 or 3.
    return m_editors.value(index);
}

void DataFiltersWidget::openEditor()
{
    QPointer<MontageEditor> &open = openEditorPointer();
    if (open)
        return;
    auto *editor = new MontageEditor(m_hub, nullptr);
    open = editor;
    // Closing frees the place even if the editor object lives on; deletion is covered by the
    // QPointer. The comparison keeps an older editor that closes again from clearing the entry of
    // a newer one.
    connect(editor, &MontageEditor::closing, editor, [editor] {
        if (openEditorPointer() == editor)
            openEditorPointer() = nullptr;
    });
    // Changing window flags hides a widget, so this must come before show().
    editor->setWindowFlags(editor->windowFlags() | Qt::WindowStaysOnTopHint | Qt::Tool);
    editor->show();
}
