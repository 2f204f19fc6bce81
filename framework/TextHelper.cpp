/*
 * Turns numbers, times, points, rectangles and maps into text and partly back, and splits, trims,
 * searches and transliterates strings. Arguments come by value or const reference, so the caller's
 * texts stay as they are. Several functions build on others, as zeroPad does on pad and
 * toPrintableAscii on translit, and a change in the inner one shows in both. The decimal separator
 * and the transliteration table are worked out at first use and kept until the program ends. The
 * parsers report no errors: they skip malformed pieces or return an empty value.
 */
#include "TextHelper.h"

#include "NClock.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QRandomGenerator64>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace TextHelper {

// --- Numbers and time -------------------------------------------------------

QString numDecimalSeparator()
{
    // Read from the system once; a change of its locale while the program runs is not noticed.
    static const QString separator = QLocale::system().decimalPoint();
    return separator;
}

QString numToStr(double value, int precision, bool trimZeros)
{
    static const QString systemSeparator = numDecimalSeparator();
    static const QString cSeparator = QLocale::c().decimalPoint();
    static const bool separatorsDiffer = systemSeparator != cSeparator;

    // A negative precision asks for the general form with 6 significant digits, where 0.00001234
    // reads 1.234e-05; otherwise the digits after the point are fixed, so 2.5 with precision 2
    // reads 2.50.
    QString text = precision < 0 ? QString::number(value, 'g', 6)
                                 : QString::number(value, 'f', precision);

    // Only zeros after the point are cut, and the point goes when no digit is left: 2.50 becomes
    // 2.5 and 3.00 becomes 3. Texts without a point, such as inf, pass by.
    if (trimZeros && precision > 0 && text.contains(QLatin1Char('.'))) {
        const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
        if (parts.size() == 2) {
            QString fraction = parts.at(1);
            while (fraction.endsWith(QLatin1Char('0')))
                fraction.chop(1);
            text = parts.at(0);
            if (!fraction.isEmpty())
                text += QLatin1Char('.') + fraction;
        }
    }

    // QString::number writes the C separator whatever the locale, so the exchange comes last,
    // after the trimming that looks for a point.
    if (separatorsDiffer)
        text.replace(cSeparator, systemSeparator);
    return text;
}

// Two is the least width and not the greatest: 5 gives 05, but 123 stays 123, as the hours of a
// long time need.
static QString twoDigits(qint64 value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString TimeToText(double seconds, bool withMilliseconds)
{
    // Durations come from sample counts and file headers; a damaged header can
    // give NaN or a value no integer holds, which must not become undefined
    // behaviour in the conversion below.
    constexpr double limit = double(std::numeric_limits<qint64>::max() / 2);
    // Infinity becomes 0 here and not the limit; NaN has to go before the clamp, which would let
    // it through.
    if (!std::isfinite(seconds))
        seconds = 0;
    // Half the range of qint64 leaves room for the second that may be added below.
    seconds = std::clamp(seconds, -limit, limit);

    qint64 wholeSeconds = qint64(seconds);
    // A time short of a millisecond by less than a nanosecond counts as on
    // it: decimal times come out of binary arithmetic a hair short (47:59:59.999
    // as 172799.99899999999), which truncated would read a millisecond early.
    qint64 ms = qint64((seconds - double(wholeSeconds)) * 1000.0 + 1e-6);
    // The small addition can lift the rest to a full 1000, which is carried into the seconds:
    // 59.9999999999 reads 01:00.000 and not 00:59.1000.
    if (ms >= 1000) {
        ms -= 1000;
        ++wholeSeconds;
    }
    const qint64 wholeMinutes = wholeSeconds / 60;

    QString text = twoDigits(wholeMinutes % 60) + QLatin1Char(':') + twoDigits(wholeSeconds % 60);
    if (withMilliseconds)
        text += QLatin1Char('.') + QStringLiteral("%1").arg(ms, 3, 10, QLatin1Char('0'));
    // Hours appear only from one hour on and are not wrapped into days: 90 gives 01:30, 3661 gives
    // 01:01:01 and 360000 gives 100:00:00.
    const qint64 hours = wholeMinutes / 60;
    if (hours > 0)
        text = twoDigits(hours) + QLatin1Char(':') + text;
    return text;
}

QString DateTimeFileString(const QDateTime &dateTime, bool withMilliseconds)
{
    // An invalid time stands for the present moment.
    const QDateTime stamp = dateTime.isValid() ? dateTime : NClock::currentDateTime();
    // The pattern has no colons, which some file systems refuse in names, and runs from the year
    // down, so names of one form sort by time as plain text.
    return stamp.toString(withMilliseconds ? QStringLiteral("yyyy.MM.dd-hh.mm.ss.zzz")
                                           : QStringLiteral("yyyy.MM.dd-hh.mm.ss"));
}

QString zeroPad(int value, int width)
{
    return pad(QString::number(value), QStringLiteral("0"), width);
}

QString zeroPad(const QString &text, int width)
{
    return pad(text, QStringLiteral("0"), width);
}

QString pad(const QString &text, QString fill, int width)
{
    if (text.length() >= width || fill.isEmpty())
        return text;
    // The fill is repeated once for each missing character, so it must be one character long for
    // the result to have exactly the width. The test above keeps the count positive.
    return fill.repeated(width - text.length()) + text;
}

// --- Splitting and joining ---------------------------------------------------

QList<QString> splitAndTrim(QString text, QString separator)
{
    QList<QString> result;
    const QStringList parts = text.trimmed().split(separator, Qt::KeepEmptyParts);
    for (const QString &part : parts) {
        const QString trimmed = part.trimmed();
        // Tested after trimming, so parts made of blanks alone are dropped like empty ones: "a;
        // ;b" split at the semicolon gives a and b.
        if (!trimmed.isEmpty())
            result.append(trimmed);
    }
    return result;
}

QList<QString> multisplit(QString text, QList<QString> separators,
                          QFlags<Qt::SplitBehaviorFlags> behavior)
{
    return multisplit(QList<QString>{text}, separators, behavior);
}

QList<QString> multisplit(QList<QString> list, QList<QString> separators,
                          QFlags<Qt::SplitBehaviorFlags> behavior)
{
    // Each separator cuts the pieces the earlier ones left: "a,b;c" is first cut at the comma into
    // "a" and "b;c", then at the semicolon into a, b and c. The order matters when one separator
    // contains another, as the shorter would break up the longer. Without separators the list
    // comes back as it was.
    for (const QString &separator : separators) {
        QList<QString> pieces;
        for (const QString &element : std::as_const(list))
            pieces += element.split(separator, behavior);
        list = pieces;
    }
    return list;
}

QString join(const QList<QString> &list, QString separator, QString prefix, QString suffix)
{
    QString result;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i > 0)
            result += separator;
        // Prefix and suffix go round each element, the separator only between two: a and b with
        // prefix (, suffix ) and separator + give (a)+(b).
        result += prefix + list.at(i) + suffix;
    }
    return result;
}

QList<QString> reverse(QList<QString> list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

Qt::SplitBehavior SkipEmptyParts()
{
    return Qt::SkipEmptyParts;
}

Qt::SplitBehavior KeepEmptyParts()
{
    return Qt::KeepEmptyParts;
}

// --- Searching and cleaning --------------------------------------------------

QString textBetween(const QString &text, const QString &beginMarker, const QString &endMarker,
                    Qt::CaseSensitivity cs)
{
    const qsizetype begin = text.indexOf(beginMarker, 0, cs);
    if (begin < 0)
        return QString();
    // The end marker is searched from where the begin marker starts, so an
    // end marker overlapping the begin marker must not yield a negative span.
    const qsizetype end = text.indexOf(endMarker, begin, cs);
    const qsizetype contentStart = begin + beginMarker.length();
    // The first test also covers an end marker that is not found, where end is -1. For "abcd" with
    // markers "ab" and "bc", end is 1 and contentStart 2, so the result is empty.
    if (end <= begin || end < contentStart)
        return QString();
    return text.mid(contentStart, end - contentStart);
}

QString XMLTagContent(const QString &text, const QString &tag, Qt::CaseSensitivity cs)
{
    // The opening tag is matched as bare text in angle brackets, so one with attributes is not
    // found. Where tags of one name are nested, the content ends at the first closing one.
    return textBetween(text, QLatin1Char('<') + tag + QLatin1Char('>'),
                       QStringLiteral("</") + tag + QLatin1Char('>'), cs);
}

bool stringContainsListItem(QString text, QList<QString> list, Qt::CaseSensitivity cs)
{
    if (text.isEmpty())
        return false;
    for (const QString &item : list) {
        // An empty item is found at position 0, so it matches any text that gets this far.
        if (text.indexOf(item, 0, cs) >= 0)
            return true;
    }
    return false;
}

QString trim(QString text, QChar c)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first) == c)
        ++first;
    // Stopping at first keeps the length from going negative: a text made of c alone gives an
    // empty string.
    while (last > first && text.at(last - 1) == c)
        --last;
    return text.mid(first, last - first);
}

QString trim(QString text, QString marker)
{
    // A text starts and ends with the empty marker however often it is removed, so the loops below
    // would not end.
    if (marker.isEmpty())
        return text;
    // Whole markers go from the front before the end is looked at: "ababa" with marker "aba"
    // leaves "ba", which no longer ends with it.
    while (text.startsWith(marker))
        text.remove(0, marker.size());
    while (text.endsWith(marker))
        text.chop(marker.size());
    return text;
}

QString cutToLength(const QString &text, qsizetype length)
{
    if (length <= 0)
        return QString();
    if (text.size() <= length)
        return text;
    // A cut after a high surrogate would leave half a character, so the whole pair goes and the
    // result is one unit shorter. The text is longer than length here, so the position exists.
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

static const QHash<QChar, QString> &translitTable()
{
    // Filled once by the lambda; C++ makes the first call from several threads wait for it, and
    // afterwards the table is only read.
    static const QHash<QChar, QString> table = [] {
        // Lower-case letter, its Latin spelling; the capital form follows from it.
        static const struct { char16_t letter; const char *latin; } pairs[] = {
            {u'а', "a"},  {u'б', "b"},  {u'в', "v"},  {u'г', "g"},   {u'д', "d"},
            {u'е', "e"},  {u'ё', "e"},  {u'ж', "zh"}, {u'з', "z"},   {u'и', "i"},
            {u'й', "y"},  {u'к', "k"},  {u'л', "l"},  {u'м', "m"},   {u'н', "n"},
            {u'о', "o"},  {u'п', "p"},  {u'р', "r"},  {u'с', "s"},   {u'т', "t"},
            {u'у', "u"},  {u'ф', "f"},  {u'х', "h"},  {u'ц', "ts"},  {u'ч', "ch"},
            {u'ш', "sh"}, {u'щ', "sch"}, {u'ь', ""},  {u'ы', "y"},   {u'ъ', ""},
            {u'э', "e"},  {u'ю', "yu"}, {u'я', "ya"},
        };
        QHash<QChar, QString> t;
        for (const auto &pair : pairs) {
            const QChar lower(pair.letter);
            const QString latin = QString::fromLatin1(pair.latin);
            t.insert(lower, latin);
            QString capitalised = latin;
            // Only the first letter is raised, so a capital ш gives Sh. The hard and soft signs
            // have an empty spelling with no first letter to raise.
            if (!capitalised.isEmpty())
                capitalised[0] = capitalised.at(0).toUpper();
            t.insert(lower.toUpper(), capitalised);
        }
        return t;
    }();
    return table;
}

QString translit(QString text)
{
    const QHash<QChar, QString> &table = translitTable();
    QString result;
    result.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        const auto it = table.constFind(c);
        // The test is whether the letter has an entry, not whether its spelling is empty: ъ and ь
        // are in the table with nothing and must vanish, while a character without an entry is
        // copied. "объект" gives "obekt".
        if (it != table.constEnd())
            result += it.value();
        else
            result += c;
    }
    return result;
}

// Letters that carry no separable mark, spelled as they usually are in ASCII.
static QString asciiSpelling(QChar c)
{
    switch (c.unicode()) {
    case u'ß': return QStringLiteral("ss");
    case u'æ': return QStringLiteral("ae");
    case u'Æ': return QStringLiteral("AE");
    case u'œ': return QStringLiteral("oe");
    case u'Œ': return QStringLiteral("OE");
    case u'ø': return QStringLiteral("o");
    case u'Ø': return QStringLiteral("O");
    case u'đ': case u'ð': return QStringLiteral("d");
    case u'Đ': case u'Ð': return QStringLiteral("D");
    case u'ł': return QStringLiteral("l");
    case u'Ł': return QStringLiteral("L");
    case u'þ': return QStringLiteral("th");
    case u'Þ': return QStringLiteral("Th");
    case u'ı': return QStringLiteral("i");
    case u'µ': case u'μ': return QStringLiteral("u"); // micro, as in "uV"
    // Cyrillic letters of other alphabets than the Russian one.
    case u'і': case u'ї': return QStringLiteral("i");
    case u'І': case u'Ї': return QStringLiteral("I");
    case u'є': return QStringLiteral("e");
    case u'Є': return QStringLiteral("E");
    case u'ґ': return QStringLiteral("g");
    case u'Ґ': return QStringLiteral("G");
    case u'ў': return QStringLiteral("u");
    case u'Ў': return QStringLiteral("U");
    // Empty tells toPrintableAscii that there is no spelling here, and it goes on to decompose the
    // character.
    default: return QString();
    }
}

static bool isPrintableAscii(QChar c)
{
    return c.unicode() >= 32 && c.unicode() <= 126;
}

QString toPrintableAscii(const QString &text)
{
    // Transliteration has to come first: й would otherwise be decomposed into и and a mark, and as
    // и is not ASCII the result would be a question mark.
    const QString latin = translit(text);
    QString result;
    result.reserve(latin.size());
    for (qsizetype i = 0; i < latin.size(); ++i) {
        const QChar c = latin.at(i);
        if (isPrintableAscii(c)) {
            result += c;
            continue;
        }
        // Control characters, tabs and line breaks among them, become one space each, so the words
        // beside them stay apart.
        if (c.unicode() < 32 || c.unicode() == 127) {
            result += QLatin1Char(' ');
            continue;
        }
        if (const QString spelled = asciiSpelling(c); !spelled.isEmpty()) {
            result += spelled;
            continue;
        }
        // A pair of surrogates is one character.
        const qsizetype length = c.isHighSurrogate() && i + 1 < latin.size() ? 2 : 1;
        // The compatibility form splits a letter from its marks and takes apart joined or raised
        // forms: é gives e and an accent, of which e is kept, and ² gives 2. The euro sign has no
        // such form and ends as a question mark.
        const QString decomposed = latin.mid(i, length).normalized(QString::NormalizationForm_KD);
        // Steps over the second half of a pair, which the loop would otherwise take for a
        // character of its own.
        i += length - 1;
        QString kept;
        // One part that is neither ASCII nor a mark spoils the whole character, so that no half of
        // a spelling is left in the text.
        bool usable = true;
        for (const QChar part : decomposed) {
            if (isPrintableAscii(part))
                kept += part;
            else if (!part.isMark())
                usable = false;
        }
        // A mark on its own belongs to the letter before it and goes.
        result += usable ? kept : QStringLiteral("?");
    }
    return result;
}

int LevenshteinDistance(QString a, QString b)
{
    // Against an empty text the distance is the length of the other, one edit for each character.
    if (a.isEmpty() || b.isEmpty())
        return int(std::max(a.size(), b.size()));

    // Only the first 99 characters of each text take part; the table is sized
    // from the clipped lengths, so no input length can reach outside it.
    constexpr qsizetype maxLength = 99;
    const qsizetype n = std::min(a.size(), maxLength);
    const qsizetype m = std::min(b.size(), maxLength);
    const qsizetype columns = m + 1;
    // The table lies row after row in one vector. Cell (i, j) holds the fewest edits that turn the
    // first i characters of a into the first j of b.
    std::vector<int> d(size_t((n + 1) * columns));
    auto at = [&](qsizetype i, qsizetype j) -> int & { return d[size_t(i * columns + j)]; };

    // The border cells compare with an empty text, so they count up by one; the loops below start
    // from them.
    for (qsizetype i = 0; i <= n; ++i)
        at(i, 0) = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        at(0, j) = int(j);
    for (qsizetype i = 1; i <= n; ++i) {
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a.at(i - 1) == b.at(j - 1) ? 0 : 1;
            // The least of a removal, an insertion and a replacement, the last free when the
            // characters agree. All three neighbours are filled already, since both loops go
            // upward. "cat" and "cut" differ in one replacement, so the distance is 1.
            at(i, j) = std::min({at(i - 1, j) + 1, at(i, j - 1) + 1, at(i - 1, j - 1) + cost});
        }
    }
    return at(n, m);
}

static QString withoutMarksAndCase(QString text)
{
    for (const QChar mark : {u'.', u'!', u',', u'?', u'-'})
        text.remove(mark);
    // A mark taken from between two blanks leaves both: "a - b" becomes a, two blanks and b, and
    // here "a b" again.
    text.replace(QStringLiteral("  "), QStringLiteral(" "));
    return text.toLower().trimmed();
}

int LevenshteinDistanceNoMarksAndCases(QString a, QString b)
{
    return LevenshteinDistance(withoutMarksAndCase(a), withoutMarksAndCase(b));
}

QString russianAgeSuffix(int n)
{
    // Widened first, because the smallest int has no positive counterpart in an int.
    const qint64 value = std::abs(qint64(n));
    const qint64 lastTwo = value <= 10 ? 0 : value % 100;
    // The last digit chooses the word, except that 11 to 14 take the form of 5: 1, 21 and 101 give
    // год, 2 and 24 give года, 5, 11 and 112 give лет.
    const qint64 last = value % 10;
    if (last == 1)
        return lastTwo == 11 ? QStringLiteral("лет") : QStringLiteral("год");
    if (last >= 2 && last <= 4 && !(lastTwo >= 11 && lastTwo <= 14))
        return QStringLiteral("года");
    return QStringLiteral("лет");
}

QString randomString(QList<QString> list)
{
    if (list.isEmpty())
        return QString();
    if (list.size() == 1)
        return list.first();
    // bounded() leaves out its upper end, so the index stays inside the list.
    return list.at(qsizetype(QRandomGenerator64::global()->bounded(quint64(list.size()))));
}

// --- Text forms of structured values -----------------------------------------

QMap<QString, QVariant> ParseTextValueMap(QString text, QString pairSeparator,
                                          QString keyValueSeparator)
{
    QMap<QString, QVariant> map;
    const QStringList pieces = text.trimmed().split(pairSeparator, Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(keyValueSeparator, Qt::SkipEmptyParts);
        // Only a piece of exactly a key and a value counts: "a=" and "a=1=2" split at the equals
        // sign are skipped. The value is trimmed and the key taken as it stands; a repeated key
        // keeps its last value.
        if (parts.size() == 2)
            map.insert(parts.at(0), QVariant(parts.at(1).trimmed()));
    }
    return map;
}

QString StringifyTextValueMap(QMap<QString, QVariant> map, QString pairSeparator,
                              QString keyValueSeparator)
{
    QString text;
    // The pair separator follows the last pair too, and ParseTextValueMap skips the empty piece
    // after it. Nothing is escaped, so keys and values must not contain either separator if they
    // are to be read back.
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        text += it.key() + keyValueSeparator + it.value().toString() + pairSeparator;
    return text;
}

static int variantInt(const QString &text)
{
    // Text that is no number gives 0, so a point with an unreadable coordinate is kept with 0 in
    // that place.
    return QVariant(text).toInt();
}

QList<QPoint> QListPointsFromString(QString text)
{
    QList<QPoint> points;
    // The shortest point, such as "1,2", has three characters.
    if (text.size() < 3)
        return points;
    const QStringList pieces = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (piece.size() < 3)
            continue;
        const QStringList parts = piece.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (parts.size() == 2)
            points.append(QPoint(variantInt(parts.at(0)), variantInt(parts.at(1))));
    }
    return points;
}

QString QListPointsToString(const QList<QPoint> &points)
{
    QString text;
    // Each point ends with a semicolon, the last too: (1, 2) and (3, 4) give "1,2;3,4;", which
    // QListPointsFromString reads back.
    for (const QPoint &p : points)
        text += QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y()) + QLatin1Char(';');
    return text;
}

QRect QRectFromString(QString text)
{
    // The shortest rectangle, four single digits and three semicolons, has seven characters.
    if (text.size() <= 6)
        return QRect();
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return QRect();
    // The order is x, y, width, height, as QRectToString writes it; the two must change together.
    return QRect(variantInt(parts.at(0)), variantInt(parts.at(1)), variantInt(parts.at(2)),
                 variantInt(parts.at(3)));
}

QString QRectToString(QRect rect)
{
    return QStringLiteral("%1;%2;%3;%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString printLikeTable(QMap<QString, QString> map, QString separator)
{
    if (map.isEmpty())
        return QString();
    qsizetype widest = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        widest = std::max(widest, it.key().size());

    QString text;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Lines the values up two places past the widest key: with keys ab and abcd and a colon,
        // ab gets 4 + 2 - 2 - 1 = 3 blanks and abcd gets 1. A longer separator can bring this to 0
        // or below, and the value then follows it directly.
        const qsizetype blanks = widest + 2 - it.key().size() - separator.size();
        text += it.key() + separator;
        if (blanks >= 1)
            text += QString(blanks, QLatin1Char(' '));
        text += it.value() + QStringLiteral("\r\n");
    }
    // Takes off the last line break, and with it any blanks at either end of the table.
    return text.trimmed();
}

QString toJsonString(QJsonObject object, QJsonDocument::JsonFormat format)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(format));
}

// --- File names ---------------------------------------------------------------

QString FileName(QString path)
{
    return QFileInfo(path).fileName();
}

QString FileExtension(QString path)
{
    // Only what follows the last dot: "a.tar.gz" gives "gz".
    return QFileInfo(path).suffix();
}

} // namespace TextHelper

QString boolify(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}
