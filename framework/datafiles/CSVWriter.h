#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <type_traits>
#include <vector>

class QFile;

// Appends lines of numbers to a text file that grows across runs, each value
// followed by ";". Numbers always use "." as decimal point, whatever the
// system locale. Every write reaches the file at once; a file that could not
// be opened leaves the writer silent (every write does nothing).
//
// Not thread-safe; one owner thread.
class CSVWriter : public QObject
{
    Q_OBJECT
public:
    // Creates the folder of `path`; with `startAfresh` an existing file is
    // deleted first, otherwise writing continues at its end.
    explicit CSVWriter(const QString &path, bool startAfresh = false, QObject *parent = nullptr);
    ~CSVWriter() override;

    // One line: every value with `decimals` fraction digits, then ";".
    void write(const QList<float> &values, int decimals);
    void write(const std::vector<float> &values, int decimals);
    // One line: every value in decimal, then ";".
    void write(const QList<int> &values);
    void write(const std::vector<int> &values);
    // One line of the first `count` of the given integers:
    // writeInts(3, a, b, c).
    template <typename... Ints>
    void writeInts(int count, Ints... values)
    {
        static_assert((std::is_integral_v<Ints> && ...), "writeInts takes integers only");
        const QList<int> all{int(values)...};
        write(all.mid(0, qBound(0, count, int(all.size()))));
    }
    // One value followed by ";", then the line end when `endLine` is set.
    void write(int value, bool endLine);
    void write(float value, int decimals, bool endLine);
    // The text itself: no separator, no line end.
    void write(const QString &text);
    void writeLineEnd();

private:
    void append(const QString &text);

    QString separator = QStringLiteral(";");
    QString filePath;
    QFile *file = nullptr;
};
