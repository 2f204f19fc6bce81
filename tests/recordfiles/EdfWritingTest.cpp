/*
 * Drives the EDF+/BDF+ writer through open, set, write and close, then compares the bytes on disk
 * at computed header and record offsets or reads the file back through the same layer. Setters
 * have to come before the first completed write, because that write puts the header on disk and
 * locks it. A file is closed before it is opened for reading, since the layer refuses a path it
 * already has open. The tests share one temporary directory, and the rows of a data-driven test
 * overwrite the same file name.
 */
#include <QtTest>

#include "CpuFeatures.h"
#include "EdfFileLayer.h"
#include "EdfTestFiles.h"

using edftest::plain;

// What the layer writes, checked byte by byte in the files it leaves.
class tst_EdfWriting : public QObject
{
    Q_OBJECT

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // The 80-byte patient or recording field of a one-record file, trailing spaces cut.
    QByteArray identification(const std::function<void(int)> &set, int offset)
    {
        // Each call overwrites the same id.edf, so a row sees just its own texts. recordingField
        // opens this file again by name after the call.
        const QString file = path(QStringLiteral("id.edf"));
        const QList<edftest::Signal> channels = {plain("EEG", 4)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        // QVERIFY would need a function without a return value. The text returned here makes the
        // caller's comparison fail instead.
        if (handle < 0)
            return "open failed";
        // A fixed date before set runs gives the recording field its constant beginning, Startdate
        // 05-MAR-2020. The texts must be set before the record below, which writes the header that
        // holds them.
        edf_set_start_date_time(handle, 2020, 3, 5, 10, 20, 30);
        set(handle);
        edftest::writeRecords(handle, channels, 1, [](int, long long) { return 0.0; });
        edf_close_handle(handle);
        // The field comes back at its full width with its padding, so both callers pad their
        // expected text to 80 bytes before they compare.
        return edftest::readAll(file).mid(offset, 80);
    }

private slots:
    // Qt Test calls init before each test and each data row, so a temporary directory that could
    // not be created is reported here and not as a puzzling open error later.
    void init() { QVERIFY(m_dir.isValid()); }

    void fixedAndSignalHeader()
    {
        const QString file = path(QStringLiteral("header.edf"));
        // The two channels differ in rate, ranges, unit and prefilter, so a value written to the
        // wrong signal or the wrong column cannot pass unnoticed.
        QList<edftest::Signal> channels = {plain("Fp1", 250), plain("ECG", 100)};
        channels[1].physicalMin = -0.5;
        channels[1].physicalMax = 12.25;
        channels[1].digitalMin = -100;
        channels[1].digitalMax = 2000;
        channels[1].unit = "mV";
        channels[1].prefilter = "HP:0.5Hz LP:35.0Hz";
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        QVERIFY(handle >= 0);
        // Two annotation signals besides the two channels make the four signals counted in ns. The
        // count has to be set before the first record, because it decides the length of the header
        // and of each record.
        QCOMPARE(edf_set_annotation_signal_count(handle, 2), 0);
        QCOMPARE(edf_set_start_date_time(handle, 2009, 12, 1, 8, 5, 9), 0);
        QCOMPARE(edftest::writeRecords(handle, channels, 3, [](int, long long) { return 1.0; }), 0);
        QCOMPARE(edf_close_handle(handle), 0);

        const QByteArray bytes = edftest::readAll(file);
        const int ns = 4;
        // The header takes 256 bytes for the file and 256 per signal, here 1280. A record holds
        // 500 + 200 bytes of 2-byte samples and two annotation signals of 120 bytes, so 940, and
        // the whole file has 1280 + 3 * 940 = 4100 bytes.
        QCOMPARE(bytes.size(), 256 * (ns + 1) + 3 * (250 * 2 + 100 * 2 + 2 * 120));
        auto field = [&](int at, int width) { return bytes.mid(at, width); };
        auto padded = [](QByteArray text, int width) { return text.leftJustified(width, ' '); };
        QCOMPARE(field(0, 8), padded("0", 8));
        QCOMPARE(field(8, 80), padded("X X X X", 80));
        QCOMPARE(field(88, 80), padded("Startdate 01-DEC-2009 X X X", 80));
        // The fixed date field has room for just two digits of the year. The full year stands in
        // the recording field above, with an English month name in capitals.
        QCOMPARE(field(168, 8), QByteArray("01.12.09"));
        QCOMPARE(field(176, 8), QByteArray("08.05.09"));
        // The header states its own length: 256 * 5 for four signals.
        QCOMPARE(field(184, 8), padded("1280", 8));
        QCOMPARE(field(192, 44), padded("EDF+C", 44));
        QCOMPARE(field(236, 8), padded("3", 8));
        QCOMPARE(field(244, 8), padded("1", 8));
        QCOMPARE(field(252, 4), padded("4", 4));

        // Signal header: one column per field, ordinary signals first.
        struct Column { int width; QList<QByteArray> values; };
        // The header stores a field for all the signals before it goes on to the next field, so
        // the labels of all four come first. The ten widths add up to 256, which is each signal's
        // share of the header.
        const QList<Column> columns = {
            {16, {"Fp1", "ECG", "EDF Annotations", "EDF Annotations"}},
            {80, {"", "", "", ""}},
            {8, {"uV", "mV", "", ""}},
            {8, {"-2000", "-0.5", "-1", "-1"}},
            {8, {"2000", "12.25", "1", "1"}},
            {8, {"-32768", "-100", "-32768", "-32768"}},
            {8, {"32767", "2000", "32767", "32767"}},
            {80, {"", "HP:0.5Hz LP:35.0Hz", "", ""}},
            {8, {"250", "100", "60", "60"}},
            {32, {"", "", "", ""}}};
        int at = 256;
        for (const Column &c : columns) {
            for (const QByteArray &value : c.values) {
                QCOMPARE(field(at, c.width), padded(value, c.width));
                at += c.width;
            }
        }
        // Ending exactly at the header length shows that the table above left out no column: 256 +
        // 4 * 256 = 1280.
        QCOMPARE(at, 1280);

        // Each record ends with its time keeping in the first annotation signal.
        for (int r = 0; r < 3; ++r) {
            // A record is 940 bytes long, and its first 700 are the samples of the two channels.
            // The annotation signals of record 1 therefore start at 1280 + 940 + 700 = 2920.
            const qint64 annotations = 1280 + qint64(r) * 940 + 700;
            const QByteArray tal = "+" + QByteArray::number(r) + "\x14\x14";
            // The comparison covers both annotation signals at once: four bytes of time keeping
            // such as +1 and two separators, then 236 zero bytes, which include the whole second
            // signal.
            QCOMPARE(bytes.mid(annotations, 240), tal + QByteArray(240 - tal.size(), '\0'));
        }
    }

    void bdfHeaderAndSamples()
    {
        const QString file = path(QStringLiteral("samples.bdf"));
        QList<edftest::Signal> channels = {plain("Raw", 4)};
        const int handle = edftest::openWriter(file, EDF_KIND_BDFPLUS, channels);
        QVERIFY(handle >= 0);
        // The last value lies far above the physical maximum of 2000, so that clipping is seen in
        // 3-byte samples too.
        const double values[4] = {0.0, -2000.0, 1000.0, 99999.0};
        QCOMPARE(edf_write_signal_record(handle, values), 0);
        QCOMPARE(edf_close_handle(handle), 0);
        const QByteArray bytes = edftest::readAll(file);
        // The literal is split because a hexadecimal escape takes in each hex digit that follows,
        // and the B of BIOSEMI is one.
        QCOMPARE(bytes.left(8), QByteArray("\xff" "BIOSEMI"));
        QCOMPARE(bytes.mid(192, 5), QByteArray("BDF+C"));
        QCOMPARE(bytes.mid(256 + 16, 15), QByteArray("BDF Annotations"));
        // Columns of two signals precede this one: label 16, transducer 80, unit 8, physical
        // minimum 8 and physical maximum 8 bytes each. The last 8 steps over the channel's own
        // entry, which gives offset 504.
        QCOMPARE(bytes.mid(256 + 2 * (16 + 80 + 8 + 8 + 8) + 8, 8), QByteArray("-8388608"));  // annotation digital minimum
        QCOMPARE(bytes.mid(256 + 2 * 216 + 8, 8), QByteArray("40      "));  // 120 bytes of 3
        // 3-byte little-endian samples within the 16-bit digital range.
        QCOMPARE(bytes.mid(768, 12), QByteArray("\x00\x00\x00\x00\x80\xff\xff\x3f\x00\xff\x7f\x00", 12));
    }

    // -2000..2000 uV over -32768..32767: bit value 4000/65535, offset 0.5.
    void samplesConvertedAndClipped_data()
    {
        QTest::addColumn<double>("physical");
        QTest::addColumn<int>("digital");
        // Physical zero works out as 0 / step - 0.5 = -0.5, which truncates to 0.
        QTest::newRow("zero") << 0.0 << 0;
        QTest::newRow("maximum") << 2000.0 << 32767;
        QTest::newRow("minimum") << -2000.0 << -32768;
        QTest::newRow("beyond maximum") << 5000.0 << 32767;
        QTest::newRow("beyond minimum") << -1e12 << -32768;
        // 1000 / (4000 / 65535) = 16383.75, less the offset of 0.5 is 16383.25, so 16383 is
        // stored. For -1000 the same sum gives -16384.25 and therefore -16384. Rounding down would
        // store -16385 there, so the pair tells truncation from flooring.
        QTest::newRow("truncated toward zero") << 1000.0 << 16383;
        QTest::newRow("negative truncated toward zero") << -1000.0 << -16384;
        QTest::newRow("not a number") << qQNaN() << 0;
    }
    void samplesConvertedAndClipped()
    {
        QFETCH(double, physical);
        QFETCH(int, digital);
        const QString file = path(QStringLiteral("one.edf"));
        const QList<edftest::Signal> channels = {plain("A", 1)};
        QVERIFY(edftest::writeFile(file, EDF_KIND_EDFPLUS, channels, 1, [&](int, long long) { return physical; }));
        const QByteArray bytes = edftest::readAll(file);
        // Samples begin at 768, behind the header of one channel and one annotation signal. The
        // bytes go through quint8 so that a high bit does not spread into the upper bits, and the
        // cast to qint16 then brings the sign back: 00 c0 is -16384.
        const qint16 stored = qint16(quint8(bytes[768]) | (quint8(bytes[769]) << 8));
        QCOMPARE(int(stored), digital);
    }

    void physicalLimitText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("integer") << -2000.0 << QByteArray("-2000");
        QTest::newRow("half") << 0.5 << QByteArray("0.5");
        QTest::newRow("negative fraction") << -0.25 << QByteArray("-0.25");
        // Written out, this value needs eleven characters, and the field keeps the first eight,
        // zeros included. The next row is too small for nine decimals and comes out as a plain 0.
        QTest::newRow("nine digits") << 0.000000001 << QByteArray("0.000000");
        QTest::newRow("below nine digits") << 1e-10 << QByteArray("0");
        // The text is cut and not rounded: rounding to six decimals would end in 3.
        QTest::newRow("cut at eight") << 3.14159265 << QByteArray("3.141592");
        // The first eight characters are 1234567 and the decimal point, and a point with nothing
        // behind it is dropped.
        QTest::newRow("no point left at the end") << 1234567.5 << QByteArray("1234567");
        QTest::newRow("large") << 65535.0 << QByteArray("65535");
    }
    void physicalLimitText()
    {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        const QString file = path(QStringLiteral("limit.edf"));
        QList<edftest::Signal> channels = {plain("A", 1)};
        channels[0].physicalMax = value;
        // The minimum moves along with the tested maximum, since equal physical limits would be
        // refused when the record is written.
        channels[0].physicalMin = value - 1000.0;
        QVERIFY(edftest::writeFile(file, EDF_KIND_EDFPLUS, channels, 1, [](int, long long) { return 0.0; }));
        // Label, transducer, unit and physical minimum take 112 bytes per signal, so with two
        // signals the physical maximum of the channel stands at 256 + 224 = 480.
        QCOMPARE(edftest::readAll(file).mid(256 + 2 * (16 + 80 + 8 + 8), 8), text.leftJustified(8, ' '));
    }

    // Header texts hold only bytes 32 to 126: Windows-1252 letters become look-alikes.
    void headerTextsFolded_data()
    {
        QTest::addColumn<QByteArray>("in");
        QTest::addColumn<QByteArray>("out");
        // A space at the end cannot be told from the padding of the field, so the expected text
        // leaves it out.
        QTest::newRow("ascii") << QByteArray("Az~ ") << QByteArray("Az~");
        QTest::newRow("control bytes") << QByteArray("a\tb\x01") << QByteArray("a.b.");
        QTest::newRow("delete") << QByteArray("a\x7f") << QByteArray("a.");
        QTest::newRow("euro, quotes, dashes") << QByteArray("\x80\x84\x93\x96\x97\x91\x92")
                                             << QByteArray("E\"\"--`'");
        // Bytes without a look-alike become a dot, the same as control bytes do.
        QTest::newRow("unmapped") << QByteArray("\x81\xa0\xa2\xbe") << QByteArray("....");
        // Each byte turns into exactly one character, even a ligature: 0xc6 becomes E alone. The
        // length of a text thus stays as it was, and what fitted its field before the folding
        // still fits after it.
        QTest::newRow("upper letters") << QByteArray("\xc0\xc5\xc6\xc7\xd1\xd6\xd7\xd8\xdc\xdd\xde\xdf")
                                       << QByteArray("AAECNOxOUYts");
        QTest::newRow("lower letters") << QByteArray("\xe0\xe6\xe7\xe9\xef\xf0\xf1\xf6\xf7\xf8\xfc\xfd")
                                       << QByteArray("aeceidno:0uy");
        QTest::newRow("last bytes") << QByteArray("\xfe\xff\xbf\xb5\xa6") << QByteArray("ty?u|");
    }
    void headerTextsFolded()
    {
        QFETCH(QByteArray, in);
        QFETCH(QByteArray, out);
        const QString file = path(QStringLiteral("fold.edf"));
        QList<edftest::Signal> channels = {plain("A", 1)};
        // The prefilter stands for the header texts here. Its field is 80 bytes wide, so none of
        // the rows is cut and the folding is seen by itself.
        channels[0].prefilter = in;
        QVERIFY(edftest::writeFile(file, EDF_KIND_EDFPLUS, channels, 1, [](int, long long) { return 0.0; }));
        // Label, transducer, unit and the four limits take 136 bytes per signal, which puts the
        // prefilter of the first of two signals at 256 + 272 = 528.
        QCOMPARE(edftest::readAll(file).mid(256 + 2 * (16 + 80 + 8 + 4 * 8), 80), out.leftJustified(80, ' '));
    }

    void patientField_data()
    {
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<int>("sex");
        QTest::addColumn<int>("birthYear");
        QTest::addColumn<QByteArray>("field");
        const QByteArray code80(80, 'c');
        // The field consists of code, sex, birth date and name, separated by spaces, and an X
        // holds the place of each one that is unknown. In these rows a sex of -1 is refused by the
        // setter, and a birth year of 0 means that no birth date is set.
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << -1 << 0
                                     << QByteArray("X X X X");
        // A space separates subfields, so spaces inside the code and the name become underscores.
        // The extra text comes last and may keep its own.
        QTest::newRow("everything") << QByteArray("ID 42") << QByteArray("Jane Roe") << QByteArray("left handed")
                                    << 0 << 1980 << QByteArray("ID_42 F 05-MAR-1980 Jane_Roe left handed");
        // Spaces around the name are dropped first, or they would turn into underscores.
        QTest::newRow("male, no birth date") << QByteArray() << QByteArray(" Bob ") << QByteArray() << 1 << 0
                                             << QByteArray("X M X Bob");
        // The setters refuse both values, and a refused value leaves its subfield at X.
        QTest::newRow("invalid sex and birth year") << QByteArray() << QByteArray() << QByteArray() << 2 << 1799
                                                    << QByteArray("X X X X");
        // The code is cut to 72 bytes, which leaves nothing for the name. The placeholders remain,
        // so the field still has its four parts in 72 + 6 = 78 bytes.
        QTest::newRow("long code") << code80 << QByteArray("Bob") << QByteArray() << -1 << 0
                                   << code80.left(72) + " X X X";
        // A birth date takes 11 bytes where the X took one, so the code has to give up ten more:
        // 62 instead of 72.
        QTest::newRow("long code with birth date") << code80 << QByteArray("Bob") << QByteArray() << -1 << 1980
                                                   << code80.left(62) + " X 05-MAR-1980 X";
        // Code, name and extra text draw on one budget in this order. With 60 bytes of code, 6 of
        // name and a space, 5 of the 72 are left, and the extra text ends before the m of man.
        QTest::newRow("budget shared") << QByteArray(60, 'c') << QByteArray("Robert") << QByteArray("tall man")
                                       << 1 << 0 << QByteArray(60, 'c') + " M X Robert tall ";
        // 71 bytes and a 2-byte character: the cut at 72 keeps the character out whole.
        QTest::newRow("no split character") << QByteArray(71, 'c') + "\xc3\xa9" << QByteArray() << QByteArray()
                                            << -1 << 0 << QByteArray(71, 'c') + " X X X";
    }
    void patientField()
    {
        QFETCH(QByteArray, code);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, extra);
        QFETCH(int, sex);
        QFETCH(int, birthYear);
        QFETCH(QByteArray, field);
        const QByteArray written = identification(
            [&](int handle) {
                edf_set_patient_code_text(handle, code.constData());
                edf_set_patient_name_text(handle, name.constData());
                edf_set_patient_extra_text(handle, extra.constData());
                edf_set_patient_sex(handle, sex);
                // Zero keeps the setter from being called, which tests a birth date never given.
                // 1799 does reach the setter and is refused there.
                if (birthYear)
                    edf_set_birth_date(handle, birthYear, 3, 5);
            },
            8);
        // The patient field starts at offset 8, right behind the 8-byte version field. The setter
        // results are not compared, because some rows pass values that are refused on purpose and
        // look at what remains in the field.
        QCOMPARE(written, field.leftJustified(80, ' '));
    }

    void recordingField_data()
    {
        QTest::addColumn<QByteArray>("admin");
        QTest::addColumn<QByteArray>("equipment");
        QTest::addColumn<QByteArray>("extra");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray()
                                     << QByteArray("Startdate 05-MAR-2020 X X X");
        // The X between the admin code and the equipment is the technician, which is not set in
        // this test.
        QTest::newRow("everything") << QByteArray("Study 7") << QByteArray("Headband 8") << QByteArray("after lunch")
                                    << QByteArray("Startdate 05-MAR-2020 Study_7 X Headband_8 after lunch");
        // The texts share 40 bytes here: 20 of admin code, 10 of equipment and a space leave 9 of
        // the 30 for the extra text.
        QTest::newRow("extra cut to the budget") << QByteArray(20, 'a') << QByteArray(10, 'e') << QByteArray(30, 'r')
                                                 << "Startdate 05-MAR-2020 " + QByteArray(20, 'a') + " X "
                                                        + QByteArray(10, 'e') + " " + QByteArray(9, 'r');
        // An admin code too long for the budget still leaves the technician
        // and equipment subfields, or the field would not parse.
        QTest::newRow("long admin code") << QByteArray(80, 'a') << QByteArray("Headband") << QByteArray("x")
                                         << "Startdate 05-MAR-2020 " + QByteArray(40, 'a') + " X X";
        // One byte over the limit loses one byte, which pins the cut at exactly 40.
        QTest::newRow("admin code of 41") << QByteArray(41, 'a') << QByteArray() << QByteArray()
                                          << "Startdate 05-MAR-2020 " + QByteArray(40, 'a') + " X X";
    }
    void recordingField()
    {
        QFETCH(QByteArray, admin);
        QFETCH(QByteArray, equipment);
        QFETCH(QByteArray, extra);
        QFETCH(QByteArray, field);
        const QByteArray written = identification(
            [&](int handle) {
                edf_set_admin_code_text(handle, admin.constData());
                edf_set_equipment_text(handle, equipment.constData());
                edf_set_recording_extra_text(handle, extra.constData());
            },
            88);
        // The recording field follows the patient field at 8 + 80 = 88.
        QCOMPARE(written, field.leftJustified(80, ' '));
        // Whatever was set, the file stays readable.
        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(path("id.edf")).constData(), info.get(), 2), 0);
        QCOMPARE(edf_close_handle(info->handle), 0);
    }

    void headerErrors_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("signalCount");
        QTest::addColumn<int>("samples");
        QTest::addColumn<int>("digitalMin");
        QTest::addColumn<int>("digitalMax");
        QTest::addColumn<double>("physicalMax");
        QTest::addColumn<int>("result");
        QTest::newRow("usable") << 1 << 1 << 10 << -10 << 10 << 1.0 << 0;
        // The refused setter leaves the signal without a sample count. The fault is reported by
        // the first write, as the other errors of this table are, because the header is checked as
        // a whole there.
        QTest::newRow("no samples") << 1 << 1 << 0 << -10 << 10 << 1.0 << EDF_ERR_SAMPLES_PER_RECORD;
        QTest::newRow("digital equal") << 1 << 1 << 10 << 10 << 10 << 1.0 << EDF_ERR_DIGITAL_EQUAL;
        QTest::newRow("digital order") << 1 << 1 << 10 << 10 << -10 << 1.0 << EDF_ERR_DIGITAL_ORDER;
        // The test never sets a physical minimum, so a maximum of 0.0 meets the unset minimum at
        // the same value.
        QTest::newRow("physical equal") << 1 << 1 << 10 << -10 << 10 << 0.0 << EDF_ERR_PHYSICAL_EQUAL;
        // 5242820 samples of 2 bytes and the 120 annotation bytes are 10485760 bytes, exactly 10 *
        // 1024 * 1024. One sample more is refused in the next row.
        QTest::newRow("largest EDF record") << 1 << 1 << 5242820 << -10 << 10 << 1.0 << 0;
        QTest::newRow("EDF record too large") << 1 << 1 << 5242821 << -10 << 10 << 1.0 << EDF_ERR_RECORD_TOO_LARGE;
        // With 3-byte samples the limit is higher: 5242840 * 3 + 120 = 15728640, which is 15 *
        // 1024 * 1024.
        QTest::newRow("largest BDF record") << 3 << 1 << 5242840 << -10 << 10 << 1.0 << 0;
        QTest::newRow("BDF record too large") << 3 << 1 << 5242841 << -10 << 10 << 1.0 << EDF_ERR_RECORD_TOO_LARGE;
        // The annotation signal counts towards the 640 signals a file may have. 640 channels can
        // thus be opened, but the first write refuses them once the annotation signal is added.
        QTest::newRow("most signals") << 1 << 639 << 1 << -10 << 10 << 1.0 << 0;
        QTest::newRow("too many with annotations") << 1 << 640 << 1 << -10 << 10 << 1.0 << EDF_ERR_TOO_MANY_SIGNALS;
    }
    void headerErrors()
    {
        QFETCH(int, kind);
        QFETCH(int, signalCount);
        QFETCH(int, samples);
        QFETCH(int, digitalMin);
        QFETCH(int, digitalMax);
        QFETCH(double, physicalMax);
        QFETCH(int, result);
        const QString file = path(QStringLiteral("errors.edf"));
        const int handle = edf_open_for_writing(QFile::encodeName(file).constData(), kind, signalCount);
        QVERIFY(handle >= 0);
        for (int i = 0; i < signalCount; ++i) {
            edf_set_signal_sample_rate(handle, i, samples);
            edf_set_signal_digital_min(handle, i, digitalMin);
            edf_set_signal_digital_max(handle, i, digitalMax);
            edf_set_signal_physical_max(handle, i, physicalMax);
        }
        // The row without samples still gets one element, so that data() points at a real value.
        // One buffer is enough for 639 signals too, because just the first signal is written and
        // the close completes the record.
        std::vector<double> record(size_t(std::max(samples, 1)), 0.0);
        QCOMPARE(edf_write_signal_record(handle, record.data()), result);
        if (result != 0)
            QCOMPARE(QFileInfo(file).size(), 0);   // nothing written
        // After a refused header the close reports the same error again, so a caller who looks
        // only at the close still learns of it.
        QCOMPARE(edf_close_handle(handle), result == 0 ? 0 : result);
        QCOMPARE(edf_close_handle(handle), EDF_ERROR);    // the slot is free either way
    }

    void settersRefused()
    {
        const QString file = path(QStringLiteral("setters.edf"));
        const int h = edf_open_for_writing(QFile::encodeName(file).constData(), EDF_KIND_EDFPLUS, 1);
        QVERIFY(h >= 0);
        // These labels mark the annotation signals for a reader. An ordinary channel may not begin
        // with one, even behind a leading space or with more text after it, while the shorter name
        // below is an ordinary label.
        QCOMPARE(edf_set_signal_label(h, 0, "EDF Annotations"), EDF_ERROR);
        QCOMPARE(edf_set_signal_label(h, 0, " BDF Annotations x"), EDF_ERROR);
        QCOMPARE(edf_set_signal_label(h, 0, "EDF Annotation"), 0);
        // One channel was opened, so 0 is the only valid signal index.
        QCOMPARE(edf_set_signal_label(h, 1, "A"), EDF_ERROR);
        QCOMPARE(edf_set_signal_label(h, -1, "A"), EDF_ERROR);
        // EDF samples have 16 bits, and both limits lie one step outside their range.
        QCOMPARE(edf_set_signal_digital_min(h, 0, -32769), EDF_ERROR);
        QCOMPARE(edf_set_signal_digital_max(h, 0, 32768), EDF_ERROR);
        QCOMPARE(edf_set_signal_sample_rate(h, 0, 0), EDF_ERROR);
        QCOMPARE(edf_set_signal_physical_max(h, 0, qInf()), EDF_ERROR);
        QCOMPARE(edf_set_patient_sex(h, -1), EDF_ERROR);
        QCOMPARE(edf_set_birth_date(h, 1799, 1, 1), EDF_ERROR);
        QCOMPARE(edf_set_birth_date(h, 3001, 1, 1), EDF_ERROR);
        QCOMPARE(edf_set_birth_date(h, 1980, 13, 1), EDF_ERROR);
        // The fixed date field stores two digits of the year, which EDF reads as 1985 to 2084.
        // These are the years next to that range.
        QCOMPARE(edf_set_start_date_time(h, 1984, 1, 1, 0, 0, 0), EDF_ERROR);
        QCOMPARE(edf_set_start_date_time(h, 2085, 1, 1, 0, 0, 0), EDF_ERROR);
        QCOMPARE(edf_set_start_date_time(h, 2020, 1, 1, 24, 0, 0), EDF_ERROR);
        QCOMPARE(edf_set_annotation_signal_count(h, 0), EDF_ERROR);
        QCOMPARE(edf_set_annotation_signal_count(h, 65), EDF_ERROR);
        QCOMPARE(edf_set_patient_name_text(h, nullptr), EDF_ERROR);
        // No other handle is open at this point, so h + 1 names an unused slot, and
        // EDF_MAX_HANDLES is the first number past the table.
        QCOMPARE(edf_set_patient_name_text(h + 1, "x"), EDF_ERROR);
        QCOMPARE(edf_set_patient_name_text(EDF_MAX_HANDLES, "x"), EDF_ERROR);
        // The refused calls above configured nothing, and the record below needs a sample count
        // and unequal limits. One channel with one sample per record lets a single call complete
        // the record.
        edf_set_signal_physical_min(h, 0, -1.0);
        edf_set_signal_physical_max(h, 0, 1.0);
        edf_set_signal_digital_min(h, 0, -1);
        edf_set_signal_digital_max(h, 0, 1);
        edf_set_signal_sample_rate(h, 0, 1);
        const double sample = 0.0;
        QCOMPARE(edf_write_signal_record(h, &sample), 0);
        // The header is on disk: every setter is refused from now on.
        QCOMPARE(edf_set_patient_name_text(h, "late"), EDF_ERROR);
        QCOMPARE(edf_set_signal_label(h, 0, "late"), EDF_ERROR);
        QCOMPARE(edf_set_annotation_signal_count(h, 2), EDF_ERROR);
        QCOMPARE(edf_set_start_date_time(h, 2020, 1, 1, 0, 0, 0), EDF_ERROR);
        QCOMPARE(edf_close_handle(h), 0);
        const QByteArray bytes = edftest::readAll(file);
        // The bytes show that the refusals changed nothing: the accepted label is still there
        // instead of the late one, and the patient name is still an X.
        QCOMPARE(bytes.mid(256, 16), QByteArray("EDF Annotation  "));
        QCOMPARE(bytes.mid(8, 8), QByteArray("X X X X "));
    }

    void openErrors()
    {
        const QByteArray file = QFile::encodeName(path(QStringLiteral("open.edf")));
        QCOMPARE(edf_open_for_writing(file.constData(), 2, 1), EDF_ERR_FILE_KIND);
        QCOMPARE(edf_open_for_writing(file.constData(), EDF_KIND_EDFPLUS, 641), EDF_ERR_SIGNAL_COUNT);
        QCOMPARE(edf_open_for_writing(file.constData(), EDF_KIND_EDFPLUS, -1), EDF_ERR_SIGNAL_COUNT);
        QCOMPARE(edf_open_for_writing(QFile::encodeName(path("missing/x.edf")).constData(), 1, 1),
                 EDF_ERR_CANNOT_OPEN);
        // This handle stays open through the checks that follow. They need a path that is in use
        // and one slot of the table that is taken.
        const int first = edf_open_for_writing(file.constData(), EDF_KIND_EDFPLUS, 1);
        QVERIFY(first >= 0);
        QCOMPARE(edf_open_for_writing(file.constData(), EDF_KIND_BDFPLUS, 1), EDF_ERR_ALREADY_OPEN);
        auto info = std::make_unique<edf_file_info_struct>();
        // A failed open for reading returns -1 whatever the cause, and the error code is left in
        // file_type.
        QCOMPARE(edf_open_for_reading(file.constData(), info.get(), 2), -1);
        QCOMPARE(info->file_type, EDF_ERR_ALREADY_OPEN);

        QList<int> handles{first};
        // The loop starts at 1 because first already holds a slot, so the table is exactly full
        // when it ends.
        for (int i = 1; i < EDF_MAX_HANDLES; ++i) {
            handles << edf_open_for_writing(QFile::encodeName(path(QString::number(i))).constData(), 1, 1);
            QVERIFY(handles.last() >= 0);
        }
        QCOMPARE(edf_open_for_writing(QFile::encodeName(path("65")).constData(), 1, 1), EDF_ERR_TOO_MANY_FILES);
        QCOMPARE(edf_open_for_reading(file.constData(), info.get(), 2), -1);
        // This path is also open for writing, yet the full table is what gets reported, so the
        // free slot is looked for before the path is compared.
        QCOMPARE(info->file_type, EDF_ERR_TOO_MANY_FILES);
        // Closing a file without records tries to add one, and that fails for signals without a
        // sample count. The error is expected, and the slot has to become free all the same.
        for (int handle : handles)
            QCOMPARE(edf_close_handle(handle), EDF_ERR_SAMPLES_PER_RECORD);   // never configured
        // Opening the first path again shows that the failed closes gave back both the slots and
        // the path.
        QVERIFY(edf_open_for_writing(file.constData(), EDF_KIND_EDFPLUS, 1) >= 0);
    }

    void recordCountAtClose_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("onDisk");
        QTest::addColumn<QByteArray>("field");
        // No reader opens a file without records: one of zeros is added.
        QTest::newRow("none") << 0 << 1 << QByteArray("1       ");
        QTest::newRow("single digit") << 7 << 7 << QByteArray("7       ");
        QTest::newRow("two digits") << 12 << 12 << QByteArray("12      ");
    }
    void recordCountAtClose()
    {
        QFETCH(int, records);
        QFETCH(int, onDisk);
        QFETCH(QByteArray, field);
        const QString file = path(QStringLiteral("count.edf"));
        const QList<edftest::Signal> channels = {plain("A", 2)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        // With zero records this call writes nothing, so in that row the header too is written by
        // the close.
        QCOMPARE(edftest::writeRecords(handle, channels, records, [](int, long long) { return 0.0; }), 0);
        QCOMPARE(edf_close_handle(handle), 0);
        const QByteArray bytes = edftest::readAll(file);
        QCOMPARE(bytes.mid(236, 8), field);
        // Each record has two 2-byte samples and 120 annotation bytes. Twelve records give 768 +
        // 12 * 124 = 2256 bytes, and the row without records still gives 768 + 124 = 892.
        QCOMPARE(bytes.size(), 768 + onDisk * (4 + 120));
    }

    // A writer that dies leaves a file that declares the records it holds.
    void recordCountKeptWhileWriting()
    {
        const QString file = path(QStringLiteral("counted.edf"));
        const QList<edftest::Signal> channels = {plain("A", 2), plain("B", 3)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        QCOMPARE(edftest::writeRecords(handle, channels, 1, [](int, long long) { return 0.0; }), 0);
        // The file is read while the handle is still open, so the record and its count must
        // already have left the writer's buffers.
        QCOMPARE(edftest::readAll(file).mid(236, 8), QByteArray("1       "));
        QCOMPARE(edftest::writeRecords(handle, channels, 11, [](int, long long) { return 0.0; }), 0);
        // These are the samples of A alone. The thirteenth record lacks B, so it must show neither
        // in the count nor in the size.
        const double half[2] = {1.0, 2.0};
        QCOMPARE(edf_write_signal_record(handle, half), 0);
        const QByteArray bytes = edftest::readAll(file);
        QCOMPARE(bytes.mid(236, 8), QByteArray("12      "));
        // Each record reaches the file whole with its count; the half record
        // is still on its way.
        QCOMPARE(bytes.size(), 256 * 4 + 12 * (10 + 120));
        QCOMPARE(edf_close_handle(handle), 0);
    }

    // An annotation goes with the next record written, behind the record's
    // time keeping; what is queued after the last record goes into the free
    // room of the records written.
    void annotationsWrittenWithTheRecords()
    {
        const QString file = path(QStringLiteral("annotations.edf"));
        const QList<edftest::Signal> channels = {plain("A", 2)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        // With two signals the test can see an annotation move on to the second one when the first
        // has no room left.
        QCOMPARE(edf_set_annotation_signal_count(handle, 2), 0);
        // Onset and duration are counted in units of 100 microseconds, so 15000 is 1.5 seconds.
        // The text is checked as well: its tab is expected back as a dot.
        QCOMPARE(edf_queue_annotation(handle, 15000, 0, "tab\there"), 0);
        QCOMPARE(edftest::writeRecords(handle, channels, 1, [](int, long long) { return 0.0; }), 0);

        const qint64 header = 256 * 4;
        const qint64 record = 4 + 240;
        // The file is read anew on each call, so the same helper shows its state while the handle
        // is open and again after the close.
        auto signal = [&](int r, int a) {
            return edftest::readAll(file).mid(header + r * record + 4 + a * 120, 120);
        };
        auto filled = [](QByteArray text) { return text + QByteArray(120 - text.size(), '\0'); };
        // On disk with its record, before the file is closed.
        QCOMPARE(signal(0, 0), filled(QByteArray("+0\x14\x14\0+1.500000\x15" "0\x14tab.here\x14", 27)));
        QCOMPARE(signal(0, 1), filled({}));

        // Annotation texts are UTF-8, so the two bytes of the letter stay as they are, while the
        // delete character becomes a dot as it does in the header.
        QCOMPARE(edf_queue_annotation(handle, 20001, 12345, "del\x7f and \xc3\xa4"), 0);
        // A duration of -1 means none is given, and the \x15 part is left out. A duration of 0 is
        // still written, as the first annotation showed.
        QCOMPARE(edf_queue_annotation(handle, 0, -1, "no duration"), 0);
        QCOMPARE(edftest::writeRecords(handle, channels, 1, [](int, long long) { return 0.0; }), 0);
        QCOMPARE(signal(1, 0), filled(QByteArray("+1\x14\x14\0+2.000100\x15" "1.234500\x14" "del. and \xc3\xa4\x14\0"
                                                 "+0\x14no duration\x14",
                                                 52)));
        // 39 bytes and a 2-byte character: kept out whole rather than split at 40.
        const QByteArray longText = QByteArray(39, 'x') + "\xc3\xa4";
        // 600000 units are 60 whole seconds, which are written without decimals, whereas the
        // duration of 10 units becomes 0.001000.
        QCOMPARE(edf_queue_annotation(handle, 600000, 10, longText.constData()), 0);
        QCOMPARE(edf_queue_annotation(handle, 5, 0, "after the last record"), 0);
        // A refused annotation never enters the queue, so it does not count as unwritten at the
        // close either.
        QCOMPARE(edf_queue_annotation(handle, -1, 0, "refused"), EDF_ERROR);
        long long unwritten = -1;
        QCOMPARE(edf_close_writing(handle, &unwritten), 0);
        QCOMPARE(unwritten, 0);

        // The last record's first signal has room for the first of them; the
        // second does not fit behind it and goes to the next signal.
        QCOMPARE(signal(1, 0),
                 filled(QByteArray("+1\x14\x14\0+2.000100\x15" "1.234500\x14" "del. and \xc3\xa4\x14\0"
                                   "+0\x14no duration\x14\0+60\x15" "0.001000\x14",
                                   66)
                        + QByteArray(39, 'x') + QByteArray("\x14", 1)));
        QCOMPARE(signal(1, 1), filled(QByteArray("+0.000500\x15" "0\x14" "after the last record\x14", 34)));
        // No record was added for the late annotations, since the free room was enough.
        QCOMPARE(edftest::readAll(file).size(), header + 2 * record);

        // What we wrote reads back as annotations, in file order.
        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(file).constData(), info.get(), 2), 0);
        QCOMPARE(info->annotation_count, 5);
        const char *texts[] = {"tab.here", "del. and \xc3\xa4", "no duration", nullptr, "after the last record"};
        for (int i = 0; i < 5; ++i) {
            // The shortened text has no entry in the list, because its bytes were compared above.
            // Its position still counts, so the annotation behind it must be number 4.
            edf_annotation_struct a;
            QCOMPARE(edf_read_annotation_entry(info->handle, i, &a), 0);
            if (texts[i])
                QCOMPARE(a.annotation, texts[i]);
        }
        edf_close_handle(info->handle);
    }

    // A burst of annotations larger than a record holds spreads over the
    // following records in the order queued; only what no record has room
    // for at close is lost, and the close says how many.
    void annotationsSpillIntoFollowingRecords_data()
    {
        QTest::addColumn<int>("records");
        QTest::addColumn<int>("queued");
        QTest::addColumn<long long>("unwritten");
        // "+N.500000\x15" "0\x14note NN\x14\0" is 21 bytes: five fit each
        // 120-byte signal (also behind a time keeping), ten each record.
        QTest::newRow("one record holds them") << 3 << 9 << 0LL;
        // Three records of ten annotations are used to the last place, so one more per signal
        // would already be lost.
        QTest::newRow("three records full") << 3 << 30 << 0LL;
        QTest::newRow("more than three records hold") << 3 << 33 << 3LL;
    }
    void annotationsSpillIntoFollowingRecords()
    {
        QFETCH(int, records);
        QFETCH(int, queued);
        QFETCH(long long, unwritten);
        const QString file = path(QStringLiteral("burst.edf"));
        const QList<edftest::Signal> channels = {plain("A", 2)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        QCOMPARE(edf_set_annotation_signal_count(handle, 2), 0);
        for (int i = 0; i < queued; ++i) {
            // Numbers from 10 upwards have two digits in each row, and i % 10 below keeps the
            // seconds to one digit. Each annotation therefore takes the same 21 bytes on which the
            // expected counts rest.
            const QByteArray text = "note " + QByteArray::number(10 + i);
            QCOMPARE(edf_queue_annotation(handle, 5000 + 10000LL * (i % 10), 0, text.constData()), 0);
        }
        QCOMPARE(edftest::writeRecords(handle, channels, records, [](int, long long) { return 0.0; }), 0);
        long long lost = -1;
        // Lost annotations make the close return an error, but the file is finished all the same
        // and is opened and checked below.
        QCOMPARE(edf_close_writing(handle, &lost), unwritten ? EDF_ERR_ANNOTATIONS_NOT_WRITTEN : 0);
        QCOMPARE(lost, unwritten);

        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(file).constData(), info.get(), 2), 0);
        QCOMPARE(info->data_records, records);
        QCOMPARE(info->annotation_count, queued - unwritten);
        // The annotations are compared from the first one queued, so those left out have to be the
        // last ones, and none may be missing in between.
        for (int i = 0; i < info->annotation_count; ++i) {
            edf_annotation_struct a;
            QCOMPARE(edf_read_annotation_entry(info->handle, i, &a), 0);
            QCOMPARE(a.annotation, "note " + QByteArray::number(10 + i));
            // Reading reports the onset in units of 100 nanoseconds, a thousandth of the unit used
            // for queueing: 5000 comes back as 5000000, half a second.
            QCOMPARE(a.onset, 5000000LL + 10000000LL * (i % 10));
        }
        edf_close_handle(info->handle);
    }

    void annotationSignalBytes_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bytes");
        QTest::addColumn<int>("result");
        QTest::addColumn<QByteArray>("samples");
        // Zero means that the setter is not called. The default of 120 bytes is 60 samples in EDF+
        // and 40 in BDF+, because the header counts samples and not bytes.
        QTest::newRow("EDF+ default") << EDF_KIND_EDFPLUS << 0 << 0 << QByteArray("60      ");
        QTest::newRow("BDF+ default") << EDF_KIND_BDFPLUS << 0 << 0 << QByteArray("40      ");
        QTest::newRow("EDF+ larger") << EDF_KIND_EDFPLUS << 240 << 0 << QByteArray("120     ");
        QTest::newRow("BDF+ larger") << EDF_KIND_BDFPLUS << 243 << 0 << QByteArray("81      ");
        // 118 is a whole number of 2-byte samples, so it can only be refused for being too small.
        // The refused size leaves the default in place, which is why 60 is expected.
        QTest::newRow("below one annotation") << EDF_KIND_EDFPLUS << 118 << EDF_ERROR << QByteArray("60      ");
        // The size must be a multiple of the sample width: 241 is odd, and 242 in the next row
        // does not divide by 3, while 243 does.
        QTest::newRow("half an EDF sample") << EDF_KIND_EDFPLUS << 241 << EDF_ERROR << QByteArray("60      ");
        QTest::newRow("part of a BDF sample") << EDF_KIND_BDFPLUS << 242 << EDF_ERROR << QByteArray("40      ");
    }
    void annotationSignalBytes()
    {
        QFETCH(int, kind);
        QFETCH(int, bytes);
        QFETCH(int, result);
        QFETCH(QByteArray, samples);
        const QString file = path(QStringLiteral("sized.edf"));
        const QList<edftest::Signal> channels = {plain("A", 2)};
        const int handle = edftest::openWriter(file, kind, channels);
        if (bytes)
            QCOMPARE(edf_set_annotation_signal_bytes(handle, bytes), result);
        QCOMPARE(edf_queue_annotation(handle, 0, 0, "x"), 0);
        QCOMPARE(edftest::writeRecords(handle, channels, 2, [](int, long long) { return 0.0; }), 0);
        // The size itself is valid, as a row above shows, so this refusal comes from the header
        // already being on disk.
        QCOMPARE(edf_set_annotation_signal_bytes(handle, 240), EDF_ERROR); // after the first record
        QCOMPARE(edf_close_handle(handle), 0);
        const QByteArray written = edftest::readAll(file);
        // The samples column starts 216 bytes per signal into the signal header, and the extra 8
        // step over the channel's entry to the annotation signal.
        QCOMPARE(written.mid(256 + 2 * 216 + 8, 8), samples);
        const int sampleBytes = kind == EDF_KIND_BDFPLUS ? 3 : 2;
        // For BDF+ with 243 bytes this is 768 + 2 * (6 + 243) = 1266, so the larger signal must be
        // present in both records and not just in the header.
        QCOMPARE(written.size(), 768 + 2 * (2 * sampleBytes + samples.trimmed().toInt() * sampleBytes));
        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(file).constData(), info.get(), 2), 0);
        QCOMPARE(info->annotation_count, 1);
        edf_close_handle(info->handle);
    }

    void recordDuration_data()
    {
        QTest::addColumn<qint64>("units");   // 100 ns
        QTest::addColumn<QByteArray>("field");
        QTest::addColumn<QByteArray>("thirdOnset");
        QTest::newRow("default") << qint64(0) << QByteArray("1       ") << QByteArray("+2");
        // The third record starts two durations after the first, so 0.3 seconds give an onset of
        // 0.6.
        QTest::newRow("0.3 s") << qint64(3000000) << QByteArray("0.3     ") << QByteArray("+0.6");
        QTest::newRow("2 s") << qint64(20000000) << QByteArray("2       ") << QByteArray("+4");
        // 1234560 units are 0.123456 seconds, which fills the 8-character header field exactly.
        // The onset in the annotation signal is not bound to that width.
        QTest::newRow("8 digits") << qint64(1234560) << QByteArray("0.123456") << QByteArray("+0.246912");
    }
    // A copy of a record keeps its records: the duration reaches the header
    // and every record's time keeping, and reads back exactly.
    void recordDuration()
    {
        QFETCH(qint64, units);
        QFETCH(QByteArray, field);
        QFETCH(QByteArray, thirdOnset);
        const QString file = path(QStringLiteral("duration.edf"));
        const QList<edftest::Signal> channels = {plain("A", 2)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        if (units > 0)
            QCOMPARE(edf_set_datarecord_duration(handle, units), 0);
        QCOMPARE(edftest::writeRecords(handle, channels, 3, [](int, long long) { return 0.0; }), 0);
        QCOMPARE(edf_set_datarecord_duration(handle, 10000000), EDF_ERROR); // header written
        QCOMPARE(edf_close_handle(handle), 0);

        const QByteArray bytes = edftest::readAll(file);
        QCOMPARE(bytes.mid(244, 8), field);
        const qint64 header = 256 * 3;
        const qint64 record = 4 + 120;
        // The two separators belong to the comparison, or +0.6 would also match a longer onset
        // such as +0.61. The text starts behind two whole records and the 4 sample bytes of the
        // third.
        QVERIFY(bytes.mid(header + 2 * record + 4).startsWith(thirdOnset + "\x14\x14"));

        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(file).constData(), info.get(), 2), 0);
        QCOMPARE(info->record_duration, units > 0 ? units : qint64(10000000));
        QCOMPARE(info->data_records, 3);
        edf_close_handle(info->handle);
    }

    void recordDurationRefused()
    {
        const QString file = path(QStringLiteral("duration-refused.edf"));
        const int h = edf_open_for_writing(QFile::encodeName(file).constData(), EDF_KIND_EDFPLUS, 1);
        QVERIFY(h >= 0);
        QCOMPARE(edf_set_datarecord_duration(h, 0), EDF_ERROR);
        QCOMPARE(edf_set_datarecord_duration(h, -3000000), EDF_ERROR);
        // "0.0000001" and "0.1234567" do not fit the 8-character field.
        QCOMPARE(edf_set_datarecord_duration(h, 1), EDF_ERROR);
        QCOMPARE(edf_set_datarecord_duration(h, 1234567), EDF_ERROR);
        // This duration is accepted in the test above, so the refusal here is due to the unused
        // handle.
        QCOMPARE(edf_set_datarecord_duration(h + 1, 3000000), EDF_ERROR);
        // The channel was never given a sample count, so the close cannot succeed. It is called to
        // free the slot, and its result is left unchecked.
        edf_close_handle(h);
    }

    // Records long enough for the conversion to run several samples at a time,
    // with and without the optional instruction sets: every stored code is the
    // plain definition's (scale, clip, truncate toward zero, not-a-number as
    // 0), whatever its place in the record.
    void everySampleOfALongRecordStoredExactly_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("optionalInstructions");
        QTest::newRow("EDF+") << int(EDF_KIND_EDFPLUS) << false;
        QTest::newRow("EDF+, optional instructions") << int(EDF_KIND_EDFPLUS) << true;
        QTest::newRow("BDF+") << int(EDF_KIND_BDFPLUS) << false;
        QTest::newRow("BDF+, optional instructions") << int(EDF_KIND_BDFPLUS) << true;
    }
    void everySampleOfALongRecordStoredExactly()
    {
        QFETCH(int, kind);
        QFETCH(bool, optionalInstructions);
        // The switch outlives this test, so the guard below turns the instructions on again even
        // when a failed check returns early.
        CpuFeatures::allowOptional(optionalInstructions);
        const auto restore = qScopeGuard([] { CpuFeatures::allowOptional(true); });
        const bool bdf = kind == EDF_KIND_BDFPLUS;
        // 517 and 1031 leave a remainder when divided by 2, 4, 8 or 16, so the samples left over
        // after the last full group are converted and checked too.
        edftest::Signal skewed = plain("B", 517);
        skewed.physicalMin = -300.0;
        skewed.physicalMax = 5000.25;
        // Uneven limits give an offset other than the 0.5 of the default ranges, about 773.6 in
        // the EDF case. In BDF this channel uses the full 24 bits, while A keeps its 16-bit range.
        skewed.digitalMin = bdf ? -8388608 : -1000;
        skewed.digitalMax = bdf ? 8388607 : 3000;
        const QList<edftest::Signal> channels = {plain("A", 1031), skewed};
        auto step = [](const edftest::Signal &s) {
            return (s.physicalMax - s.physicalMin) / (s.digitalMax - s.digitalMin);
        };
        // The offset is what must be subtracted after dividing by the step, so that the physical
        // maximum lands on the digital maximum.
        auto offset = [&](const edftest::Signal &s) { return s.physicalMax / step(s) - s.digitalMax; };
        // Plain values, values on and one bit beside the digital steps (where
        // truncation turns), beyond the range, and the odd ones.
        auto value = [&](int signal, long long i) {
            const edftest::Signal &s = channels[signal];
            // Solves the conversion backwards for the digital value i % 4001 - 2000, so dividing
            // by the step again gives a whole number up to rounding.
            const double onStep = (double(i % 4001) - 2000.0 + offset(s)) * step(s);
            // Nine kinds share no factor with 2, 4 or 8, so as i grows each kind passes through
            // each position of a group converted together.
            switch (i % 9) {
            case 0: return 1900.0 * std::sin(double(i) * 0.37);
            case 1: return onStep;
            case 2: return std::nextafter(onStep, 1e300);
            case 3: return std::nextafter(onStep, -1e300);
            case 4: return i % 2 ? 1e9 : -1e12;
            case 5: return qQNaN();
            case 6: return i % 2 ? qInf() : -qInf();
            case 7: return i % 2 ? -0.0 : s.physicalMax;
            default: return double(float(s.physicalMin + double(i) * 0.731));
            }
        };
        const QString file = path(bdf ? QStringLiteral("long.bdf") : QStringLiteral("long.edf"));
        QVERIFY(edftest::writeFile(file, kind, channels, 2, [&](int signal, long long i) {
            return value(signal, i);
        }));

        const QByteArray bytes = edftest::readAll(file);
        const int width = bdf ? 3 : 2;
        const qsizetype recordBytes = (1031 + 517) * width + 120;
        qsizetype at = 256 * 4;
        for (int record = 0; record < 2; ++record) {
            for (int signal = 0; signal < 2; ++signal) {
                const edftest::Signal &s = channels[signal];
                for (int k = 0; k < s.samplesPerRecord; ++k) {
                    // The index continues across records in the same way as in writeRecords, so
                    // the value computed here is the one that was written.
                    double physical = value(signal, qint64(record) * s.samplesPerRecord + k);
                    if (std::isnan(physical))
                        physical = 0.0;
                    // The division and subtraction keep the order of the definition. For values
                    // one bit beside a step, a rearranged formula could round differently and
                    // truncate to the neighbouring code.
                    const double digital = physical / step(s) - offset(s);
                    // The limits are tested before the cast, because converting an infinity or 1e9
                    // divided by a small step to int is undefined in C++.
                    const int expected = digital >= s.digitalMax   ? s.digitalMax
                                         : digital <= s.digitalMin ? s.digitalMin
                                                                   : int(digital);
                    const uchar *stored = reinterpret_cast<const uchar *>(bytes.constData()) + at;
                    int code = stored[0] | (stored[1] << 8);
                    // The top byte carries the sign. With 00 80 ff the lower two bytes give 32768,
                    // and joined with -65536 they make -32768. For EDF the cast to qint16 does the
                    // same for two bytes.
                    code = width == 3 ? code | (qint8(stored[2]) * 65536) : qint16(code);
                    // A plain comparison with QFAIL names the record, signal and sample, which a
                    // failed QCOMPARE on two codes would not.
                    if (code != expected)
                        QFAIL(qPrintable(QStringLiteral("record %1, signal %2, sample %3: %4 stored, %5 expected")
                                             .arg(record).arg(signal).arg(k).arg(code).arg(expected)));
                    at += width;
                }
            }
            at += 120;
        }
        // The walk has to end where the sizes say it should, 1024 + 2 * 3216 = 7456 for EDF+, so
        // no sample was skipped or read twice.
        QCOMPARE(at, 256 * 4 + 2 * recordBytes);
        QCOMPARE(bytes.size(), at);
    }

    // A caller that stops in the middle of a record would leave a file a few
    // bytes off its size: the record is completed with zeros instead.
    void halfRecordCompletedAtClose()
    {
        const QString file = path(QStringLiteral("half.edf"));
        const QList<edftest::Signal> channels = {plain("A", 3), plain("B", 2)};
        const int handle = edftest::openWriter(file, EDF_KIND_EDFPLUS, channels);
        QCOMPARE(edftest::writeRecords(handle, channels, 1, [](int, long long) { return 1000.0; }), 0);
        const double a[3] = {1000.0, 1000.0, 1000.0};
        // This completes A in the second record and leaves B missing, which the close has to fill
        // in.
        QCOMPARE(edf_write_signal_record(handle, a), 0);
        QCOMPARE(edf_close_handle(handle), 0);

        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(file).constData(), info.get(), 2), 0);
        QCOMPARE(info->data_records, 2);
        double b[4];
        // B has two samples per record, so the first two come from the whole record and the last
        // two are the ones filled in at the close.
        QCOMPARE(edf_read_signal_physical(info->handle, 1, 4, b), 4);
        QCOMPARE(b[1], (16383 + 0.5) * 4000.0 / 65535);   // 1000 uV, truncated to a digital step
        // A stored 0 reads back as 0.5 * 4000 / 65535, about 0.03, and not as exactly zero. The
        // tolerance is a little more than one digital step of 0.061.
        QVERIFY(qAbs(b[2]) < 0.07 && qAbs(b[3]) < 0.07);
        edf_close_handle(info->handle);
    }

    void writeRefusals()
    {
        const double sample = 0.0;
        QCOMPARE(edf_write_signal_record(-1, &sample), EDF_ERROR);
        QCOMPARE(edf_write_signal_record(EDF_MAX_HANDLES, &sample), EDF_ERROR);
        const QString file = path(QStringLiteral("empty.edf"));
        // A file may have no ordinary channels at all and hold just annotations. It has no signal
        // that could take samples, so the write below is refused.
        const int handle = edf_open_for_writing(QFile::encodeName(file).constData(), EDF_KIND_EDFPLUS, 0);
        QVERIFY(handle >= 0);
        QCOMPARE(edf_write_signal_record(handle, &sample), EDF_ERROR);
        QCOMPARE(edf_queue_annotation(handle, 0, 0, "only annotations"), 0);
        QCOMPARE(edf_close_handle(handle), 0);
        // One record of annotation signals, which carries the annotation.
        QCOMPARE(edftest::readAll(file).size(), 512 + 120);
        auto info = std::make_unique<edf_file_info_struct>();
        QCOMPARE(edf_open_for_reading(QFile::encodeName(file).constData(), info.get(), 2), 0);
        QCOMPARE(info->signal_count, 0);
        QCOMPARE(info->annotation_count, 1);
        edf_close_handle(info->handle);
    }

private:
    // Lives as long as the test object and removes its files with it, so files stay available from
    // one step of a test to the next without any cleanup of their own.
    QTemporaryDir m_dir;
};

// The tests need no window system, so this main creates a QCoreApplication. The moc output is
// included below because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_EdfWriting)
#include "EdfWritingTest.moc"
