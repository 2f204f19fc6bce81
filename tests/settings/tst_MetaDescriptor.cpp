#include <QtTest>

#include "MetaDescriptor.h"
#include "SettingsFixture.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// A class none of whose properties are editable: nothing is saved or loaded.
class UneditableSettings : public VXSettings
{
    Q_OBJECT
    Q_PROPERTY(int Count READ getCount WRITE setCount)
public:
    using VXSettings::VXSettings;
    int getCount() const { return m_count; }
    void setCount(int value) { m_count = value; }

private:
    int m_count = 3;
};

class tst_MetaDescriptor : public QObject
{
    Q_OBJECT

    // The fixture's document with every value at its class default.
    static QString defaultDocument()
    {
        return QStringLiteral(
            "<?xml version=\"1.0\"?>\n"
            "<SettingsFixture>\n"
            "    <Enabled>false</Enabled>\n"
            "    <Signal>Random</Signal>\n"
            "    <Rate>60</Rate>\n"
            "    <Count>125</Count>\n"
            "    <Gain>0.5</Gain>\n"
            "    <Tolerance>1e-06</Tolerance>\n"
            "    <Channels>O1,T3,Fp1</Channels>\n"
            "    <Path></Path>\n"
            "    <Band>0.003;0.04</Band>\n"
            "    <Origin>10;-20</Origin>\n"
            "    <Area>640;480</Area>\n"
            "    <Blob>Af88Jg==</Blob>\n"
            "    <Labels/>\n"
            "    <Level>200</Level>\n"
            "    <Offset>-5</Offset>\n"
            "    <Tint>#808080</Tint>\n"
            "    <Stamp>made by a call</Stamp>\n"
            "</SettingsFixture>\n");
    }

    static void changeEverything(SettingsFixture &s)
    {
        s.setEnabled(true);
        s.setSignal(SettingsFixture::Mode::ECG);
        s.setRate(72.25);
        s.setCount(1000);
        s.setGain(0.1f);
        s.setTolerance(2.5e-9);
        s.setChannels(QStringLiteral("a <b> & \"c\"\nline two"));
        s.setPath(QStringLiteral("C:/Записи/rec.edf"));
        s.setBand(QPointF(0.15, 0.4));
        s.setOrigin(QPoint(-3, 4));
        s.setArea(QSize(1, 2));
        s.setBlob(QByteArray("\0\x7f\x80", 3));
        s.setLabels(StringMap({{"first", "one"}, {"second", "two & <three>"}}));
        s.setLevel(7);
        s.setOffset(-128);
        s.setTint(QColor("#123456"));
        s.setStamp(QStringLiteral("later"));
    }

    static void compareEverything(SettingsFixture &a, SettingsFixture &b)
    {
        const QStringList names = a.getPropertiesNames();
        for (const QString &name : names) {
            if (a.getPropertyByName(name)->editable)
                QVERIFY2(a.getValue(name, {}) == b.getValue(name, {}), qPrintable(name));
        }
    }

private slots:
    void recordsFollowTheMetaObject()
    {
        SettingsFixture settings;
        AbstractMetaDescriptor *d = settings.metaDescriptor();
        const QStringList expected = {"Enabled", "Signal", "Rate", "Count", "Gain", "Tolerance",
                                      "Channels", "Path", "Band", "Origin", "Area", "Blob",
                                      "Labels", "Level", "Offset", "Tint", "Stamp", "Scratch"};
        QCOMPARE(settings.getPropertiesNames(), expected);
        QCOMPARE(d->count(), expected.size());
        QVERIFY(!d->at(-1));
        QVERIFY(!d->at(d->count()));
        QCOMPARE(d->at(0)->name, QString("Enabled"));
        QVERIFY(!d->propertyByName("objectName"));
        QVERIFY(!d->propertyByName("OBJECTNAME"));
        QVERIFY(!d->propertyByName("Version"));
        QCOMPARE(d->propertyByName("rate")->name, QString("Rate"));
        QCOMPARE(d->getPropertiesNameAndType().value("Band"), QString("QPointF"));
        QVERIFY(!d->getQVariantMap().contains("Scratch"));
        QCOMPARE(d->getQVariantMap().size(), expected.size() - 1);
    }

    void xmlDocumentText()
    {
        SettingsFixture settings;
        QCOMPARE(settings.saveToString(), defaultDocument());
    }

    void uneditableClassWritesEmptyRootAndLoadsNothing()
    {
        UneditableSettings settings;
        QCOMPARE(settings.saveToString(),
                 QString("<?xml version=\"1.0\"?>\n<UneditableSettings/>\n"));
        QVERIFY(settings.loadFromXMLString("<X><Count>9</Count></X>"));
        QCOMPARE(settings.getCount(), 3);
    }

    void xmlRoundTrip()
    {
        SettingsFixture source;
        changeEverything(source);
        const QString xml = source.saveToString();
        QVERIFY(xml.contains("<first>one</first>"));
        SettingsFixture target;
        QVERIFY(target.loadFromXMLString(xml));
        compareEverything(source, target);
        QCOMPARE(target.getLabels().value("second"), QString("two & <three>"));
        QCOMPARE(target.getGain(), 0.1f);
        QVERIFY(xml.contains("<Gain>0.1</Gain>"));
    }

    void xmlReading_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("wellFormed");
        QTest::addColumn<double>("rate");
        QTest::addColumn<int>("count");
        QTest::addColumn<QPointF>("band");

        const QPointF band(0.003, 0.04);
        QTest::newRow("foreign root")
            << "<Other><Rate>70</Rate><Count>20</Count></Other>" << true << 70.0 << 20 << band;
        QTest::newRow("nested in a wrapper")
            << "<R><Wrap><Deeper><Rate>70</Rate></Deeper></Wrap></R>" << true << 70.0 << 125 << band;
        QTest::newRow("last duplicate wins")
            << "<R><Rate>70</Rate><Rate>80</Rate></R>" << true << 80.0 << 125 << band;
        QTest::newRow("names are case-sensitive")
            << "<R><rate>70</rate></R>" << true << 60.0 << 125 << band;
        QTest::newRow("clamped on load")
            << "<R><Rate>5000</Rate></R>" << true << 800.0 << 125 << band;
        QTest::newRow("bad number keeps value, later ones load")
            << "<R><Rate>fast</Rate><Count>20</Count></R>" << true << 60.0 << 20 << band;
        QTest::newRow("point without separator")
            << "<R><Band>0.5</Band></R>" << true << 60.0 << 125 << QPointF(0, 0);
        QTest::newRow("point with extra parts")
            << "<R><Band>1;2;3</Band></R>" << true << 60.0 << 125 << QPointF(1, 2);
        QTest::newRow("point part not a number")
            << "<R><Band>x;2</Band></R>" << true << 60.0 << 125 << QPointF(0, 2);
        QTest::newRow("children inside a value do not stop the load")
            << "<R><Rate>70<Unit>bpm</Unit></Rate><Count>20</Count></R>" << true << 70.0 << 20 << band;
        QTest::newRow("unknown element with children")
            << "<R><Future><A>1</A><B/></Future><Count>20</Count></R>" << true << 60.0 << 20 << band;
        QTest::newRow("map of another version before others")
            << "<R><Labels><a>1</a><b><c>2</c></b></Labels><Count>20</Count></R>" << true << 60.0 << 20 << band;
        QTest::newRow("map entries hold text alone")
            << "<R><Labels><good>1</good><Alpha>8-13</Alpha></Labels><Count>20</Count></R>" << true << 60.0 << 20
            << band;
        QTest::newRow("not well-formed keeps what came before")
            << "<R><Rate>70</Rate><Count>20</Cnt><Band>1;1</Band></R>" << false << 70.0 << 125 << band;
        QTest::newRow("cut off inside a value")
            << "<R><Rate>70</Rate><Count>20" << false << 70.0 << 125 << band;
        QTest::newRow("empty text") << "" << false << 60.0 << 125 << band;
        QTest::newRow("uneditable element ignored")
            << "<R><Scratch>9</Scratch><Rate>70</Rate></R>" << true << 70.0 << 125 << band;
        QTest::newRow("long unknown text before the values")
            << "<R><RRData>214\n10\n812\n1630</RRData><Rate>70</Rate><Count>20</Count></R>" << true << 70.0 << 20
            << band;
        QTest::newRow("unknown text with an entity")
            << "<R><Note>a &amp; b</Note><Rate>70</Rate></R>" << true << 70.0 << 125 << band;
        QTest::newRow("unknown element with attributes")
            << "<R><Note kind=\"x\">t</Note><Count>20</Count></R>" << true << 60.0 << 20 << band;
        QTest::newRow("unknown name that starts like a value's")
            << "<R><RateOld>5</RateOld><Rate>70</Rate></R>" << true << 70.0 << 125 << band;
        QTest::newRow("unknown element closed by another name")
            << "<R><Note>t</Notes><Rate>70</Rate></R>" << false << 60.0 << 125 << band;
        QTest::newRow("unknown text cut off")
            << "<R><Rate>70</Rate><RRData>214\n10" << false << 70.0 << 125 << band;
    }

    // Read whole, and as a reader of a few records reads it: the text of
    // the others (a record's stored peaks) skipped unread.
    void xmlReading()
    {
        QFETCH(QString, xml);
        QFETCH(bool, wellFormed);
        QFETCH(double, rate);
        QFETCH(int, count);
        QFETCH(QPointF, band);
        QList<StringMap> labels;
        for (const bool ownRecordsOnly : {false, true}) {
            SettingsFixture settings;
            AbstractMetaDescriptor *d = settings.metaDescriptor();
            if (ownRecordsOnly) {
                const QHash<QString, QString> types = d->documentTypes();
                const QByteArray lean = AbstractMetaDescriptor::withoutOtherText(xml.toUtf8(), types);
                QVERIFY(!lean.contains("812"));
                QCOMPARE(d->applyValues(AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(lean), types)),
                         wellFormed);
            } else {
                QCOMPARE(d->loadFromXmlString(xml), wellFormed);
            }
            QCOMPARE(d->errorString().isEmpty(), wellFormed);
            QCOMPARE(settings.getRate(), rate);
            QCOMPARE(settings.getCount(), count);
            QCOMPARE(settings.getBand(), band);
            QCOMPARE(settings.getScratch(), 0);
            labels.append(settings.getLabels());
        }
        // The entries of a record read are kept, though they hold text alone.
        QCOMPARE(labels.last(), labels.first());
    }

    // Files longer than the two ends the lean reading reads of them: the
    // long text of another record (a day's stored peaks) runs between.
    void leanFileReading_data()
    {
        QTest::addColumn<QByteArray>("xml");
        const QByteArray peaks = [] {
            QByteArray text;
            for (int i = 0; text.size() < 3 * (AbstractMetaDescriptor::kLeanHeadBytes
                                                + AbstractMetaDescriptor::kLeanTailBytes); ++i)
                text += QByteArray::number(400 + i * 812) + '\n';
            return text;
        }();
        const QByteArray tailLong(AbstractMetaDescriptor::kLeanTailBytes + 10, 'x');
        QTest::newRow("values on both sides")
            << "<R><Rate>70</Rate><RRData>" + peaks + "</RRData><Count>20</Count><Band>1;2</Band></R>";
        QTest::newRow("long text the first record")
            << "<R><RRData>" + peaks + "</RRData><Count>20</Count></R>";
        QTest::newRow("the records after it longer than the end read")
            << "<R><RRData>" + peaks + "</RRData><Channels>" + tailLong + "</Channels><Count>20</Count></R>";
        QTest::newRow("long value of a record read")
            << "<R><Rate>70</Rate><Channels>" + peaks + "</Channels><Count>20</Count></R>";
        QTest::newRow("long text cut off") << "<R><Rate>70</Rate><RRData>" + peaks;
        QTest::newRow("long text closed by another name")
            << "<R><Rate>70</Rate><RRData>" + peaks + "</RRDat><Count>20</Count></R>";
        QTest::newRow("an element near the end of the long text")
            << "<R><RRData>" + peaks + "<Count>9</Count>" + peaks.left(100) + "</RRData><Rate>70</Rate></R>";
        QTest::newRow("long text ends in the first bytes")
            << "<R><RRData>" + peaks.left(100) + "</RRData><Rate>70</Rate><Channels>" + peaks
                   + "</Channels></R>";
        QTest::newRow("other markup last in the first bytes")
            << "<R><Note kind=\"x\">" + peaks + "</Note><Count>20</Count></R>";
        QTest::newRow("several characters wide")
            << "<R><Channels>Фп1,Т3</Channels><RRData>" + peaks + "</RRData><Path>Записи/Ё.edf</Path></R>";
    }

    // The file read at its two ends gives the values the whole document gives.
    void leanFileReading()
    {
        QFETCH(QByteArray, xml);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("long.settings"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size());
        file.close();
        SettingsFixture settings;
        const QHash<QString, QString> types = settings.metaDescriptor()->documentTypes();
        QByteArray lean;
        QString error;
        QVERIFY(AbstractMetaDescriptor::readFileForRecords(path, {types, {}, 0, {}, true}, {}, lean, &error));
        QVERIFY(error.isEmpty());
        const AbstractMetaDescriptor::ReadValues leanValues =
            AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(lean), types);
        const AbstractMetaDescriptor::ReadValues wholeValues =
            AbstractMetaDescriptor::readXmlValues(QString::fromUtf8(xml), types);
        QCOMPARE(leanValues.values, wholeValues.values);
        QCOMPARE(leanValues.error.isEmpty(), wholeValues.error.isEmpty());
    }

    // Keys that cannot be element names still come back, and a key "item"
    // is not taken for one of them.
    void mapKeysThatAreNoElementNamesRoundTrip()
    {
        SettingsFixture source;
        const StringMap labels({{"good", "1"}, {"two words", "2"}, {"9lives", "3"}, {"", "4"},
                                {"item", "5"}, {"<&\"'>", "6"}});
        source.setLabels(labels);
        const QString xml = source.saveToString();
        QVERIFY(xml.contains("<good>1</good>"));
        SettingsFixture target;
        QVERIFY(target.loadFromXMLString(xml));
        QCOMPARE(target.getLabels(), labels);
        QCOMPARE(target.getCount(), source.getCount());
    }

    void embeddedClassElements()
    {
        SettingsFixture first;
        first.setRate(70);
        first.setBlob("xyz");
        first.setLabels(StringMap({{"k", "v"}}));
        UneditableSettings second;

        QString text;
        QXmlStreamWriter writer(&text);
        writer.writeStartDocument();
        writer.writeStartElement("Component");
        first.metaDescriptor()->saveXmlContent(writer);
        second.metaDescriptor()->saveXmlContent(writer);
        writer.writeEndDocument();
        QVERIFY(text.contains("<SettingsFixture><Enabled>false</Enabled>"));
        QVERIFY(text.contains("<UneditableSettings/></Component>"));

        SettingsFixture target;
        QXmlStreamReader reader(text);
        target.metaDescriptor()->loadXmlContent("UneditableSettings", reader);
        QCOMPARE(reader.name(), QString("UneditableSettings"));
        QCOMPARE(target.getRate(), 70.0);
        QCOMPARE(target.getBlob(), QByteArray("xyz"));
        QCOMPARE(target.getLabels(), StringMap({{"k", "v"}}));
    }

    void jsonRoundTrip()
    {
        SettingsFixture source;
        source.setRate(72.25);
        source.setCount(1000);
        source.setEnabled(true);
        source.setSignal(SettingsFixture::Mode::ECG);
        source.setChannels("a,b");
        // Values that JSON has no form for go out as their file texts.
        source.setArea(QSize(800, 600));
        source.setBand(QPointF(0.25, -1.5));
        source.setOrigin(QPoint(-3, 4));
        source.setLabels(StringMap({{"Alpha", "8-13"}, {"two words", ""}}));
        source.setLevel(17);
        source.setOffset(-3);
        const QString compact = source.saveToJsonByteArray();
        QVERIFY(compact.startsWith("{\"Area\":"));
        QVERIFY(!compact.contains('\n'));
        QVERIFY(!compact.contains("\": "));
        QVERIFY(compact.contains("\"Rate\":72.25"));
        QVERIFY(compact.contains("\"Signal\":\"ECG\""));

        SettingsFixture target;
        QVERIFY(target.loadFromJson(compact));
        QCOMPARE(target.getRate(), 72.25);
        QCOMPARE(target.getCount(), 1000);
        QVERIFY(target.getEnabled());
        QCOMPARE(target.getSignal(), SettingsFixture::Mode::ECG);
        QCOMPARE(target.getChannels(), QString("a,b"));
        QVERIFY(compact.contains("\"Area\":\"800;600\""));
        QCOMPARE(target.getArea(), QSize(800, 600));
        QCOMPARE(target.getBand(), QPointF(0.25, -1.5));
        QCOMPARE(target.getOrigin(), QPoint(-3, 4));
        QCOMPARE(target.getLabels(), StringMap({{"Alpha", "8-13"}, {"two words", ""}}));
        QCOMPARE(target.getLevel(), uchar(17));
        QCOMPARE(target.getOffset(), char(-3));
        QCOMPARE(target.saveToJsonString(QJsonDocument::Compact), compact);
    }

    void jsonErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("debugLine");
        QTest::newRow("empty") << QByteArray() << false << QString();
        QTest::newRow("malformed") << QByteArray("{\"Rate\": 70") << false << QString();
        QTest::newRow("array") << QByteArray("[{\"Rate\": 70}]") << false
                               << QString("JSON is not an object. loadFromJson");
        QTest::newRow("empty object") << QByteArray("{}") << false
                                      << QString("JSON object is empty loadFromJson");
        QTest::newRow("only unknown members") << QByteArray("{\"Nope\": 1}") << true << QString();
        QTest::newRow("value that does not convert")
            << QByteArray("{\"Rate\": \"fast\", \"Count\": 20}") << true << QString();
    }

    void jsonErrors()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(QString, debugLine);
        SettingsFixture settings;
        for (int form = 0; form < 2 && !debugLine.isEmpty(); ++form)
            QTest::ignoreMessage(QtDebugMsg, qPrintable(debugLine));
        QCOMPARE(settings.loadFromJson(json), ok);
        QCOMPARE(settings.loadFromJson(QString::fromUtf8(json)), ok);
        QCOMPARE(settings.getRate(), 60.0);
        QCOMPARE(settings.getCount(), json.contains("Count") ? 20 : 125);
    }
    void conditionHolds_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("holds");

        QTest::newRow("equal") << "ECG" << "ECG" << true;
        QTest::newRow("case matters") << "ECG" << "ecg" << false;
        QTest::newRow("not") << "!Random" << "Sine" << true;
        QTest::newRow("not, same value") << "!Random" << "Random" << false;
        QTest::newRow("and of nots") << "!Random&&!ECG" << "Sine" << true;
        QTest::newRow("and of nots, one fails") << "!Random&&!ECG" << "ECG" << false;
        QTest::newRow("or, second") << "DoubleSine|ModulatedSine" << "ModulatedSine" << true;
        QTest::newRow("or, none") << "DoubleSine|ModulatedSine" << "Sine" << false;
        QTest::newRow("empty marker, empty") << "''" << "" << true;
        QTest::newRow("empty marker, text") << "''" << "x" << false;
        QTest::newRow("or with empty marker") << "''|none" << "" << true;
        QTest::newRow("not empty, text") << "!''" << "x" << true;
        QTest::newRow("not empty, empty") << "!''" << "" << false;
        // A "|" only at the start leaves every part required.
        QTest::newRow("leading bar is no or") << "|A&&!B" << "A" << true;
        QTest::newRow("leading bar, fails") << "|A&&!B" << "C" << false;
        QTest::newRow("bool") << "true" << "false" << false;
    }

    void conditionHolds()
    {
        QFETCH(QString, condition);
        QFETCH(QString, value);
        QFETCH(bool, holds);
        QCOMPARE(AbstractMetaDescriptor::conditionHolds(condition, value), holds);
    }

    // Conditions are read against the other properties' current values, as
    // the property editor reads them; a named property that does not exist
    // never hides anything.
    void visibleBoundFollowsTheValues()
    {
        SettingsFixture settings;
        AbstractMetaDescriptor *d = settings.metaDescriptor();
        AbstractMetaDescription *rate = d->propertyByName("Rate");
        QVERIFY(!d->visibleBoundHolds(rate));
        settings.setSignal(SettingsFixture::Mode::ECG);
        QVERIFY(d->visibleBoundHolds(rate));
        QVERIFY(d->visibleBoundHolds(d->propertyByName("Count")));
        QVERIFY(d->visibleBoundHolds(d->propertyByName("Gain")));
    }
};

QTEST_GUILESS_MAIN(tst_MetaDescriptor)
#include "tst_MetaDescriptor.moc"
