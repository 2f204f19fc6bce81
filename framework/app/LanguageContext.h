#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class QTranslator;

// Keeper of the interface language. It knows the translation catalogues
// (compiled ".qm" files) below the resource root and, unless switched off,
// below the application folder; a catalogue's language code is the five
// characters before ".qm" ("Kavrolinth_ru_RU.qm" -> "ru_RU"). Codes are
// compared case-sensitively.
//
// setLanguage installs the catalogues of one language into the application;
// texts already on screen keep their language until the program starts again.
// translate and multilingualTranslate look a text up in any language without
// installing anything. Context and source text are looked up as UTF-8, so
// source texts written in Russian are found too.
//
// One process-wide instance, created on first use and never destroyed; the
// list of catalogues is fixed when it is created. GUI thread only. The
// translators it makes are children of the application object, so a
// QCoreApplication must exist before the first call.
class LanguageContext : public QObject
{
    Q_OBJECT
public:
    // Also look for catalogues below the application folder. Read once, when
    // the instance is created.
    static bool UseFilesInRootDir;

    static LanguageContext *Instance();

    // Codes that have catalogues, sorted.
    static QList<QString> availableLanguages();
    static bool hasLanguage(const QString &code);
    // Full paths of the code's catalogues in the order found (resources
    // first); empty for an unknown code.
    static QList<QString> catalogues(const QString &code);
    // The code made current by setLanguage; empty until then.
    static QString currentLanguage();
    // The name of the system locale, for example "ru_RU".
    static QString systemLanguage();

    // Installs the catalogues of `code` and makes it current. An unknown code
    // is replaced by the system locale's name, then "en-EN", then the first
    // known code, whichever has catalogues first. Returns the current code
    // afterwards (unchanged when there are no catalogues at all).
    static QString setLanguage(const QString &code);

    // "en_US" or "ru_RU": from the settings file's <Language> element when it
    // names one of the two (en_US wins when both are there), else "ru_RU" on
    // a system whose locale starts with "ru". Installs and stores nothing.
    static QString AutoDetectLanguage(const QString &settingsPath);

    // The text translated in `context` into `language` by the first of its
    // catalogues that knows it; the text itself otherwise. "en-US" is read
    // as "en_US" when only the latter is known.
    static QString translate(const QString &context, const QString &text, const QString &language);
    // Code -> translation for every language whose catalogues know the text
    // (the last catalogue of a code that answers wins), plus "" -> text.
    static QMap<QString, QString> multilingualTranslate(const QString &text, const QString &context);

private:
    LanguageContext();

    void addCataloguesBelow(const QString &folder);
    bool loadExistingLanguage(const QString &code);
    void loadAllTranslators();
    QTranslator *loadTranslator(const QString &path) const;
    QString lookUp(const QString &code, const QString &context, const QString &text) const;

    QMap<QString, QList<QString>> m_files;
    QString m_current;
    QMap<QString, QList<QTranslator *>> m_loaded;
};
