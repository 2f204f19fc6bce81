#include <QtTest>

#include "DeviationChart.h"
#include "EDFWriter.h"
#include "ExportJob.h"
#include "FontableWidget.h"
#include "PoincarePlot.h"
#include "PulseRangeStatsViewer.h"
#include "RRSpectrumWidget.h"
#include "RRStatTable.h"
#include "RecordReportPdf.h"
#include "RhythmogrammWidget.h"
#include "ScriptedMessageBoxes.h"
#include "ScriptedRecordsDialogs.h"
#include "StyleHelper.h"
#include "UrlCatcher.h"
#include "support/PanelTestSupport.h"
#include "support/PdfPages.h"
#include "support/RecordsFixture.h"

#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// Waits for the report started to be written (on a worker); true at once
// for one that never started.
bool reportEnded(ExportJob *started)
{
    const QPointer<ExportJob> job(started);
    return QTest::qWaitFor([&] { return !job; }, 30000);
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The one-page A2 report of an open record: the file it writes (one page),
// the header kept within its rectangle, the name it proposes, its refusal to
// write over the record's files, and the page itself rendered for a person
// to look at.
class tst_RecordReportPdf : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(recordstest::useApplicationLook());
        // The panels' and the header's size as the program's start sets it.
        FontableWidget::defaultFontSize = 12;
        QVERIFY(m_dir.isValid());
        m_experiment = kavtest::openRecord100(m_dir.path(), KavrolinthCommon::MS);
        QVERIFY(m_experiment);
        m_experiment->setPatientName(QStringLiteral("Subject 100"));
        m_experiment->setPatientComment(QStringLiteral("MIT-BIH, lead MLII"));
        m_record = m_dir.filePath(QStringLiteral("mitdb-100.edf"));

        // The panels as the records page holds them, in its order, inside
        // the page (not shown: the report does not need the screen).
        m_page = std::make_unique<QWidget>();
        auto *poincare = new PoincarePlot(m_page.get());
        poincare->setAutoScale(true);
        m_panels = {new RhythmogrammWidget(m_page.get()), poincare,
                    new RRSpectrumWidget(m_page.get()),   new RRStatTable(m_page.get()),
                    new PulseRangeStatsViewer(m_page.get()), new DeviationChart(m_page.get())};
        for (BaseDataSequenceWidget *panel : std::as_const(m_panels)) {
            panel->setDimension(KavrolinthCommon::MS);
            panel->setExperiment(m_experiment.get());
            panel->resize(400, 300);
        }
    }

    void cleanupTestCase()
    {
        for (BaseDataSequenceWidget *panel : std::as_const(m_panels))
            panel->setExperiment(nullptr);
        m_page.reset();
    }

    void proposedName_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("edf") << "/d/rec.edf" << "/d/rec.pdf";
        QTest::newRow("bdf") << "/d/rec.bdf" << "/d/rec.pdf";
        QTest::newRow("upper case") << "/d/REC.EDF" << "/d/REC.pdf";
        QTest::newRow("only the last suffix") << "/d/x.edf.bdf" << "/d/x.edf.pdf";
        QTest::newRow("no record suffix") << "/d/rec" << "/d/rec.pdf";
    }
    void proposedName()
    {
        QFETCH(QString, record);
        QFETCH(QString, proposed);
        QCOMPARE(RecordReportPdf::proposedName(record), proposed);
    }

    void writesOnePageAndOpensIt()
    {
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        const QString target = m_dir.filePath(QStringLiteral("report.pdf"));
        dialogs.fileAnswer = target;
        QVERIFY(reportEnded(RecordReportPdf::exportReportPdf(m_record, m_experiment.get(), m_panels)));

        QCOMPARE(dialogs.fileRequests.size(), 1);
        QCOMPARE(dialogs.fileRequests.first().caption, QStringLiteral("Export PDF"));
        QCOMPARE(dialogs.fileRequests.first().start, m_dir.filePath(QStringLiteral("mitdb-100.pdf")));
        QCOMPARE(dialogs.fileRequests.first().filter, QStringLiteral("*.pdf"));
        QCOMPARE(boxes.shown().size(), 0);
        QCOMPARE(urls.urls, QList<QUrl>{QUrl::fromLocalFile(target)});
        QCOMPARE(recordstest::pdfPages(target), 1);
        // A2 portrait.
        const QByteArray pdf = readAll(target);
        QVERIFY2(pdf.contains("/MediaBox [0 0 1190") || pdf.contains("/MediaBox [0 0 1191"), pdf.left(600).constData());
    }

    void cancelledOrRefused_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("warned");
        QTest::newRow("cancelled") << "" << false;
        QTest::newRow("the record") << "mitdb-100.edf" << true;
        QTest::newRow("its settings") << "mitdb-100.edf.settings" << true;
    }
    void cancelledOrRefused()
    {
        QFETCH(QString, answer);
        QFETCH(bool, warned);
        const QString settings = m_record + QStringLiteral(".settings");
        if (!QFile::exists(settings)) {
            QFile file(settings);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("<settings/>");
        }
        const QString chosen = answer.isEmpty() ? QString() : m_dir.filePath(answer);
        const QByteArray before = readAll(chosen);
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        dialogs.fileAnswer = chosen;
        QVERIFY(reportEnded(RecordReportPdf::exportReportPdf(m_record, m_experiment.get(), m_panels)));
        QCOMPARE(boxes.shown().size(), warned ? 1 : 0);
        QVERIFY(urls.urls.isEmpty());
        if (!chosen.isEmpty()) {
            QCOMPARE(readAll(chosen), before);
            QVERIFY(boxes.last().text.contains(QDir::toNativeSeparators(chosen)));
        }
    }

    // A record of annotations alone (a hypnogram) has nothing for the panels
    // to draw: the report is refused, naming the record and why, before a
    // file is asked for, and nothing is written.
    void recordWithoutSignalIsRefused()
    {
        const QString record = m_dir.filePath(QStringLiteral("hypnogram.edf"));
        {
            EDFWriter writer(record, QList<QString>{}, 1, {}, {});
            QVERIFY(writer.isFileOpen());
            writer.addAnnotation(QStringLiteral("Sleep stage W"), 0, 300);
            QVERIFY(writer.close(true));
        }
        Experiment hypnogram(record, false);
        QVERIFY(hypnogram.dataProvider()->isValid());
        QVERIFY(!hypnogram.hasSignal());
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        const QString target = m_dir.filePath(QStringLiteral("hypnogram.pdf"));
        dialogs.fileAnswer = target;
        QVERIFY(reportEnded(RecordReportPdf::exportReportPdf(record, &hypnogram, m_panels)));

        QVERIFY(dialogs.fileRequests.isEmpty());
        QCOMPARE(boxes.shown().size(), 1);
        QCOMPARE(boxes.last().icon, QMessageBox::Warning);
        QCOMPARE(boxes.last().text, "Cannot make a report of the record:\n\"" + QDir::toNativeSeparators(record)
                                        + "\"\nReason: it has no signal channels, only annotations");
        QVERIFY(!QFile::exists(target));
        QVERIFY(urls.urls.isEmpty());
    }

    void unwritableFileIsReported()
    {
        const QString blocker = m_dir.filePath(QStringLiteral("blocker"));
        QVERIFY(recordstest::touch(blocker));
        ScriptedRecordsDialogs dialogs;
        ScriptedMessageBoxes boxes;
        kavtest::UrlCatcher urls({"file"});
        dialogs.fileAnswer = blocker + QStringLiteral("/report.pdf");
        QVERIFY(reportEnded(RecordReportPdf::exportReportPdf(m_record, m_experiment.get(), m_panels)));
        QCOMPARE(boxes.shown().size(), 1);
        QVERIFY(boxes.last().text.startsWith(QStringLiteral("Cannot save file '")));
        QVERIFY(urls.urls.isEmpty());
    }

    // The header alone, at the report's size: the file name on the left, the
    // subject on the right in grey, all of it within x < 400.
    void header_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<int>("greyLines");
        QTest::newRow("name and comment") << "A subject whose name is long enough" << "and a comment" << 2;
        QTest::newRow("short comment alone") << "" << "a short comment" << 1;
        // Wider than the room the name leaves: on two lines beside it.
        QTest::newRow("comment alone") << "" << "a comment that is rather long, as comments go, and it goes on" << 2;
        QTest::newRow("name alone") << "Named" << "" << 1;
    }
    void header()
    {
        QFETCH(QString, name);
        QFETCH(QString, comment);
        QFETCH(int, greyLines);
        Experiment subject(QString(), false);
        subject.setPatientName(name);
        subject.setPatientComment(comment);
        QImage page(RecordReportPdf::pageSize(), QImage::Format_ARGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            RecordReportPdf::paint(&painter, QStringLiteral("/records/2024.03.05-14.07.09.123.edf"), &subject, {});
        }
        const QRect ink = kavtest::inkBounds(page, page.rect(), Qt::white);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() >= 20 && ink.right() < 400 && ink.top() >= 20, qPrintable(QStringLiteral("%1,%2 %3x%4").arg(ink.x()).arg(ink.y()).arg(ink.width()).arg(ink.height())));
        const QRect grey = kavtest::colourBounds(page, QColor("#666666"), 60);
        // Right-aligned within the header; two lines stand taller than one.
        QVERIFY(grey.right() >= 390 && grey.right() < 400);
        QCOMPARE(grey.height() > 20, greyLines == 2);
    }

    // A long subject never covers the record's name: the name's pixels are
    // those of a header without a subject, the subject stays beside the
    // name in the header's band, right-aligned, and each of its lines (the
    // name, the comment) that does not fit ends with an ellipsis after a
    // whole word. A long name leaves the comment its room.
    void longSubjectLeavesTheNameWhole_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("comment");
        const QString file = QStringLiteral("/records/2026.12.16-04.05.36.edf");
        const QString long64 = QStringLiteral("Treadmill test, stage three, after a cup of coffee, electrode V5");
        QCOMPARE(long64.size(), 64);
        const QString long109 = QStringLiteral("Holter day of a subject with palpitations at night; electrodes "
                                               "re-attached at 14:20 after a shower, note kept");
        QCOMPARE(long109.size(), 109);
        QTest::newRow("64 characters") << file << QString() << long64;
        QTest::newRow("109 characters") << file << QString() << long109;
        QTest::newRow("a name and 109 characters") << file << QStringLiteral("Subject 100") << long109;
        QTest::newRow("a name of 64 characters and a comment") << file << long64 << long109;
        QTest::newRow("lines of its own") << file << QStringLiteral("Subject 100")
                                          << QStringLiteral("first\nsecond\nthird\nfourth");
        QTest::newRow("one long word") << file << QString() << QString(120, QChar('w'));
        QTest::newRow("a long file name") << QStringLiteral("/records/") + QString(70, QChar('n')) + ".edf"
                                          << QString() << long64;
        QTest::newRow("a file name of two lines, a name and a comment")
            << QStringLiteral("/records/Ivanov I. I., Holter day 2, after the second dose of the study drug, leads II and V5, at home.edf")
            << QStringLiteral("Ivanov I. I.") << long109;
    }
    void longSubjectLeavesTheNameWhole()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, comment);
        const auto render = [&file](const Experiment *subject) {
            QImage page(RecordReportPdf::pageSize(), QImage::Format_ARGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            RecordReportPdf::paint(&painter, file, subject, {});
            return page;
        };
        const QImage bare = render(nullptr);
        QVERIFY(!kavtest::inkBounds(bare, bare.rect(), Qt::white).isEmpty());
        Experiment subject(QString(), false);
        subject.setPatientName(name);
        subject.setPatientComment(comment);
        const QImage page = render(&subject);
        QVERIFY(kavtest::saveLook(page.copy(0, 0, 640, 120),
                                  QStringLiteral("report-header-%1").arg(QString(QTest::currentDataTag()).replace(' ', '-'))));

        QImage probe(8, 8, QImage::Format_ARGB32);
        QFont font(FontableWidget::defaultFontFamily);
        font.setPixelSize(int(FontableWidget::defaultFontSize));
        const QString text = name.isEmpty() ? comment : name + "\r\n" + comment;
        const QList<RecordReportPdf::HeaderLine> lines
            = RecordReportPdf::headerLines(font, &probe, QFileInfo(file).fileName(), text);
        QStringList fileLines;
        QStringList subjectLines;
        for (const RecordReportPdf::HeaderLine &line : lines) {
            (line.subject ? subjectLines : fileLines) << line.text;
            // Inside the header's band, which the intervallogram's plot
            // stays below.
            QVERIFY2(QRectF(RecordReportPdf::headerRect()).contains(line.rect),
                     qPrintable(line.text));
            // The name's lines as a header without a subject has them.
            if (!line.subject)
                QVERIFY2(page.copy(line.rect.toAlignedRect()) == bare.copy(line.rect.toAlignedRect()),
                         "the subject covers the name");
        }
        for (const RecordReportPdf::HeaderLine &line : lines)
            for (const RecordReportPdf::HeaderLine &other : lines)
                QVERIFY(&line == &other || line.subject == other.subject || !line.rect.intersects(other.rect));
        // Whole, broken at a blank (which the break takes) or inside a word.
        QCOMPARE(fileLines.join(QString()).remove(' '), QFileInfo(file).fileName().remove(' '));
        QVERIFY(!subjectLines.isEmpty());

        // What the subject adds to the page lies in the header.
        QRect added;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != bare.pixel(x, y))
                    added |= QRect(x, y, 1, 1);
        QVERIFY(!added.isEmpty());
        const QString where = QStringLiteral("%1,%2 %3x%4").arg(added.x()).arg(added.y()).arg(added.width()).arg(added.height());
        QVERIFY2(RecordReportPdf::headerRect().contains(added), qPrintable(where));

        // The words shown are the subject's, in its order; a line that stops
        // short ends with an ellipsis after a whole word (inside one only for
        // a word wider than the line); the name and the comment both show.
        const QChar ellipsis(0x2026);
        const auto words = [](const QString &t) { return t.simplified().split(' ', Qt::SkipEmptyParts); };
        const auto bare_ = [](QString word) {
            while (!word.isEmpty() && QStringLiteral(",;:").contains(word.back()))
                word.chop(1);
            return word;
        };
        const QStringList all = words(text);
        qsizetype next = 0;
        for (const QString &line : std::as_const(subjectLines)) {
            // A word wider than a line is broken where the line ends.
            if (all.size() == 1) {
                QString part = line;
                if (part.endsWith(ellipsis))
                    part.chop(1);
                QVERIFY2(all.first().contains(part), qPrintable(line));
                continue;
            }
            const QStringList shownWords = words(line);
            QVERIFY(!shownWords.isEmpty());
            for (qsizetype i = 0; i < shownWords.size(); ++i) {
                QString word = shownWords.at(i);
                const bool cut = word.endsWith(ellipsis);
                if (cut)
                    word.chop(1);
                if (word.isEmpty())
                    continue;
                while (next < all.size() && bare_(all.at(next)) != bare_(word))
                    ++next;
                QVERIFY2(next < all.size(), qPrintable(QStringLiteral("\"%1\" in: %2").arg(word, line)));
                ++next;
            }
        }
        if (!name.isEmpty())
            QVERIFY2(subjectLines.first().startsWith(words(name).first()), qPrintable(subjectLines.join('|')));
        QVERIFY2(subjectLines.join(' ').contains(words(comment).first().left(8)), qPrintable(subjectLines.join('|')));
    }

    // A file name of two lines: the subject's name and the comment are in
    // the report's text as a reader copies it out, also where the name
    // leaves too little room beside it on either line.
    void subjectBesideANameOfTwoLines_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("comment");
        QTest::addColumn<bool>("roomBeside"); // the name alone leaves a third of a line
        QTest::addColumn<int>("shownWords"); // of the name and of the comment, at least
        const QString russian = QStringLiteral("Крыса номер 5 контрольной группы, вторая неделя после введения "
                                               "препарата, повторная запись, электроды заменены.edf");
        const QString english = QStringLiteral("Holter day 2 of subject 17 after the second dose of the study drug, "
                                               "leads II and V5, recorded at home, electrodes replaced twice.edf");
        const QString roomy = QStringLiteral("Holter day 2 of subject 17 after the second dose of the study drug, "
                                             "leads II and V5, recorded at home.edf");
        QTest::newRow("Russian, a name and a comment") << russian << "Иванов И. И." << "Холтер, вторые сутки" << false << 2;
        QTest::newRow("Russian, a comment alone") << russian << "" << "Холтер, вторые сутки" << false << 2;
        QTest::newRow("Russian, a name alone") << russian << "Иванов И. И." << "" << false << 2;
        QTest::newRow("English, a name and a comment")
            << english << "Laboratory rat number 5 of the control group" << "after the second dose" << false << 2;
        QTest::newRow("English, a name alone") << english << "Laboratory rat number 5" << "" << false << 2;
        QTest::newRow("English, room beside the name")
            << roomy << "Laboratory rat number 5 of the control group" << "after the second dose" << true << 2;
        // A subject's name that alone fills the line the file name leaves:
        // it is cut, and the comment still has its share of the line.
        const QString russian104 = QStringLiteral("Крыса номер 5 контрольной группы, вторая неделя после введения "
                                                  "препарата, запись 12, электроды сняты.edf");
        const QString russian64 = QStringLiteral("Крыса номер 5 контрольной группы, вторая неделя, доза 2, самец 1");
        const QString english64 = QStringLiteral("Laboratory rat number 5 of the control group, second week, doses");
        QCOMPARE(russian104.size(), 104);
        QCOMPARE(russian64.size(), 64);
        QCOMPARE(english64.size(), 64);
        QTest::newRow("Russian, a name of 64 characters and a comment")
            << russian104 << russian64 << "Холтер, вторые сутки" << true << 1;
        QTest::newRow("Russian, a name of 64 characters and an English comment")
            << russian104 << russian64 << "Holter, second day" << true << 1;
        QTest::newRow("English, a name of 64 characters and a comment")
            << english << english64 << "after the second dose" << false << 1;
        QTest::newRow("English, a name of 64 characters and a Russian comment")
            << english << english64 << "Холтер, вторые сутки" << false << 1;
    }
    void subjectBesideANameOfTwoLines()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(QString, comment);
        QFETCH(bool, roomBeside);
        QFETCH(int, shownWords);
        QImage probe(8, 8, QImage::Format_ARGB32);
        QFont font(FontableWidget::defaultFontFamily);
        font.setPixelSize(int(FontableWidget::defaultFontSize));
        const QList<RecordReportPdf::HeaderLine> alone = RecordReportPdf::headerLines(font, &probe, file, QString());
        QCOMPARE(alone.size(), 2);
        const QRect header = RecordReportPdf::headerRect();
        QCOMPARE(header.right() + 1 - alone.last().rect.right() - 3 * QFontMetricsF(font, &probe).averageCharWidth()
                     >= header.width() / 3.0,
                 roomBeside);

        Experiment subject(QString(), false);
        subject.setPatientName(name);
        subject.setPatientComment(comment);
        const QByteArray pdf = RecordReportPdf::render(QStringLiteral("/records/") + file, &subject, {});
        QVERIFY(!pdf.isEmpty());
        const QString text = recordstest::pdfText(pdf).simplified();
        QVERIFY2(!text.isEmpty(), "pdftotext gave no text");
        QVERIFY2(text.contains(file.section(' ', 0, 2)), qPrintable(text));
        // Each begins as it is; one cut after a word loses the word's
        // comma to the ellipsis.
        for (const QString &part : {name, comment}) {
            QString shown = part.section(' ', 0, shownWords - 1);
            while (!shown.isEmpty() && QStringLiteral(",;:").contains(shown.back()))
                shown.chop(1);
            if (!part.isEmpty())
                QVERIFY2(text.contains(shown), qPrintable(part + QStringLiteral(" in: ") + text));
        }
    }

    // A record whose file name takes two lines, with a subject and a long
    // comment: the header keeps to its band, and every pixel of the panels
    // below it (the intervallogram's bars and grid first) is as a report
    // without a header paints it.
    void headerLeavesThePanelsWhole()
    {
        Experiment subject(QString(), false);
        subject.setPatientName(QStringLiteral("Ivanov I. I."));
        subject.setPatientComment(QStringLiteral("Holter day of a subject with palpitations at night; electrodes "
                                                 "re-attached at 14:20 after a shower, note kept"));
        const QString record = m_dir.filePath(QStringLiteral("Ivanov I. I., Holter day 2, after the second dose of "
                                                             "the study drug, leads II and V5, at home.edf"));
        const auto render = [this](const QString &path, const Experiment *experiment) {
            QImage page(RecordReportPdf::pageSize(), QImage::Format_ARGB32);
            page.fill(Qt::white);
            QPainter painter(&page);
            RecordReportPdf::paint(&painter, path, experiment, m_panels);
            return page;
        };
        const QImage panels = render(QString(), nullptr);
        const QImage page = render(record, &subject);
        QVERIFY(kavtest::saveLook(page.copy(0, 0, page.width(), 200), QStringLiteral("report-header-two-line-name")));
        QImage probe(8, 8, QImage::Format_ARGB32);
        QFont font(FontableWidget::defaultFontFamily);
        font.setPixelSize(int(FontableWidget::defaultFontSize));
        int fileLines = 0;
        for (const RecordReportPdf::HeaderLine &line :
             RecordReportPdf::headerLines(font, &probe, QFileInfo(record).fileName(), "Ivanov I. I.\r\nHolter"))
            fileLines += line.subject ? 0 : 1;
        QCOMPARE(fileLines, 2);

        // The header's pixels lie in its band; the panels' are untouched.
        QRect changed;
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                if (page.pixel(x, y) != panels.pixel(x, y))
                    changed |= QRect(x, y, 1, 1);
        QVERIFY(!changed.isEmpty());
        const QString where = QStringLiteral("%1,%2 %3x%4").arg(changed.x()).arg(changed.y()).arg(changed.width()).arg(changed.height());
        QVERIFY2(RecordReportPdf::headerRect().contains(changed), qPrintable(where));
        // Where the header stands the panels drew nothing: it covers none of
        // their ink either.
        const QRect band = RecordReportPdf::headerRect();
        QCOMPARE(kavtest::inkCount(panels, band, Qt::white), 0);
        // The intervallogram's bars are there, below the band, across the page.
        QVERIFY(kavtest::inkCount(page, QRect(40, band.bottom() + 1, page.width() - 60, 120), Qt::white) > 2000);
    }

    // The report page itself, for a person to look at: built in the light
    // theme and in the dark one; the report prints in its own colours.
    void look_data()
    {
        QTest::addColumn<QString>("theme");
        QTest::newRow("light") << "light";
        QTest::newRow("dark") << "dark";
    }
    void look()
    {
        QFETCH(QString, theme);
        StyleHelper::Instance()->selectTheme(theme);
        QCoreApplication::processEvents();
        QImage page(RecordReportPdf::pageSize(), QImage::Format_ARGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            painter.setRenderHint(QPainter::Antialiasing);
            RecordReportPdf::paint(&painter, m_record, m_experiment.get(), m_panels);
        }
        StyleHelper::Instance()->selectTheme(QStringLiteral("light"));
        QVERIFY(kavtest::saveLook(page, QStringLiteral("report-page-%1").arg(theme)));
        QVERIFY(kavtest::saveLook(page.copy(0, 0, 640, 160), QStringLiteral("report-header-%1").arg(theme)));

        const int w = page.width();
        const int h = page.height();
        // Every region holds ink, and the page stays white below the spectrum.
        const QList<QRect> regions{{40, 20, w - 60, h / 4 - 20},
                                   {40, h / 4 + 20, w / 3 - 40, 3 * h / 4 - 60},
                                   {w / 3 + 20, h / 4 + 20, w / 3 - 40, h / 4 - 20},
                                   {2 * (w / 3) + 20, h / 4 + 30, w / 3 - 40, int(0.23 * h) - 20},
                                   {w / 3 + 20, h / 2, 2 * (w / 3) - 40, h / 4 - 20},
                                   {w / 3 + 20, 3 * h / 4, 2 * (w / 3) - 40, h / 4 - 20}};
        for (const QRect &region : regions)
            QVERIFY2(kavtest::inkCount(page, region, Qt::white) > 200,
                     qPrintable(QStringLiteral("%1,%2").arg(region.x()).arg(region.y())));
        QCOMPARE(kavtest::pixelAt(page, w / 2, h - 2), QColor(Qt::white));
        // The titles in the report's title colour, the text dark on white.
        QVERIFY(!kavtest::colourBounds(page, QColor("#115599"), 40).isEmpty());
        const QRect table = regions.at(1);
        QVERIFY(kavtest::inkCount(page, table, Qt::white, 180) > 500);
    }

    void hiddenPanelsAreLeftOut()
    {
        BaseDataSequenceWidget *pulse = m_panels.at(4);
        pulse->hide();
        QImage page(RecordReportPdf::pageSize(), QImage::Format_ARGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            RecordReportPdf::paint(&painter, m_record, m_experiment.get(), m_panels);
        }
        pulse->show();
        const int w = page.width();
        const int h = page.height();
        QCOMPARE(kavtest::inkCount(page, QRect(2 * (w / 3) + 20, h / 4 + 30, w / 3 - 40, int(0.23 * h) - 20), Qt::white), 0);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Experiment> m_experiment;
    QString m_record;
    std::unique_ptr<QWidget> m_page;
    QList<BaseDataSequenceWidget *> m_panels;
};

QTEST_MAIN(tst_RecordReportPdf)
#include "tst_RecordReportPdf.moc"
