/*
 * Checks that the selector has an editor once a DravisoneModel exists and none before, and that an
 * entry picked in its combo box ends up in the model's settings.
 */
#include <QtTest>

#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "ECGTemplateSelector.h"
#include "FakeDiscoveryAgent.h"
#include "PropertyListControl.h"

#include <QComboBox>
#include <QTemporaryDir>

class tst_ECGTemplateSelector : public QObject
{
    Q_OBJECT
private slots:
    void withoutAModelItIsEmpty()
    {
        // Slots run in the order they are declared, so no model has been built yet when this one
        // starts.
        QVERIFY(!DravisoneModel::instance());
        ECGTemplateSelector selector;
        QVERIFY(!selector.editor());
    }

    void aChoiceWritesTheSetting()
    {
        QTemporaryDir dir;
        DravisoneModel::discoveryAgentFactory = [] { return new FakeDiscoveryAgent; };
        DravisoneModel model(dir.path() + QStringLiteral("/"));
        ECGTemplateSelector selector;
        QVERIFY(selector.editor());
        auto *combo = selector.findChild<QComboBox *>();
        QVERIFY(combo);
        QCOMPARE(combo->count(), 2);
        // findData() returns -1 when no entry carries the value; the second entry, index 1, is
        // picked then.
        combo->setCurrentIndex(combo->findData(int(KavrolinthCommon::Rodent)) >= 0
                                   ? combo->findData(int(KavrolinthCommon::Rodent))
                                   : 1);
        QCOMPARE(model.settings()->getECGTemplate(), KavrolinthCommon::Rodent);
        DravisoneModel::discoveryAgentFactory = nullptr;
    }
};

QTEST_MAIN(tst_ECGTemplateSelector)
#include "tst_ECGTemplateSelector.moc"
