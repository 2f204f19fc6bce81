/*
 * Checks how a change log that keeps its notes in per-language sections is reduced to one language
 * and turned into blocks, HTML and JSON. The table tests hand a text and a language straight to
 * AppHelper, so they can run in whatever order. The last test uses the functions that open a file
 * themselves and take the language from LanguageContext. Its steps depend on their order, because
 * the first successful read decides what later calls return.
 */
#include <QtTest>

#include <QJsonDocument>
#include <QRegularExpression>

#include "AppHelper.h"
#include "LanguageContext.h"
#include "TestSupport.h"

namespace {

// Decoded as UTF-8 because the fixture holds Cyrillic notes that the Russian rows compare letter
// by letter.
QString fixtureText()
{
    return QString::fromUtf8(kavtest::fileContent(QStringLiteral(":/changelog/ChangeLogFixture.txt")));
}

// HTML output starts with this even when there are no blocks, as the read of a missing file below
// shows.
const QString kStyle = QStringLiteral(
    "<style> .bull { padding-left: 2px; padding-right: 2px; font-weight: bold; } </style>");

} // namespace

class tst_AppHelperChangeLog : public QObject
{
    Q_OBJECT
private slots:
    void blocksInBothLanguages_data();
    void blocksInBothLanguages();
    void html_data();
    void html();
    void json();
    void sections_data();
    void sections();

    void builtInChangeLogFollowsFirstLanguage();
};

void tst_AppHelperChangeLog::blocksInBothLanguages_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QList<QString>>("blocks");
    // Version 2.8.5 has a note in Russian only, so in English its heading stays behind as a block
    // of one line.
    QTest::newRow("en_US") << "en_US"
                           << QList<QString>{"2.9.0 (2025-07-08)\r\n+ Use FIR filters by default\r\n"
                                             "* [Android] Fixed start-up",
                                             "2.8.5 (2025-05-01)", "2.8.4\r\n+ First release"};
    // A hyphen and swapped letter case in the requested language pick the same sections as en_US.
    QTest::newRow("en-EN upper case") << "EN-en"
                                      << QList<QString>{"2.9.0 (2025-07-08)\r\n+ Use FIR filters by default\r\n"
                                                        "* [Android] Fixed start-up",
                                                        "2.8.5 (2025-05-01)", "2.8.4\r\n+ First release"};
    QTest::newRow("ru_RU") << "ru_RU"
                           << QList<QString>{QStringLiteral("2.9.0 (2025-07-08)\r\n+ Фильтры КИХ по умолчанию\r\n"
                                                            "* [Android] Исправлен запуск"),
                                             QStringLiteral("2.8.5 (2025-05-01)\r\n- Убран старый экспорт"),
                                             "2.8.4"};
    // An empty language falls back to Russian, not to English or to a log without sections.
    QTest::newRow("no language reads Russian") << ""
                                               << QList<QString>{QStringLiteral("2.9.0 (2025-07-08)\r\n+ Фильтры КИХ по умолчанию\r\n"
                                                                                "* [Android] Исправлен запуск"),
                                                                 QStringLiteral("2.8.5 (2025-05-01)\r\n- Убран старый экспорт"),
                                                                 "2.8.4"};
}

void tst_AppHelperChangeLog::blocksInBothLanguages()
{
    QFETCH(QString, language);
    QFETCH(QList<QString>, blocks);
    QCOMPARE(AppHelper::changeLogBlocks(fixtureText(), language), blocks);
}

void tst_AppHelperChangeLog::html_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("html");
    // The date in brackets is set apart inside the bold heading; a heading without a date, such as
    // 2.8.4, gets no span.
    const QString date = QStringLiteral("<span style=\"color: #999; font-weight: normal\">(2025-07-08)</span>");
    // Two things from the blocks are absent here: version 2.8.5, which has no English notes, and
    // the "[Android]" line. The marker and the text of a note go to separate cells.
    QTest::newRow("en") << "en_US"
                        << kStyle + "<b>2.9.0 " + date + "</b><table cellspacing=\"6\">"
                               "<tr><td class=\"bull\">+</td><td>Use FIR filters by default</td></tr>"
                               "</table><br><br><br>"
                               "<b>2.8.4</b><table cellspacing=\"6\">"
                               "<tr><td class=\"bull\">+</td><td>First release</td></tr>"
                               "</table><br><br><br>";
    // Here 2.8.5 appears, since it has a Russian note, and 2.8.4 is left out as a bare heading.
    QTest::newRow("ru") << "ru_RU"
                        << kStyle + "<b>2.9.0 " + date + "</b><table cellspacing=\"6\">"
                               + QStringLiteral("<tr><td class=\"bull\">+</td><td>Фильтры КИХ по умолчанию</td></tr>")
                               + "</table><br><br><br>"
                                 "<b>2.8.5 <span style=\"color: #999; font-weight: normal\">(2025-05-01)</span></b>"
                                 "<table cellspacing=\"6\">"
                               + QStringLiteral("<tr><td class=\"bull\">-</td><td>Убран старый экспорт</td></tr>")
                               + "</table><br><br><br>";
}

void tst_AppHelperChangeLog::html()
{
    QFETCH(QString, language);
    QFETCH(QString, html);
    QCOMPARE(AppHelper::changeLogHtml(AppHelper::changeLogBlocks(fixtureText(), language)), html);
}

void tst_AppHelperChangeLog::json()
{
    const QJsonArray json = AppHelper::changeLogJson(AppHelper::changeLogBlocks(fixtureText(), "en_US"));
    // QJsonObject keeps its keys sorted, so "changes" precedes "version". Unlike the HTML, the
    // JSON keeps the "[Android]" line and leaves the marker in the text; the bare 2.8.5 heading is
    // dropped in both.
    const QByteArray expected =
        R"json([{"changes":["+ Use FIR filters by default","* [Android] Fixed start-up"],"version":"2.9.0 (2025-07-08)"},)json"
        R"json({"changes":["+ First release"],"version":"2.8.4"}])json";
    QCOMPARE(QJsonDocument(json).toJson(QJsonDocument::Compact), expected);
    QVERIFY(AppHelper::changeLogJson({}).isEmpty());
}

void tst_AppHelperChangeLog::sections_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("resolved");
    // A section that opens at position 0 is not resolved, even though its language matches.
    QTest::newRow("only < is the first character")
        << "<en-EN>\r\n+ a\r\n</en-EN>" << "en_US" << "<en-EN>\r\n+ a\r\n</en-EN>";
    QTest::newRow("< without >") << "1.0\r\n+ 3 < 4" << "en_US" << "1.0\r\n+ 3 < 4";
    // With no closing tag, <b> counts as plain text and the scan goes on behind it.
    QTest::newRow("unclosed tag left, later section resolved")
        << "1.0\r\n+ <b> bold\r\n<en-EN>\r\n+ a\r\n</en-EN>" << "en_US" << "1.0\r\n+ <b> bold\r\n+ a";
    // One line break goes with the removed section, so the lines around it become neighbours
    // without a blank line.
    QTest::newRow("other tag removed with its line break")
        << "1.0\r\n<x>\r\nhidden\r\n</x>\r\n+ shown" << "ru_RU" << "1.0\r\n+ shown";
    QTest::newRow("language tags compared case-sensitively")
        << "1.0\r\n<en-us>\r\n+ a\r\n</en-us>" << "en_US" << "1.0";
    QTest::newRow("short tags") << "1.0\r\n<en>\r\n+ a\r\n</en>\r\n<ru>\r\n+ b\r\n</ru>" << "en" << "1.0\r\n+ a";
    // Only the break belonging to each section goes; the blank line between the two versions
    // survives.
    QTest::newRow("identical sections all go")
        << "1.0\r\n<ru>\r\n+ x\r\n</ru>\r\n\r\n1.1\r\n<ru>\r\n+ x\r\n</ru>" << "en_US" << "1.0\r\n\r\n1.1";
    // Bare line feeds are handled too and are not turned into \r\n.
    QTest::newRow("lf line ends") << "1.0\n<ru-RU>\n+ x\n</ru-RU>\n<en-EN>\n+ y\n</en-EN>" << "en_US"
                                  << "1.0\n+ y";
}

void tst_AppHelperChangeLog::sections()
{
    QFETCH(QString, text);
    QFETCH(QString, language);
    QFETCH(QString, resolved);
    QCOMPARE(AppHelper::resolveChangeLogSections(text, language), resolved);
}

// The reading is kept for the whole run: the language of the first read
// stays, and so does the first file.
void tst_AppHelperChangeLog::builtInChangeLogFollowsFirstLanguage()
{
    QCOMPARE(AppHelper::translatedChangeLogPath(), QStringLiteral("qrc:/Kavrolinth-CHANGELOG.txt"));

    // A file that does not open reads as nothing and is not kept.
    QVERIFY(AppHelper::translatedChangeLogBlocks(QStringLiteral("/no/such/ChangeLog.txt")).isEmpty());
    QCOMPARE(AppHelper::translatedChangeLog(QStringLiteral("/no/such/ChangeLog.txt")), kStyle);
    QVERIFY(AppHelper::translatedChangeLogJson(QStringLiteral("/no/such/ChangeLog.txt")).isEmpty());

    // Must come before the first read that succeeds, because that read settles the language.
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("en_US")), QStringLiteral("en_US"));
    const QList<QString> english = AppHelper::translatedChangeLogBlocks(QString());
    QVERIFY(!english.isEmpty());
    // Stricter than the fixture: a shipped heading needs three numbers and a date, so "2.8.4"
    // alone would fail.
    const QRegularExpression versionLine(QStringLiteral("^\\d+\\.\\d+\\.\\d+ \\(\\d{4}-\\d\\d-\\d\\d\\)$"));
    const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
    for (const QString &block : english) {
        const QList<QString> lines = block.split(QStringLiteral("\r\n"));
        // Each shipped version needs at least one English note; a release noted only in Russian
        // fails here.
        QVERIFY2(lines.size() > 1, qPrintable(block));
        QVERIFY2(versionLine.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Marker, blank and some text, so "+ a" is the shortest that passes. The size is
            // tested first to keep at(1) in range.
            QVERIFY2(lines.at(i).size() > 2 && lines.at(i).at(1) == QLatin1Char(' '), qPrintable(lines.at(i)));
            QVERIFY2(!lines.at(i).contains(cyrillic), qPrintable(lines.at(i)));
            // A leftover tag would show up as this character, so shipped English notes cannot use
            // it for anything else.
            QVERIFY(!lines.at(i).contains(QLatin1Char('<')));
        }
    }
    // The sizes agree only because no block is a bare heading, which JSON would skip.
    QCOMPARE(AppHelper::translatedChangeLogJson(QString()).size(), english.size());

    // The language does change, yet the calls below still give the English blocks, even for a path
    // that opens.
    QCOMPARE(LanguageContext::setLanguage(QStringLiteral("ru_RU")), QStringLiteral("ru_RU"));
    QCOMPARE(AppHelper::translatedChangeLogBlocks(QString()), english);
    QCOMPARE(AppHelper::translatedChangeLogBlocks(QStringLiteral(":/changelog/ChangeLogFixture.txt")), english);
    QCOMPARE(AppHelper::translatedChangeLog(QStringLiteral("qrc:/changelog/ChangeLogFixture.txt")),
             AppHelper::changeLogHtml(english));
}

// The kept reading lasts as long as the process, so a new test that reads a file through AppHelper
// has to fit in with the order above.
QTEST_MAIN(tst_AppHelperChangeLog)
#include "tst_AppHelperChangeLog.moc"
