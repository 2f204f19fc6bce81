#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// A text-to-text map setting. Its own type (not an alias) so that the
// property's type name reads "StringMap", which selects the file form with
// one child element per key.
class StringMap : public QMap<QString, QString>
{
public:
    using QMap<QString, QString>::QMap;
    StringMap() = default;
    StringMap(const QMap<QString, QString> &other)
        : QMap<QString, QString>(other)
    {
    }
};

Q_DECLARE_METATYPE(StringMap)
