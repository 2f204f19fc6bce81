/*
 * Checks the text functions of TextHelper: number and time formatting, padding, splitting and
 * joining, trimming, cutting, transliteration, edit distance, and the text forms of maps, points
 * and rectangles. Most topics come as a pair of slots, where the _data slot fills a table and its
 * partner runs once per row; the others compare directly. The expected strings pin down exact
 * output, including trailing separators and blanks, so a change of format shows up here first.
 * Broken input gets as much room as good input: missing markers, malformed pieces, half surrogate
 * pairs and non-finite numbers. The slots keep no shared state, apart from a fake clock that lives
 * within one of them.
 */
#include <QtTest>

#include "FakeClock.h"
#include "TextHelper.h"

#include <cmath>

using namespace TextHelper;

// Runs under the C locale (decimal point "."); the decimal-comma behaviour is
// checked in its own process by TextHelperDecimalComma.cpp.
class tst_TextHelper : public QObject
{
    Q_OBJECT
private slots:
    // Despite the using directive, calls such as TextHelper::numToStr are spelled out in full
    // where a slot has the same name, because the slot hides the namespace function inside the
    // class.
    void numToStr_data();
    void numToStr();
    void timeToText_data();
    void timeToText();
    void timeToTextSurvivesNonFiniteInput();
    void dateTimeFileString();
    void padding_data();
    void padding();
    void splitting();
    void joining();
    void textBetween_data();
    void textBetween();
    void stringContainsListItem();
    void trimCharacter_data();
    void trimCharacter();
    void trimMarker_data();
    void trimMarker();
    void cutToLength_data();
    void cutToLength();
    void translit_data();
    void translit();
    void toPrintableAscii_data();
    void toPrintableAscii();
    void levenshtein_data();
    void levenshtein();
    void levenshteinOnLongTexts();
    void russianAgeSuffix_data();
    void russianAgeSuffix();
    void randomString();
    void textValueMap();
    void points_data();
    void points();
    void rectangles_data();
    void rectangles();
    void printLikeTable();
    void jsonAndFileNames();
};

void tst_TextHelper::numToStr_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("precision");
    QTest::addColumn<bool>("trim");
    QTest::addColumn<QString>("expected");
    QTest::newRow("fixed, untrimmed") << 3.14159 << 2 << false << "3.14";
    QTest::newRow("trim all zeros drops the point") << 2.0 << 3 << true << "2";
    QTest::newRow("trim some zeros") << 2.5 << 3 << true << "2.5";
    QTest::newRow("no trim keeps zeros") << 2.5 << 3 << false << "2.500";
    // With precision 0 the text is "20" and has no decimal point, so there is nothing to trim;
    // stripping zeros blindly would leave "2".
    QTest::newRow("precision 0 with trim") << 20.0 << 0 << true << "20";
    // Trimming ends at the decimal point: "100.00" loses its fraction and the point, but not the
    // zeros of the whole part.
    QTest::newRow("trim keeps integer zeros") << 100.0 << 2 << true << "100";
    // The %g form keeps six significant digits, so 1234567 is rounded to 1.23457e+06.
    QTest::newRow("negative precision is %g") << 1234567.0 << -1 << false << "1.23457e+06";
    QTest::newRow("negative precision ignores trim") << 0.5 << -1 << true << "0.5";
    QTest::newRow("negative value trimmed") << -1.250 << 3 << true << "-1.25";
}

void tst_TextHelper::numToStr()
{
    QFETCH(double, value);
    QFETCH(int, precision);
    QFETCH(bool, trim);
    QFETCH(QString, expected);
    QCOMPARE(TextHelper::numToStr(value, precision, trim), expected);
    // The expected texts hold just under a locale with a point, so this check tells a wrong locale
    // from a formatting error.
    QCOMPARE(numDecimalSeparator(), QStringLiteral("."));
}

void tst_TextHelper::timeToText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<bool>("ms");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << false << "00:00";
    QTest::newRow("minutes and ms") << 75.5 << true << "01:15.500";
    // 3725 = 1 * 3600 + 2 * 60 + 5. Below one hour the hours field is left out altogether.
    QTest::newRow("hours appear") << 3725.0 << false << "01:02:05";
    QTest::newRow("one hour with ms") << 3600.0 << true << "01:00:00.000";
    // 59.9999 is a real fraction and is cut to 59, whereas the last row, the nearest double below
    // 60, counts as 60. The tolerance for binary rounding must lie between these two.
    QTest::newRow("fraction is truncated") << 59.9999 << false << "00:59";
    // 1.0075 seconds are 1007.5 ms; the half is dropped, and 7 is padded to three digits.
    QTest::newRow("ms truncated, padded") << 1.0075 << true << "00:01.007";
    QTest::newRow("hours do not wrap") << 360000.0 << false << "100:00:00";
    // Decimal times a hair short in binary: 0.999 is 0.998999..., late in two
    // days the last millisecond before the end even more so.
    QTest::newRow("ms stored a hair short") << 0.999 << true << "00:00.999";
    QTest::newRow("last ms of two days") << 172799.999 << true << "47:59:59.999";
    // The same time of day reached by adding whole seconds and a divided fraction, which may round
    // differently from a literal.
    QTest::newRow("last ms of a day, from its parts") << (86399.0 + 999 / 1000.0) << true << "23:59:59.999";
    QTest::newRow("a hair short of a whole minute") << std::nextafter(60.0, 0.0) << false << "01:00";
}

void tst_TextHelper::timeToText()
{
    QFETCH(double, seconds);
    QFETCH(bool, ms);
    QFETCH(QString, expected);
    QCOMPARE(TimeToText(seconds, ms), expected);
}

void tst_TextHelper::timeToTextSurvivesNonFiniteInput()
{
    // A damaged file header can hand in any double; the text must still come
    // back without undefined conversions (the sanitizer build watches this).
    QCOMPARE(TimeToText(std::numeric_limits<double>::quiet_NaN(), true), QStringLiteral("00:00.000"));
    QCOMPARE(TimeToText(std::numeric_limits<double>::infinity(), false), QStringLiteral("00:00"));
    // 1e300 is finite but beyond every integer type. What the text says is left open; it must
    // exist.
    QVERIFY(!TimeToText(1e300, false).isEmpty());
}

void tst_TextHelper::dateTimeFileString()
{
    const QDateTime stamp(QDate(2024, 3, 5), QTime(7, 8, 9, 123));
    // Parts run from year to second and are padded with zeros, so sorting the names as text sorts
    // them by time. No colon appears, since Windows forbids it in file names.
    QCOMPARE(DateTimeFileString(stamp, false), QStringLiteral("2024.03.05-07.08.09"));
    QCOMPARE(DateTimeFileString(stamp, true), QStringLiteral("2024.03.05-07.08.09.123"));

    // An invalid date-time stands for now.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString now = DateTimeFileString(QDateTime(), false);
    const QDateTime parsed = QDateTime::fromString(now, QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
    QVERIFY2(parsed.isValid(), qPrintable(now));
    // The text has no milliseconds, so the parsed time can lie up to a second before the call; the
    // margins allow for that and for time passing in between.
    QVERIFY(parsed >= before.addSecs(-1) && parsed <= QDateTime::currentDateTime().addSecs(1));

    // Now as the shared clock has it, so names follow a stepped clock.
    FakeClock clock(stamp.toMSecsSinceEpoch());
    QCOMPARE(DateTimeFileString(QDateTime(), true), QStringLiteral("2024.03.05-07.08.09.123"));
}

void tst_TextHelper::padding_data()
{
    // The functions are called while the table is being filled, so the rows hold finished results.
    // This lets functions with different parameters share one comparing slot.
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zeroPad int") << zeroPad(7, 3) << "007";
    // The sign counts as an ordinary character: "-5" is two wide, so two zeros go in front of it.
    QTest::newRow("zeroPad negative keeps sign inside") << zeroPad(-5, 4) << "00-5";
    QTest::newRow("zeroPad too wide already") << zeroPad(1234, 3) << "1234";
    QTest::newRow("zeroPad text") << zeroPad(QStringLiteral("ab"), 4) << "00ab";
    // An empty fill can never reach the width, so the text must come back as it is instead of
    // being padded forever.
    QTest::newRow("pad empty fill") << pad(QStringLiteral("x"), QString(), 5) << "x";
    // One whole copy of the fill goes in for each missing character: 3 - 1 = 2 copies, which makes
    // five characters in the end.
    QTest::newRow("pad multi-char fill overshoots") << pad(QStringLiteral("x"), QStringLiteral("ab"), 3) << "ababx";
    QTest::newRow("boolify true") << boolify(true) << "1";
    QTest::newRow("boolify false") << boolify(false) << "0";
}

void tst_TextHelper::padding()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void tst_TextHelper::splitting()
{
    // Pieces are trimmed before empty ones are dropped, so the blank between the two separators
    // does not survive as an entry.
    QCOMPARE(splitAndTrim(QStringLiteral(" a ; ; b ;"), QStringLiteral(";")),
             (QStringList{"a", "b"}));
    QCOMPARE(splitAndTrim(QStringLiteral("   "), QStringLiteral(";")), QStringList());

    const QStringList seps{",", ";"};
    QCOMPARE(multisplit(QStringLiteral("a,b;c"), seps, Qt::SkipEmptyParts),
             (QStringList{"a", "b", "c"}));
    QCOMPARE(multisplit(QStringLiteral("a,,b;c"), seps, Qt::KeepEmptyParts),
             (QStringList{"a", "", "b", "c"}));
    // With no separators there is nowhere to split, and the whole text is returned as one piece.
    QCOMPARE(multisplit(QStringLiteral("a,b"), QStringList(), Qt::SkipEmptyParts),
             QStringList{"a,b"});
    // The overload for lists splits every entry and puts the pieces into one flat list, in their
    // order.
    QCOMPARE(multisplit(QStringList{"x;y", "z,w"}, seps, Qt::SkipEmptyParts),
             (QStringList{"x", "y", "z", "w"}));

    QCOMPARE(SkipEmptyParts(), Qt::SkipEmptyParts);
    QCOMPARE(KeepEmptyParts(), Qt::KeepEmptyParts);
}

void tst_TextHelper::joining()
{
    // Prefix and suffix wrap each item, and the separator goes between the wrapped items.
    QCOMPARE(join(QStringList{"x", "y"}, QStringLiteral(", "), QStringLiteral("["), QStringLiteral("]")),
             QStringLiteral("[x], [y]"));
    QCOMPARE(join(QStringList{"x"}, QStringLiteral(","), QString(), QString()), QStringLiteral("x"));
    // No items means no brackets either: the result is empty, not "[]".
    QCOMPARE(join(QStringList(), QStringLiteral(","), QStringLiteral("["), QStringLiteral("]")), QString());
    QCOMPARE(reverse(QStringList{"a", "b", "c"}), (QStringList{"c", "b", "a"}));
}

void tst_TextHelper::textBetween_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("begin");
    QTest::addColumn<QString>("end");
    QTest::addColumn<bool>("caseInsensitive");
    QTest::addColumn<QString>("expected");
    QTest::newRow("serial in brackets") << "name (S123)" << "(" << ")" << true << "S123";
    // The end search finds the opening bar itself, at the same position as the begin marker, so
    // nothing lies between the two. Identical markers therefore can't be used to pick out a quoted
    // part.
    QTest::newRow("identical markers") << "a |x| b" << "|" << "|" << false << "";
    QTest::newRow("missing begin") << "abc" << "[" << "]" << false << "";
    QTest::newRow("missing end") << "a[bc" << "[" << "]" << false << "";
    QTest::newRow("end before begin") << "]a[" << "[" << "]" << false << "";
    QTest::newRow("case sensitive misses") << "<A>x</A>" << "<a>" << "</a>" << false << "";
    QTest::newRow("case insensitive finds") << "<A>x</A>" << "<a>" << "</a>" << true << "x";
    QTest::newRow("adjacent markers") << "()" << "(" << ")" << false << "";
    // The end search starts where the begin marker starts; an end marker
    // inside the begin marker leaves nothing between them.
    QTest::newRow("end inside begin marker") << "abcd" << "abc" << "b" << false << "";
}

void tst_TextHelper::textBetween()
{
    QFETCH(QString, text);
    QFETCH(QString, begin);
    QFETCH(QString, end);
    QFETCH(bool, caseInsensitive);
    QFETCH(QString, expected);
    const Qt::CaseSensitivity cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QCOMPARE(TextHelper::textBetween(text, begin, end, cs), expected);
}

void tst_TextHelper::stringContainsListItem()
{
    QVERIFY(TextHelper::stringContainsListItem(QStringLiteral("Dravisone 42"), {"zz", "sone"}));
    QVERIFY(!TextHelper::stringContainsListItem(QStringLiteral("Dravisone"), {"SONE"}));
    QVERIFY(TextHelper::stringContainsListItem(QStringLiteral("Dravisone"), {"SONE"}, Qt::CaseInsensitive));
    // An empty item is found in any text that has characters, but the next check shows that an
    // empty text matches nothing. QString::contains alone would say yes to both.
    QVERIFY(TextHelper::stringContainsListItem(QStringLiteral("x"), {""}));
    QVERIFY(!TextHelper::stringContainsListItem(QString(), {""}));
    QVERIFY(!TextHelper::stringContainsListItem(QStringLiteral("x"), {}));
    QCOMPARE(XMLTagContent(QStringLiteral("<a><Language>ru_RU</Language></a>"), QStringLiteral("Language")),
             QStringLiteral("ru_RU"));
}

void tst_TextHelper::trimCharacter_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("both sides") << "--a--" << "a";
    QTest::newRow("inner kept") << "-a-b-" << "a-b";
    // Every character goes, so the scans from the left and from the right must not pass each
    // other.
    QTest::newRow("only the character") << "----" << "";
    QTest::newRow("empty") << "" << "";
}

void tst_TextHelper::trimCharacter()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(trim(text, QChar(u'-')), expected);
}

void tst_TextHelper::trimMarker_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("expected");
    // Copies are removed from both ends as long as one fits; the blanks next to them are not part
    // of the marker and stay.
    QTest::newRow("whole copies") << "abab x ab" << "ab" << " x ";
    // After the first "ab" is gone, the "a" left over is no full copy. Trimming characters instead
    // of whole markers would have removed it too.
    QTest::newRow("partial copy stays") << "aba" << "ab" << "a";
    QTest::newRow("only markers") << "abab" << "ab" << "";
    // Every text starts with the empty marker, and removing it shortens nothing, so a loop without
    // a check for this would not end.
    QTest::newRow("empty marker leaves text") << "abc" << "" << "abc";
    QTest::newRow("empty text, empty marker") << "" << "" << "";
}

void tst_TextHelper::trimMarker()
{
    QFETCH(QString, text);
    QFETCH(QString, marker);
    QFETCH(QString, expected);
    QCOMPARE(trim(text, marker), expected);
}

void tst_TextHelper::cutToLength_data()
{
    // One character outside the basic plane: two UTF-16 units.
    const QString pair = QString::fromUtf16(u"\U0001F600");
    // A single unit of the pair, which is not a valid character by itself. Damaged text can
    // contain such halves.
    const QString highHalf = pair.left(1);
    QTest::addColumn<QString>("text");
    // The rows wrap their numbers in qsizetype(...) because the type must match the column
    // exactly; a plain 5 is an int.
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("shorter than the limit") << "abc" << qsizetype(5) << "abc";
    QTest::newRow("exactly the limit") << "abcde" << qsizetype(5) << "abcde";
    QTest::newRow("plain cut") << "abcdef" << qsizetype(4) << "abcd";
    // Three units would be a, b and the first half of the pair. That half is dropped too, so the
    // result may be one unit shorter than the limit.
    QTest::newRow("cut would split a pair") << "ab" + pair + "c" << qsizetype(3) << "ab";
    QTest::newRow("pair ends at the limit") << "ab" + pair + "c" << qsizetype(4) << "ab" + pair;
    QTest::newRow("pair alone, limit 1") << pair << qsizetype(1) << "";
    QTest::newRow("pair alone fits") << pair << qsizetype(2) << pair;
    // The text is exactly three units long, so no cut takes place and the content is not examined
    // or repaired.
    QTest::newRow("lone high half within the limit stays") << "ab" + highHalf << qsizetype(3)
                                                           << "ab" + highHalf;
    // A cut does take place here. The unit before it is a high half, which goes even though the
    // unit behind it is not its partner.
    QTest::newRow("lone high half at the cut goes") << "ab" + highHalf + "c" << qsizetype(3)
                                                    << "ab";
    QTest::newRow("limit 0") << "abc" << qsizetype(0) << "";
    QTest::newRow("negative limit") << "abc" << qsizetype(-1) << "";
    QTest::newRow("empty text") << "" << qsizetype(3) << "";
    QTest::newRow("empty text, limit 0") << "" << qsizetype(0) << "";
}

void tst_TextHelper::cutToLength()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, length);
    QFETCH(QString, expected);
    const QString cut = TextHelper::cutToLength(text, length);
    QCOMPARE(cut, expected);
    // The limit counts UTF-16 units and must hold for every row; a negative limit counts as 0.
    QVERIFY(cut.size() <= qMax<qsizetype>(length, 0));
}

void tst_TextHelper::translit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // A capital that turns into several letters raises just the first: "Щ" becomes "Sch", not
    // "SCH". The literals rely on the file being stored as UTF-8, which is how QString reads them.
    QTest::newRow("capitals of several letters") << "Щука Ёж" << "Schuka Ezh";
    QTest::newRow("signs removed") << "объект" << "obekt";
    QTest::newRow("latin and digits stay") << "ECG 1 Пульс!" << "ECG 1 Puls!";
    // Both alphabets are run through whole, so a missing or changed letter shows up. The hard and
    // soft signs yield nothing, which is why the result has no trace of them.
    QTest::newRow("whole lower alphabet")
        << "абвгдеёжзийклмнопрстуфхцчшщъыьэюя"
        << "abvgdeezhziyklmnoprstufhtschshschyeyuya";
    QTest::newRow("whole upper alphabet")
        << "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ"
        << "ABVGDEEZhZIYKLMNOPRSTUFHTsChShSchYEYuYa";
    // Letters outside the Russian alphabet pass through, so the result isn't sure to be ASCII.
    // toPrintableAscii is the function that replaces them as well.
    QTest::newRow("other Cyrillic stays") << "Ґі" << "Ґі";
}

void tst_TextHelper::translit()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextHelper::translit(text), expected);
}

void tst_TextHelper::toPrintableAscii_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ascii stays") << "Az~ 09!" << "Az~ 09!";
    QTest::newRow("umlauts lose their marks") << "Jörg Müller" << "Jorg Muller";
    QTest::newRow("accents") << "Élodie Çelik Ångström" << "Elodie Celik Angstrom";
    // The same letter in its two Unicode forms: e followed by a combining accent, and the single
    // composed character. Both must give a plain e.
    QTest::newRow("mark given apart") << QStringLiteral("e\u0301t\u00e9") << "ete";
    // Letters like ß, Æ, Ø and Ł don't break down into a base letter and a mark, so taking marks
    // off is not enough; they need replacements of their own, some two letters long.
    QTest::newRow("letters without marks") << "Straße Æsir Øre Łódź" << "Strasse AEsir Ore Lodz";
    QTest::newRow("Russian") << "Иванов Пётр" << "Ivanov Petr";
    QTest::newRow("other Cyrillic") << "Ґалина Їжак" << "Galina Izhak";
    QTest::newRow("micro") << "µV" << "uV";
    // The raised 2 and the full-width letters are variants of ordinary characters and turn into
    // those, not into question marks.
    QTest::newRow("compatibility forms") << "m² ｆｉ" << "m2 fi";
    QTest::newRow("control characters") << "a\tb\nc" << "a b c";
    QTest::newRow("no ASCII form") << "心電図 ok" << "??? ok";
    // The emoji takes two UTF-16 units but must give one question mark, so pairs have to be
    // handled as a whole.
    QTest::newRow("outside the basic plane") << "a😀b" << "a?b";
}

void tst_TextHelper::toPrintableAscii()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(TextHelper::toPrintableAscii(text), expected);
}

void tst_TextHelper::levenshtein_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("plain");
    QTest::addColumn<int>("normalised");
    QTest::newRow("empty and abc") << "" << "abc" << 3 << 3;
    QTest::newRow("both empty") << "" << "" << 0 << 0;
    // Two edits: drop the f, then add an n. Comparing place by place would find four differences.
    QTest::newRow("flaw lawn") << "flaw" << "lawn" << 2 << 2;
    QTest::newRow("kitten sitting") << "kitten" << "sitting" << 3 << 3;
    // Four plain edits: two letters change case, and the comma and the exclamation mark go.
    // Without marks and cases nothing is left to edit.
    QTest::newRow("marks and case") << "Hello, World!" << "hello world" << 4 << 0;
    // Plainly two blanks must be deleted. The normalising shortens the run of three to two, not to
    // one, so one deletion remains.
    QTest::newRow("three blanks become two") << "a   b" << "a b" << 2 << 1;
    QTest::newRow("only marks") << "?!" << "" << 2 << 0;
}

void tst_TextHelper::levenshtein()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, plain);
    QFETCH(int, normalised);
    QCOMPARE(LevenshteinDistance(a, b), plain);
    // The distance must not depend on the order of the arguments.
    QCOMPARE(LevenshteinDistance(b, a), plain);
    QCOMPARE(LevenshteinDistanceNoMarksAndCases(a, b), normalised);
}

void tst_TextHelper::levenshteinOnLongTexts()
{
    // Texts longer than the distance table: only the first 99 characters
    // count, and nothing outside the table may be touched (sanitizer build).
    const QString a(500, QLatin1Char('a'));
    const QString b = QString(99, QLatin1Char('a')) + QString(400, QLatin1Char('b'));
    // The texts differ from character 100 on, which lies beyond the part compared. A result of 0
    // thus does not prove that long texts are equal.
    QCOMPARE(LevenshteinDistance(a, b), 0);
    QCOMPARE(LevenshteinDistance(a, QString(99, QLatin1Char('b'))), 99);
    // One replacement and 98 insertions make 99, as the longer text counts with its first 99
    // characters.
    QCOMPARE(LevenshteinDistance(QStringLiteral("x"), a), 99);
    // Against an empty text the answer is the other text's full length, without the cut at 99.
    QCOMPARE(LevenshteinDistance(QString(), a), 500);
}

void tst_TextHelper::russianAgeSuffix_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("expected");
    const QString god = QStringLiteral("год"), goda = QStringLiteral("года"), let = QStringLiteral("лет");
    // The last digit decides: 1 takes the first form, 2 to 4 the second, the rest the third.
    // Numbers ending in 11 to 14 are the exception and take the third, so the last two digits must
    // be looked at first, as 111 and 112 show.
    QTest::newRow("1") << 1 << god;
    QTest::newRow("3") << 3 << goda;
    QTest::newRow("5") << 5 << let;
    QTest::newRow("0") << 0 << let;
    QTest::newRow("11") << 11 << let;
    QTest::newRow("14") << 14 << let;
    QTest::newRow("21") << 21 << god;
    QTest::newRow("22") << 22 << goda;
    QTest::newRow("111") << 111 << let;
    QTest::newRow("112") << 112 << let;
    QTest::newRow("-2") << -2 << goda;
    // The magnitude of the smallest int does not fit an int, so negating it would overflow. Its
    // last digit is 8, hence the third form.
    QTest::newRow("INT_MIN") << std::numeric_limits<int>::min() << let;
}

void tst_TextHelper::russianAgeSuffix()
{
    QFETCH(int, n);
    QFETCH(QString, expected);
    QCOMPARE(TextHelper::russianAgeSuffix(n), expected);
}

void tst_TextHelper::randomString()
{
    QCOMPARE(TextHelper::randomString({}), QString());
    QCOMPARE(TextHelper::randomString({"only"}), QStringLiteral("only"));
    const QStringList choices{"a", "b", "c"};
    QSet<QString> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(TextHelper::randomString(choices));
    // If the draws are even, the chance that 200 of them miss one of three items is about 2e-35,
    // so the test does not fail by bad luck.
    QCOMPARE(seen, (QSet<QString>{"a", "b", "c"}));
}

void tst_TextHelper::textValueMap()
{
    const QMap<QString, QVariant> map =
        ParseTextValueMap(QStringLiteral("a=1; b = 2;c;d=1=2;a=3"), QStringLiteral(";"), QStringLiteral("="));
    // An entry needs exactly one "=": "c" has none and "d=1=2" has two, so both are left out.
    // Blanks around a key are kept, and a blank sorts before "a"; the value below has lost its
    // blank.
    QCOMPARE(map.keys(), (QStringList{" b ", "a"}));
    QCOMPARE(map.value(QStringLiteral("a")).toString(), QStringLiteral("3")); // later entry wins
    QCOMPARE(map.value(QStringLiteral(" b ")).toString(), QStringLiteral("2"));

    // Entries come out in key order, not in the order written here, and each one ends with the
    // separator, the last included.
    QCOMPARE(StringifyTextValueMap({{"b", 2}, {"a", "x"}}, QStringLiteral(";"), QStringLiteral("=")),
             QStringLiteral("a=x;b=2;"));
    QCOMPARE(StringifyTextValueMap({}, QStringLiteral(";"), QStringLiteral("=")), QString());

    // Round trip of what stringify writes.
    const QMap<QString, QVariant> back =
        ParseTextValueMap(StringifyTextValueMap({{"k", "v"}, {"n", 5}}, QStringLiteral(";"), QStringLiteral(":")),
                          QStringLiteral(";"), QStringLiteral(":"));
    QCOMPARE(back.value(QStringLiteral("k")).toString(), QStringLiteral("v"));
    // The number went through text on the way, so it is read back with toInt instead of being
    // compared as a stored int.
    QCOMPARE(back.value(QStringLiteral("n")).toInt(), 5);
}

void tst_TextHelper::points_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<QPoint>>("expected");
    QTest::newRow("two points") << "1,2;30,-4;" << QList<QPoint>{{1, 2}, {30, -4}};
    QTest::newRow("too short") << "1," << QList<QPoint>();
    // A piece must have exactly two parts; "1,2,3" and "6" are skipped without spoiling the good
    // point between them.
    QTest::newRow("malformed pieces skipped") << "1,2,3;4,5;6;" << QList<QPoint>{{4, 5}};
    // A bad number does not drop the point: it reads as 0, so the result can't be told from a real
    // zero.
    QTest::newRow("non-number reads 0") << "x,7;" << QList<QPoint>{{0, 7}};
}

void tst_TextHelper::points()
{
    QFETCH(QString, text);
    QFETCH(QList<QPoint>, expected);
    QCOMPARE(QListPointsFromString(text), expected);
    QCOMPARE(QListPointsToString({{1, 2}, {30, -4}}), QStringLiteral("1,2;30,-4;"));
    QCOMPARE(QListPointsToString({}), QString());
}

void tst_TextHelper::rectangles_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("three parts") << "1;2;3" << QRect();
    QTest::newRow("short text") << "1;2;3;" << QRect();
    // The parts are x, y, width and height, not two corners. Any other number of parts gives the
    // default, empty QRect.
    QTest::newRow("four parts") << "1;2;3;4" << QRect(1, 2, 3, 4);
    QTest::newRow("five parts") << "1;2;3;4;5" << QRect();
    QTest::newRow("written form") << "10;20;300;40" << QRect(10, 20, 300, 40);
}

void tst_TextHelper::rectangles()
{
    QFETCH(QString, text);
    QFETCH(QRect, expected);
    QCOMPARE(QRectFromString(text), expected);
    // Unlike the list of points, the rectangle is written without a separator at the end, which
    // the reader's demand for four parts relies on.
    QCOMPARE(QRectToString(QRect(10, 20, 300, 40)), QStringLiteral("10;20;300;40"));
}

void tst_TextHelper::printLikeTable()
{
    // Values line up two places past the longest key: 3 + 2 = 5, so "a:" gets three blanks and
    // "bbb:" gets one. Lines are parted by \r\n, with none after the last.
    QCOMPARE(TextHelper::printLikeTable({{"a", "1"}, {"bbb", "2"}}, QStringLiteral(":")),
             QStringLiteral("a:   1\r\nbbb: 2"));
    // A separator wider than the padding leaves no blanks at all.
    QCOMPARE(TextHelper::printLikeTable({{"ab", "1"}}, QStringLiteral(" => ")), QStringLiteral("ab => 1"));
    QCOMPARE(TextHelper::printLikeTable({}, QStringLiteral(":")), QString());
}

void tst_TextHelper::jsonAndFileNames()
{
    QJsonObject object;
    object.insert(QStringLiteral("name"), QStringLiteral("Щ"));
    // The Cyrillic letter must stay readable, not turn into an escape or into broken bytes on the
    // way from UTF-8 to QString.
    QCOMPARE(toJsonString(object, QJsonDocument::Compact), QStringLiteral("{\"name\":\"Щ\"}"));

    QCOMPARE(FileName(QStringLiteral("C:/x/rec.edf")), QStringLiteral("rec.edf"));
    // Just the part after the last dot counts, so "tar" is not included.
    QCOMPARE(FileExtension(QStringLiteral("/x/a.tar.gz")), QStringLiteral("gz"));
    // The dot belongs to the folder name; searching the whole path for the last dot would give
    // "d/README".
    QCOMPARE(FileExtension(QStringLiteral("/x.d/README")), QString());
}

// Runs without an application object, since the text functions tested here need neither an event
// loop nor a window system.
QTEST_APPLESS_MAIN(tst_TextHelper)
#include "tst_TextHelper.moc"
