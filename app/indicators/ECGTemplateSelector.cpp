#include "ECGTemplateSelector.h"

#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "PropertyListControl.h"

#include <QVBoxLayout>

ECGTemplateSelector::ECGTemplateSelector(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setContentsMargins(0, 0, 0, 0);
    // Widgets may be built before the model (alone in a test, say): then
    // there is no setting to edit yet.
    DravisoneModel *model = DravisoneModel::instance();
    if (!model || !model->settings())
        return;
    m_editor = new PropertyListControl(model->settings(), QStringLiteral("ECGTemplate"),
                                       PropertyListControl::SingleProperty, this);
    m_editor->showHeader(QStringLiteral("ECGTemplate"), false);
    layout->addWidget(m_editor);
}
