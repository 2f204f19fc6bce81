#pragma once

#include "Page.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

// The program's about page: version and build date, the system it runs on,
// the change log, the maker's contacts and links, and the authors.
//
// GUI thread only.
class PageAbout : public Page
{
    Q_OBJECT
public:
    explicit PageAbout(DravisoneModel *model, QWidget *parent = nullptr);

    // What the page shows, in the running language.
    static QString company();
    static QList<QString> links();
    static QMap<QString, QDateTime> authors();
};
