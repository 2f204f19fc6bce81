#pragma once

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

// Text chores shared by every layer. No state apart from a few values that are
// computed once per process (the system decimal separator, the transliteration
// table); every function may be called from any thread.
namespace TextHelper {

// --- Numbers and time -------------------------------------------------------

// The value as text: precision < 0 gives six significant digits ('g'),
// precision >= 0 that many fixed decimals. With trimZeros (and precision > 0)
// trailing fraction zeros go, and the point with them when nothing is left.
// The point is finally replaced by the system decimal separator, so the text
// is for people, not for file formats.
QString numToStr(double value, int precision, bool trimZeros);

// The decimal separator of the system locale, read once per process.
QString numDecimalSeparator();

// A duration in seconds as "mm:ss", "mm:ss.zzz" with milliseconds, with
// "hh:" in front when there are whole hours (hours do not wrap at 24). The
// time is cut to the millisecond at or before it; one short of the next by
// less than a nanosecond counts as that one.
QString TimeToText(double seconds, bool withMilliseconds = false);

// The date-and-time stamp used in file names: "yyyy.MM.dd-hh.mm.ss", plus
// ".zzz" with milliseconds. An invalid date-time stands for "now".
QString DateTimeFileString(const QDateTime &dateTime = QDateTime(), bool withMilliseconds = false);

// The decimal text of value with "0" put in front up to width.
QString zeroPad(int value, int width);
QString zeroPad(const QString &text, int width);

// text with fill put in front (width - length) times; unchanged when it is
// already wide enough or fill is empty. A fill of several characters thus
// gives a result longer than width.
QString pad(const QString &text, QString fill, int width);

// --- Splitting and joining ---------------------------------------------------

// Trims the text, splits it by separator, trims every part and drops the
// parts that are then empty.
QList<QString> splitAndTrim(QString text, QString separator);

// Splits by every separator in turn: the pieces of the first split are split
// again by the second separator, and so on.
QList<QString> multisplit(QString text, QList<QString> separators,
                          QFlags<Qt::SplitBehaviorFlags> behavior = Qt::SkipEmptyParts);
QList<QString> multisplit(QList<QString> list, QList<QString> separators,
                          QFlags<Qt::SplitBehaviorFlags> behavior = Qt::SkipEmptyParts);

// prefix + element + suffix for every element, separator between them.
QString join(const QList<QString> &list, QString separator, QString prefix = QString(),
             QString suffix = QString());

QList<QString> reverse(QList<QString> list);

Qt::SplitBehavior SkipEmptyParts();
Qt::SplitBehavior KeepEmptyParts();

// --- Searching and cleaning --------------------------------------------------

// The text between the first beginMarker and the next endMarker, searched from
// where beginMarker starts; empty when either is missing. Identical markers
// therefore always give the empty text.
QString textBetween(const QString &text, const QString &beginMarker, const QString &endMarker,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);

// The content of the first <tag>...</tag> element of text.
QString XMLTagContent(const QString &text, const QString &tag,
                      Qt::CaseSensitivity cs = Qt::CaseSensitive);

// True when any element occurs in text; always false for an empty text.
bool stringContainsListItem(QString text, QList<QString> list,
                            Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Removes every leading and trailing copy of c.
QString trim(QString text, QChar c);
// Removes whole copies of marker from the start, then from the end. An empty
// marker leaves the text unchanged.
QString trim(QString text, QString marker);

// At most length UTF-16 units of text, one fewer where the cut would fall
// inside a surrogate pair, so no half character is left. Empty when length is
// 0 or less.
QString cutToLength(const QString &text, qsizetype length);

// Russian letters replaced by their Latin spelling; everything else stays.
QString translit(QString text);

// The text in printable ASCII (32 to 126) for fields that allow nothing else:
// Russian letters as translit() spells them, accented letters without their
// marks ("Jörg" gives "Jorg"), a few letters by their usual spelling ("ß"
// gives "ss", "æ" gives "ae"), other characters by their compatibility form
// where that is ASCII, control characters as a space, and anything else as "?".
QString toPrintableAscii(const QString &text);

// Edit distance with unit costs over UTF-16 code units. When neither text is
// empty only the first 99 characters of each take part.
int LevenshteinDistance(QString a, QString b);
// The same after removing . ! , ? - , folding double blanks, lower-casing and
// trimming both texts.
int LevenshteinDistanceNoMarksAndCases(QString a, QString b);

// The Russian word for "years" that follows the number n.
QString russianAgeSuffix(int n);

// One element chosen at random; empty for an empty list.
QString randomString(QList<QString> list);

// --- Text forms of structured values -----------------------------------------

// "k1=v1;k2=v2" style maps. Keys keep their blanks, values are trimmed;
// pieces that are not exactly one key and one value are skipped.
QMap<QString, QVariant> ParseTextValueMap(QString text, QString pairSeparator,
                                          QString keyValueSeparator);
// Keys in ascending order; the pair separator also follows the last entry.
QString StringifyTextValueMap(QMap<QString, QVariant> map, QString pairSeparator,
                              QString keyValueSeparator);

// Points as "x,y;x,y;".
QList<QPoint> QListPointsFromString(QString text);
QString QListPointsToString(const QList<QPoint> &points);

// Rectangles as "left;top;width;height"; anything else reads as QRect().
QRect QRectFromString(QString text);
QString QRectToString(QRect rect);

// A two-column text table of the map, lines ended by "\r\n" (none after the last).
QString printLikeTable(QMap<QString, QString> map, QString separator);

QString toJsonString(QJsonObject object, QJsonDocument::JsonFormat format = QJsonDocument::Indented);

// --- File names (text only, no file is touched) ------------------------------

QString FileName(QString path);
// The text after the last "." of the last path component, or empty.
QString FileExtension(QString path);

} // namespace TextHelper

// "1" or "0", for boolean fields of text formats.
QString boolify(bool value);
