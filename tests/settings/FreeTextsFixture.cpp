/*
 * Reads one settings file in four ways and reports the first point where one of the three leaner
 * readings differs from the whole one. The constructor chooses the way and read() then runs the
 * reader set up for it. disagreement() makes a fresh object for each way, compares the record and
 * value pairs position by position, and gives back a sentence that a test can print.
 */
#include "FreeTextsFixture.h"

#include "SettingsTextScan.h"

#include <QDebug>

FreeTextsFixture::FreeTextsFixture(const QString &path, Reading reading, qsizetype characters)
    : VXSettings(path, false, nullptr, XML)
{
    const QStringList texts{QStringLiteral("PatientName"), QStringLiteral("PatientComment")};
    // Whole takes neither branch and keeps the reader as the base class sets it up; `characters`
    // matters to Bounded and Summary only.
    if (reading == Reading::Apart)
        readTextsApart(texts);
    else if (reading == Reading::Bounded || reading == Reading::Summary)
        readTextsUpTo(texts, characters);
    readsOwnRecordsOnly = reading == Reading::Summary;
}

VXSettings::FileContent FreeTextsFixture::read(const StopCheck &stopped)
{
    return fileReader()(stopped);
}

namespace {

QString described(const QVariant &value)
{
    QString text;
    // QDebug hands over its buffered text when it is destroyed, here at the end of the statement,
    // so `text` is complete on the next line.
    QDebug(&text) << value;
    return text.size() > 300 ? text.left(300) + QStringLiteral("...") : text;
}

} // namespace

QString FreeTextsFixture::disagreement(const QString &path, qsizetype characters)
{
    const FileContent whole = FreeTextsFixture(path).read();
    if (!whole.readError.isEmpty())
        return {};
    const QList<std::pair<QString, QVariant>> &expected = whole.xml.values;
    const bool sound = whole.xml.error.isEmpty();
    const std::pair<const char *, FileContent> readings[] = {
        {"apart", FreeTextsFixture(path, Reading::Apart).read()},
        {"bounded", FreeTextsFixture(path, Reading::Bounded, characters).read()},
        {"summary", FreeTextsFixture(path, Reading::Summary, characters).read()},
    };
    for (const auto &[name, content] : readings) {
        // The view compares characters, where == on two plain pointers would compare addresses.
        const bool bounded = QByteArrayView(name) != "apart";
        // Refused outright (a document type) where the whole reading reads
        // nothing either: it refuses the document type too, or meets a fault
        // before it.
        if (!content.readError.isEmpty() && expected.isEmpty() && !sound)
            continue;
        if (!content.readError.isEmpty())
            return QStringLiteral("the %1 reading failed: %2").arg(name, content.readError);
        const QList<std::pair<QString, QVariant>> &values = content.xml.values;
        if (sound && !content.xml.error.isEmpty())
            return QStringLiteral("the %1 reading found a fault: %2").arg(name, content.xml.error);
        if (sound && values.size() != expected.size())
            return QStringLiteral("the %1 reading read %2 values, the whole one %3")
                .arg(name)
                .arg(values.size())
                .arg(expected.size());
        // After a fault the two lists may differ in length, so only the positions both have are
        // compared. In a sound file the lengths are equal by now.
        for (qsizetype i = 0; i < std::min(values.size(), expected.size()); ++i) {
            // A copy, because a bounded reading is expected to give the free texts cut.
            QVariant value = expected.at(i).second;
            const QString &record = expected.at(i).first;
            if (bounded && (record == u"PatientName" || record == u"PatientComment"))
                value = SettingsTextScan::cutText(value.toString(), characters);
            // The last arg() call fills %3 to %6 in one pass, so a percent sign inside a value is
            // not taken for a placeholder.
            if (values.at(i).first != record || values.at(i).second != value)
                return QStringLiteral("the %1 reading's value %2 is %3 %4, the whole one's %5 %6")
                    .arg(name)
                    .arg(i)
                    .arg(values.at(i).first, described(values.at(i).second), record, described(value));
        }
    }
    return {};
}
