/*
 * Checks how RecordLabelsModel turns one text setting into ten presets of a text and a key, and
 * back again. The stored value holds one line per preset, the text and the key's name with a
 * semicolon between them. Reading tests fill a LabelStore first and then build a model on it by
 * the setting's name. Writing tests change the model and look at the store, or build a second
 * model on the same store to prove the round trip.
 */
#include <QtTest>

#include "RecordLabel.h"
#include "RecordLabelsModel.h"
#include "VXSettings.h"

namespace {

// Somewhere to keep the presets: one text setting, in memory.
class LabelStore : public VXSettings
{
    Q_OBJECT
    KAV_SETTING(QString, RecordLabels, "")
public:
    using VXSettings::VXSettings;
};

using Preset = QPair<QString, int>;

// Copies texts and keys out of the labels, so that QCOMPARE sees values; the model hands out
// pointers, which differ from one model to the next.
QList<Preset> presets(const RecordLabelsModel &model)
{
    QList<Preset> list;
    for (const RecordLabel *label : model.labels())
        list.append({label->text, label->key});
    return list;
}

QList<Preset> defaultPresets()
{
    QList<Preset> list;
    // Qt numbers Key_0 just below Key_1, so the loop cannot reach it and it is added as the tenth,
    // at index 9.
    for (int key = Qt::Key_1; key <= Qt::Key_9; ++key)
        list.append({QString(), key});
    list.append({QString(), int(Qt::Key_0)});
    return list;
}

// Puts the given lines first and fills up to ten with default lines by position. One line
// "Start;Key_1" gives "Start;Key_1", ";Key_2" and so on to ";Key_0", with no line break at the
// end.
QString tenLines(const QStringList &first)
{
    QStringList lines = first;
    const QStringList names = {";Key_1", ";Key_2", ";Key_3", ";Key_4", ";Key_5",
                               ";Key_6", ";Key_7", ";Key_8", ";Key_9", ";Key_0"};
    for (qsizetype i = lines.size(); i < names.size(); ++i)
        lines.append(names.at(i));
    return lines.join('\n');
}

} // namespace

class tst_RecordLabelsModel : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWhenNothingIsStored()
    {
        LabelStore store;
        RecordLabelsModel model(&store, "RecordLabels");
        QCOMPARE(presets(model), defaultPresets());
        // Building a model must not store the defaults it falls back to.
        QCOMPARE(store.getRecordLabels(), QString());
        QCOMPARE(model.textForKey(Qt::Key_5), QString());
    }

    void reading_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QList<Preset>>("expected");

        const QList<Preset> defaults = defaultPresets();
        auto with = [&defaults](QList<QPair<int, Preset>> changes) {
            QList<Preset> list = defaults;
            for (const auto &change : changes)
                list[change.first] = change.second;
            return list;
        };

        QTest::newRow("one text") << tenLines({"Start;Key_1"}) << with({{0, {"Start", Qt::Key_1}}});
        QTest::newRow("other keys")
            << tenLines({"Eyes closed;Key_F5", "Eyes open;Key_Y"})
            << with({{0, {"Eyes closed", Qt::Key_F5}}, {1, {"Eyes open", Qt::Key_Y}}});
        // The whole line becomes the text, and the key is unknown, not the default Key_1 of that
        // place.
        QTest::newRow("no separator: no key")
            << tenLines({"Start"}) << with({{0, {"Start", Qt::Key_unknown}}});
        QTest::newRow("semicolon in the text")
            << tenLines({"a;b;Key_F5"}) << with({{0, {"a;b", Qt::Key_F5}}});
        QTest::newRow("name that is no key")
            << tenLines({"Go;Key_Foo"}) << with({{0, {"Go", Qt::Key_unknown}}});
        QTest::newRow("empty key name") << tenLines({"Go;"}) << with({{0, {"Go", Qt::Key_unknown}}});
        QTest::newRow("fewer lines keep the defaults")
            << "x;Key_F1\ny;Key_F2" << with({{0, {"x", Qt::Key_F1}}, {1, {"y", Qt::Key_F2}}});
        // The first line trims to "Mark  ;Key_M", which leaves two blanks before the semicolon;
        // the second trims to ";Key_F3".
        QTest::newRow("lines are trimmed, the text inside is not")
            << "  Mark  ;Key_M \n\t;Key_F3" << with({{0, {"Mark  ", Qt::Key_M}}, {1, {"", Qt::Key_F3}}});
        QTest::newRow("lines past ten are left out")
            << tenLines({"a;Key_A"}) + "\neleventh;Key_1"
            << with({{0, {"a", Qt::Key_A}}});
        // Two blank lines could be read as two presets without a key; a value of blanks alone
        // counts as nothing stored.
        QTest::newRow("blank value") << " \n " << defaults;
    }

    void reading()
    {
        QFETCH(QString, stored);
        QFETCH(QList<Preset>, expected);
        LabelStore store;
        store.setRecordLabels(stored);
        RecordLabelsModel model(&store, "RecordLabels");
        QCOMPARE(presets(model), expected);
        // Reading writes nothing back.
        QCOMPARE(store.getRecordLabels(), stored);
    }

    void everyChangeIsWrittenAtOnce()
    {
        LabelStore store;
        // The name differs in case from the other tests, yet the writes must reach the same
        // setting.
        RecordLabelsModel model(&store, "recordlabels");
        QSignalSpy written(&store, &LabelStore::changedRecordLabels);

        model.setText(0, "Start");
        QCOMPARE(store.getRecordLabels(), tenLines({"Start;Key_1"}));
        model.setKey(1, Qt::Key_F12);
        model.setText(1, "Stop");
        QCOMPARE(store.getRecordLabels(), tenLines({"Start;Key_1", "Stop;Key_F12"}));
        // One signal per setter call: changes are neither gathered nor written twice.
        QCOMPARE(written.count(), 3);

        // A text with the separator in it comes back whole.
        model.setText(2, "Pause; breathe;");

        // A key without a name is written with an empty name.
        model.setKey(9, 0x7ffffff0);
        QVERIFY(store.getRecordLabels().endsWith("\n;"));

        // The text is stored as "Pause; breathe;;Key_3" and is cut at its last semicolon. The key
        // number cannot come back from an empty name, so only there do the two models differ.
        RecordLabelsModel again(&store, "RecordLabels");
        QList<Preset> expected = presets(model);
        expected[9].second = Qt::Key_unknown;
        QCOMPARE(presets(again), expected);
    }

    void indexesOutsideTheTenAreIgnored()
    {
        LabelStore store;
        RecordLabelsModel model(&store, "RecordLabels");
        for (int index : {-1, 10, 1000}) {
            model.setText(index, "x");
            model.setKey(index, Qt::Key_F1);
        }
        QCOMPARE(presets(model), defaultPresets());
        // An ignored call must not trigger a write of the defaults either.
        QCOMPARE(store.getRecordLabels(), QString());
    }

    void textForKeyTakesTheFirstPreset()
    {
        LabelStore store;
        store.setRecordLabels("one;Key_F1\ntwo;Key_F1\nthree;Key_F2");
        RecordLabelsModel model(&store, "RecordLabels");
        QCOMPARE(model.textForKey(Qt::Key_F1), QString("one"));
        QCOMPARE(model.textForKey(Qt::Key_F2), QString("three"));
        // No preset has Key_F3: the seven not stored keep the keys 4 to 9 and 0.
        QCOMPARE(model.textForKey(Qt::Key_F3), QString());
    }

    // A line break inside a text would split its line in the stored value
    // and move every later preset.
    void lineBreaksInATextBecomeBlanks()
    {
        LabelStore store;
        RecordLabelsModel model(&store, "RecordLabels");
        // The pair \r\n counts as one break and gives one blank, not two.
        model.setText(0, "two\r\nlines\nhere\r");
        model.setText(1, "next");
        QCOMPARE(model.labels().at(0)->text, QString("two lines here "));
        RecordLabelsModel again(&store, "RecordLabels");
        QCOMPARE(again.labels().at(1)->text, QString("next"));
        QCOMPARE(again.labels().at(1)->key, int(Qt::Key_2));
    }

    // Without a store, or with a key the store does not have, the presets
    // still work and are kept in memory only.
    void presetsWithoutAStore_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<QString>("key");
        QTest::newRow("no settings") << false << "RecordLabels";
        QTest::newRow("empty key") << true << "";
        QTest::newRow("undeclared key") << true << "Presets";
    }

    void presetsWithoutAStore()
    {
        QFETCH(bool, withStore);
        QFETCH(QString, key);
        LabelStore store;
        // A stored preset unlike the defaults shows at once if the model reads the store after
        // all.
        store.setRecordLabels(tenLines({"stored;Key_F1"}));
        RecordLabelsModel model(withStore ? &store : nullptr, key);
        QCOMPARE(presets(model), defaultPresets());
        model.setText(9, "kept");
        model.setKey(9, Qt::Key_F9);
        QCOMPARE(model.textForKey(Qt::Key_F9), QString("kept"));
        QCOMPARE(store.getRecordLabels(), tenLines({"stored;Key_F1"}));
    }

    void settingsGoneBeforeTheModel()
    {
        auto *store = new LabelStore;
        RecordLabelsModel model(store, "RecordLabels");
        // The model outlives its settings here, so the setter below must change the preset without
        // using the deleted store.
        delete store;
        model.setText(0, "still here");
        QCOMPARE(model.textForKey(Qt::Key_1), QString("still here"));
    }
};

QTEST_GUILESS_MAIN(tst_RecordLabelsModel)
#include "tst_RecordLabelsModel.moc"
