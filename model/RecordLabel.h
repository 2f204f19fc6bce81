#pragma once

#include <QString>

// One annotation preset of the live view: the text put into the recording
// and the key that, with Control, puts it there. The key is a Qt::Key value
// kept as int, so that a key the enumeration does not name survives too.
class RecordLabel
{
public:
    explicit RecordLabel(int key, QString text = QString());

    int key;
    QString text;
};
