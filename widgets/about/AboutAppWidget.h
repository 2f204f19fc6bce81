#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QUrl>
#include <QString>
#include <QWidget>

class QGridLayout;

// The content of the about page: buttons for the manual, the API reference,
// the change log and a newer version; the program's version and build date,
// the operating system, optionally the computer's network addresses, the
// maker's contacts with the caller's web links, and optionally the
// developers. Everything is computed once, in the constructor.
//
// Links and files open with the desktop's default handler.
class AboutAppWidget : public QWidget
{
    Q_OBJECT
public:
    AboutAppWidget(QString company, QList<QString> links, QString manualFallback, QString apiLink,
                   QMap<QString, QDateTime> developers, bool showAddresses, int port, QWidget *parent = nullptr);

    // The manual for a language code ("ru", "en"): the first PDF of the folder
    // whose lower-cased full path holds the code, else its first PDF; else the
    // first PDF below it whose path names a manual or guide; else the fallback
    // as a URL. Empty when nothing is found.
    static QUrl findManual(const QString &folder, const QString &language, const QString &fallback);
    // The developers' row text: names sorted, each followed by "<br/>", with a
    // birthday marker before a name whose date has today's month and day.
    static QString developersText(const QMap<QString, QDateTime> &developers, const QDate &today);

private:
    void showChangeLog();
};
