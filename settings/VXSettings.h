#pragma once

#include "AbstractMetaDescriptor.h"
#include "AbstractSettings.h"
#include "MetaDescription.h"
#include "SettingProperty.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>

class AbstractMetaDescriptor;
class QIODevice;

// Base of every settings object: its Qt properties are the settings (declared
// with KAV_SETTING / KAV_SETTING_RANGE, see SettingProperty.h), its class info
// describes them, and with auto-save on every effective change rewrites the
// whole file, on a thread of its own (SettingsSaves): the setter does not
// wait for the disk, and a later change always ends in the file. An empty
// file path keeps the values in memory only.
class VXSettings : public AbstractSettings
{
    Q_OBJECT
public:
    enum VXSettingsFormat { XML = 0, JSON = 1 };
    Q_ENUM(VXSettingsFormat)

    // Creates the file's folder; does not read the file (call reload()).
    explicit VXSettings(QString filePath = QString(), bool autoSave = false,
                        QObject *parent = nullptr, VXSettingsFormat format = XML);
    ~VXSettings() override;

    // Made on first use; lives as long as this object.
    AbstractMetaDescriptor *metaDescriptor() override;
    QVariant getValue(QString name, QVariant defaultValue) override;
    bool setValue(QString name, QVariant value) override;

    // Loads the file into the properties through their setters, without
    // saving. Returns false for an empty path, an unreadable file or a file
    // that is not well-formed (what was read before the error stays applied);
    // a missing file is a first start and gives true. Emits reloaded() unless
    // the path is empty. A regular file that was not read completely is set
    // aside (FileUtilities::setAsideDamaged) just before the first write
    // over it, and DamagedSettingsFiles announces it, so the values after
    // the damage are not lost for good.
    virtual bool reload();
    // reload() in two halves, for a file that takes a while to read and
    // parse (a record's settings with a day's R peaks). fileReader() takes
    // what the reading needs from this object, on its thread; the reader it
    // gives reads and parses the file on any thread, once the writes of the
    // file on their way have ended (SettingsSaves), while this object
    // changes or goes. Given a stop check, a reader of some records
    // (readsOwnRecordsOnly, readTextsUpTo, readTextsApart) asks it between
    // the blocks it reads and ends at a stop, with stopped set. reloadFrom() applies
    // what it read on this object's thread as reload() does (its return
    // value, the damaged file set aside, reloaded()); of a reading that was
    // stopped it applies nothing and returns false.
    struct FileContent
    {
        bool exists = false;     // no file: the first start
        bool regularFile = false; // worth setting aside when damaged
        QString readError;       // the file could not be read at all
        bool stopped = false;    // the stop check ended the reading: nothing read
        QByteArray json;         // a JSON file, parsed when applied
        AbstractMetaDescriptor::ReadValues xml;
    };
    using StopCheck = std::function<bool()>;
    using FileReader = std::function<FileContent(const StopCheck &stopped)>;
    FileReader fileReader();
    bool reloadFrom(const FileContent &content);
    // What reloadFrom() tells of a file it could not read completely, on
    // the window's thread: the console entry and, where nothing of a
    // regular file could be read, DamagedSettingsFiles::announceUnread.
    static void tellReadProblem(const QString &file, const QString &why, bool nothingRead);
    virtual bool containsProperty(QString name);
    // The value as text; empty when there is no such property.
    virtual QString getTextValue(QString name);

    bool setTextValue(QString name, QString text);
    // First record, in property order, whose name matches ignoring case.
    MetaDescription *getPropertyByName(QString name);
    QList<QString> getPropertiesNames();
    QString getClassName();
    QMap<QString, QVariant> getQVariantMap();

    // Writes the file (when there is a path) and emits saved() once it is
    // written, after the writes of the file still queued. False when the
    // write failed: the previous file stays whole, errorString() says why
    // and the console has an entry.
    bool save();
    // Writes the settings to another path; no saved() signal. False for an
    // empty path or a failed write.
    bool saveAs(QString path);
    // save() in two halves. fileWriter() does what needs this object, on its
    // thread: a damaged file is set aside and the values are copied as they
    // are now. The writer it gives makes the text and replaces the file whole
    // (a crash leaves the previous file), on any thread, while this object
    // changes or goes; it returns why it failed, empty after success. Null
    // when there is nothing to write (no path) or the damaged file could not
    // be set aside (errorString() says why). fileWritten() takes that outcome
    // back on this object's thread: the console entry and saveFailed() on
    // failure, saved() on success, as save() does. Like save(), call
    // finishBackgroundSave() first: a write still queued would otherwise
    // land after this one with older values.
    using FileWriter = std::function<QString()>;
    FileWriter fileWriter();
    bool fileWritten(const QString &failure);
    // save() with the values as they are now, written on a thread of its own
    // after the writes of the file still queued (SettingsSaves); the outcome
    // comes back from the event loop (fileWritten), while this object is
    // there. This is how auto-save writes.
    void saveInBackground();
    // Waits for the queued writes of the file and takes their outcome, so
    // errorString() says how they went.
    void finishBackgroundSave();
    // Why the last save, saveAs or reload failed; empty after a success.
    QString errorString() const;

    // Resets every editable property that has a default, then reloaded().
    void loadDefaults();
    // False when the text is not well-formed XML; emits reloaded() in any case.
    bool loadFromXMLString(QString xml);
    bool loadFromJson(QByteArray json);
    bool loadFromJson(QJsonDocument document);
    bool loadFromJson(QJsonObject object);
    bool loadFromJson(QString json);
    bool loadFromQVariantMap(QMap<QString, QVariant> map);
    QString saveToString();
    QJsonObject saveToJson();
    QString saveToJsonString(QJsonDocument::JsonFormat format);
    // The compact JSON document.
    QString saveToJsonByteArray();

    QString getFilepath() const;
    // Creates the file's folder; reads and writes nothing; always emits
    // filePathChanged().
    void setFilepath(QString path);
    bool getAutoSave() const;
    void setAutoSave(bool value);
    VXSettingsFormat getFormat() const;
    void setFormat(VXSettingsFormat value);

    // Adds (add) or removes the trimmed item; false when it is empty or the
    // list already has / lacks it.
    static bool toogleItemInStringList(QList<QString> &list, QString item, bool add);

    // What the object tells an outside party about its properties: name,
    // type, value, default, bounds, unit texts, category, choices and
    // visibility, with the translations (context "Generic") that differ from
    // the texts. One JSON object per property, in property order; without
    // all, only the visible editable ones.
    QJsonArray getAllCapabilitiesJson(bool all);
    // Every property, in property order: name -> its bracketed text.
    QList<QMap<QString, QString>> getAllCapabilities();
    // The exact (case-sensitive) name -> its bracketed text; empty when no
    // property has that name.
    QMap<QString, QString> getPropertyCapabilities(QString name);
    // Writes the editable properties of every object of the list into one
    // "Component" XML document, replacing the file whole. False when the file
    // could not be written completely (the previous file then stays).
    static bool saveListFromString(QList<VXSettings *> &list, QString path);

signals:
    void reloaded();
    // Only after the file was written.
    void saved();
    // After every save() or fileWritten() of the object's own file that
    // failed: the file and the system's reason (errorString() has both).
    // An auto-save reports nothing else, so whoever let the user make the
    // change has to tell the user.
    void saveFailed(const QString &path, const QString &reason);
    void filePathChanged();

protected slots:
    // Called by every generated setter after a change: propertyChanged(name),
    // then the auto-save unless a reload is in progress.
    void changedProperty(QString name);

protected:
    QJsonObject getPropertyCapabilities(AbstractMetaDescription *record);
    // ["name"="HPF", "type"="double", ...]; numbers also carry minimum,
    // maximum and step, printed as 0 when their keys were not declared.
    QString getPropertyCapabilitiesString(AbstractMetaDescription *record);
    static QString writeComponentsToString(QList<VXSettings *> &list);
    // Opens the device for writing; does nothing when it cannot be opened.
    static void writeComponentsToFile(QIODevice &device, QList<VXSettings *> &list);

    bool loading = false;
    bool autoSave = false;
    // Cleared by a reader on another thread: reloadFrom() then keeps what
    // went wrong in errorString() alone, for its owner to tell on the
    // window's thread (tellReadProblem).
    bool tellsReadProblems = true;
    // Set by a reader of a few records of a large file (one that never
    // writes it): the text of the records it does not have is skipped
    // unread (AbstractMetaDescriptor::readFileWithoutOtherText).
    bool readsOwnRecordsOnly = false;
    // Set by a reader that never writes the file and shows no more than the
    // beginning of these records' texts: their text is read no further
    // than `characters` characters (and ends with "…" where it goes on),
    // so a text of any size costs the reading a few blocks of memory.
    void readTextsUpTo(const QStringList &names, qsizetype characters);
    // Records of free text, read whole but never tokenised by the XML
    // reader: a text of hundreds of megabytes is read in blocks (a stop
    // ends it at the next) and decoded once, in a fraction of the time and
    // the memory the reader would take.
    void readTextsApart(const QStringList &names);
    VXSettingsFormat format = XML;
    QString filePath;
    // Asked on the writer's thread just before each write, with the path
    // written: a text stops the write, which then fails with it as the
    // reason. Copied into each write as it is asked, so it holds copies of
    // what it needs, never this object.
    using WriteGuard = std::function<QString(const QString &path)>;
    WriteGuard writeGuard;
    AbstractMetaDescriptor *descriptor = nullptr;

private:
    void report(const QString &problem);
    static QString readProblem(const QString &file, const QString &why);
    FileWriter writerFor(const QString &path);
    bool finishWrite(const QString &path, const QString &failure);
    // Sets the damaged file aside before it is written over; false when it
    // could not be (the write must not happen then).
    bool setAsideDamagedFile();
    bool damagedFile = false;
    QSet<QString> boundedTexts;
    qsizetype boundedCharacters = 0;
    QSet<QString> apartTexts;
    const QMetaObject *descriptorClass = nullptr;
    QString lastError;
};
