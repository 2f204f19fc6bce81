/*
 * Collects .qm catalogues by language code and uses them in two separate ways. setLanguage
 * installs those of one language in the application, where ordinary Qt translation finds them, and
 * records the code as current. translate and multilingualTranslate load the catalogues of all
 * languages into m_loaded on first use and query them directly, without installing them. Both ways
 * share the object from Instance(), whose constructor scans for files once; QCoreApplication
 * should exist by then, as it supplies the folder and owns the translators.
 */
#include "LanguageContext.h"

#include "FileUtilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>
#include <QTranslator>

// Read in the constructor, so a change has an effect only before the first call that reaches
// Instance().
bool LanguageContext::UseFilesInRootDir = true;

namespace {

// The five characters before ".qm": "DravisonePro_en_US.qm" -> "en_US".
QString codeOfCatalogue(const QString &path)
{
    // right(8) gives "en_US.qm" and left(5) the code, so names must end in a five-character code:
    // "App_ru.qm" would be filed under "pp_ru".
    return path.right(8).left(5);
}

} // namespace

LanguageContext::LanguageContext()
{
    addCataloguesBelow(QStringLiteral(":"));
    if (UseFilesInRootDir)
        addCataloguesBelow(QCoreApplication::applicationDirPath());
}

LanguageContext *LanguageContext::Instance()
{
    static LanguageContext *instance = new LanguageContext();
    return instance;
}

void LanguageContext::addCataloguesBelow(const QString &folder)
{
    const QList<QString> paths = FileUtilities::getFilesOfType(folder, QStringLiteral("qm"), true, true);
    // One code may gather several files; resources precede those of the application folder because
    // the constructor adds them first.
    for (const QString &path : paths)
        m_files[codeOfCatalogue(path)].append(path);
}

QList<QString> LanguageContext::availableLanguages()
{
    return Instance()->m_files.keys();
}

bool LanguageContext::hasLanguage(const QString &code)
{
    return Instance()->m_files.contains(code);
}

QList<QString> LanguageContext::catalogues(const QString &code)
{
    return Instance()->m_files.value(code);
}

QString LanguageContext::currentLanguage()
{
    return Instance()->m_current;
}

QString LanguageContext::systemLanguage()
{
    return QLocale::system().name();
}

QString LanguageContext::setLanguage(const QString &code)
{
    LanguageContext *self = Instance();
    QString chosen = code;
    // Tries the given code, the system's, "en-EN", then the first code in key order. With no
    // catalogue at all, m_current is returned unchanged.
    if (!hasLanguage(chosen)) {
        chosen = systemLanguage();
        if (!hasLanguage(chosen))
            chosen = QStringLiteral("en-EN");
        if (!hasLanguage(chosen))
            chosen = self->m_files.isEmpty() ? QString() : self->m_files.firstKey();
    }
    if (hasLanguage(chosen))
        self->loadExistingLanguage(chosen);
    return self->m_current;
}

QTranslator *LanguageContext::loadTranslator(const QString &path) const
{
    // The application as parent deletes the translator in the end; one that fails to load is
    // deleted here at once.
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(path))
        return translator;
    delete translator;
    return nullptr;
}

bool LanguageContext::loadExistingLanguage(const QString &code)
{
    if (!hasLanguage(code))
        return false;
    // Qt asks the translator installed last first, so a later file overrides an earlier one. A
    // file that does not load is passed over, and the code still becomes current.
    for (const QString &path : m_files.value(code)) {
        if (QTranslator *translator = loadTranslator(path))
            QCoreApplication::installTranslator(translator);
    }
    m_current = code;
    return true;
}

QString LanguageContext::AutoDetectLanguage(const QString &settingsPath)
{
    QString answer = QStringLiteral("en_US");
    if (systemLanguage().startsWith(QLatin1String("ru")))
        answer = QStringLiteral("ru_RU");

    QFile file(settingsPath);
    if (file.exists() && file.open(QIODevice::ReadOnly)) {
        // A plain text search, not XML parsing: the element must be written exactly so, and any
        // other value leaves the answer taken from the system language.
        const QString content = QString::fromUtf8(file.readAll());
        if (content.contains(QLatin1String("<Language>en_US</Language>")))
            answer = QStringLiteral("en_US");
        else if (content.contains(QLatin1String("<Language>ru_RU</Language>")))
            answer = QStringLiteral("ru_RU");
    }
    return answer;
}

void LanguageContext::loadAllTranslators()
{
    if (!m_loaded.isEmpty())
        return;
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        QList<QTranslator *> &translators = m_loaded[it.key()];
        for (const QString &path : it.value()) {
            if (QTranslator *translator = loadTranslator(path))
                translators.append(translator);
        }
    }
}

QString LanguageContext::lookUp(const QString &code, const QString &context, const QString &text) const
{
    // The catalogues hold context and source text as UTF-8; a local 8-bit
    // form would miss every source text outside ASCII.
    const QByteArray contextBytes = context.toUtf8();
    const QByteArray textBytes = text.toUtf8();
    for (const QTranslator *translator : m_loaded.value(code)) {
        const QString answer = translator->translate(contextBytes.constData(), textBytes.constData());
        if (!answer.isEmpty())
            return answer;
    }
    return QString();
}

QString LanguageContext::translate(const QString &context, const QString &text, const QString &language)
{
    LanguageContext *self = Instance();
    self->loadAllTranslators();
    QString code = language;
    // "en-US" is looked up as "en_US" when nothing is filed under the first form. An unknown code
    // finds no answer and gives the source text back.
    if (!self->m_loaded.contains(code))
        code.replace(QLatin1Char('-'), QLatin1Char('_'));
    const QString answer = self->lookUp(code, context, text);
    return answer.isEmpty() ? text : answer;
}

QMap<QString, QString> LanguageContext::multilingualTranslate(const QString &text, const QString &context)
{
    LanguageContext *self = Instance();
    self->loadAllTranslators();
    QMap<QString, QString> result;
    const QByteArray contextBytes = context.toUtf8();
    const QByteArray textBytes = text.toUtf8();
    for (auto it = self->m_loaded.cbegin(); it != self->m_loaded.cend(); ++it) {
        for (const QTranslator *translator : it.value()) {
            const QString answer = translator->translate(contextBytes.constData(), textBytes.constData());
            // The last catalogue with an answer wins here, whereas lookUp stops at the first.
            if (!answer.isEmpty())
                result[it.key()] = answer;
        }
    }
    // The empty key holds the source text, so the result has an entry even when no catalogue knows
    // the text.
    result.insert(QString(), text);
    return result;
}
