#include "VXSettings.h"

#include "FileUtilities.h"
#include "GlobalConsole.h"
#include "MetaDescriptor.h"

#include <QFileInfo>

VXSettings::VXSettings(QString filePath, bool autoSave, QObject *parent, VXSettingsFormat format)
    : AbstractSettings(parent)
{
    setFilepath(filePath);
    this->autoSave = autoSave;
    this->format = format;
}

VXSettings::~VXSettings()
{
    delete descriptor;
}

AbstractMetaDescriptor *VXSettings::metaDescriptor()
{
    // A descriptor made while a base class constructor ran saw only the base
    // class's properties; the finished object gets one of its own.
    if (descriptor && descriptorClass != metaObject()) {
        delete descriptor;
        descriptor = nullptr;
    }
    if (!descriptor) {
        descriptorClass = metaObject();
        descriptor = new MetaDescriptor();
        descriptor->set(this);
    }
    return descriptor;
}

MetaDescription *VXSettings::getPropertyByName(QString name)
{
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties()) {
        if (record->name.compare(name, Qt::CaseInsensitive) == 0)
            return qobject_cast<MetaDescription *>(record);
    }
    return nullptr;
}

QVariant VXSettings::getValue(QString name, QVariant defaultValue)
{
    if (MetaDescription *record = getPropertyByName(name))
        return record->getValue();
    return defaultValue;
}

bool VXSettings::setValue(QString name, QVariant value)
{
    return metaDescriptor()->setValue(name, value);
}

bool VXSettings::setTextValue(QString name, QString text)
{
    return metaDescriptor()->setTextValue(name, text);
}

QString VXSettings::getTextValue(QString name)
{
    if (MetaDescription *record = getPropertyByName(name))
        return record->getValue().toString();
    return QString();
}

bool VXSettings::containsProperty(QString name)
{
    return getPropertyByName(name) != nullptr;
}

QList<QString> VXSettings::getPropertiesNames()
{
    QList<QString> names;
    for (AbstractMetaDescription *record : metaDescriptor()->getProperties())
        names.append(record->name);
    return names;
}

QString VXSettings::getClassName()
{
    return QString::fromLatin1(metaObject()->className());
}

QMap<QString, QVariant> VXSettings::getQVariantMap()
{
    return metaDescriptor()->getQVariantMap();
}

void VXSettings::report(const QString &problem)
{
    lastError = problem;
    GlobalConsole::writeItem(problem, QStringLiteral("SETTINGS"));
}

bool VXSettings::reload()
{
    if (filePath.isEmpty())
        return false;
    AbstractMetaDescriptor *d = metaDescriptor();
    lastError.clear();
    bool ok = true;
    // A missing file is the first start: the properties keep their defaults.
    if (QFileInfo::exists(filePath)) {
        loading = true;
        ok = format == JSON ? d->loadFromJsonFile(filePath) : d->load(filePath);
        loading = false;
        if (!ok)
            report(QStringLiteral("Settings file %1 not read completely: %2").arg(filePath, d->errorString()));
    }
    emit reloaded();
    return ok;
}

bool VXSettings::save()
{
    if (filePath.isEmpty())
        return true;
    if (!saveAs(filePath))
        return false;
    emit saved();
    return true;
}

bool VXSettings::saveAs(QString path)
{
    if (path.isEmpty())
        return false;
    AbstractMetaDescriptor *d = metaDescriptor();
    const bool ok = format == JSON ? d->saveToJsonFile(path) : d->save(path);
    if (ok)
        lastError.clear();
    else
        report(QStringLiteral("Settings file %1 not saved: %2").arg(path, d->errorString()));
    return ok;
}

QString VXSettings::errorString() const
{
    return lastError;
}

void VXSettings::changedProperty(QString name)
{
    emit propertyChanged(name);
    if (autoSave && !loading)
        save();
}

void VXSettings::loadDefaults()
{
    metaDescriptor()->defaults();
    emit reloaded();
}

bool VXSettings::loadFromXMLString(QString xml)
{
    const bool ok = metaDescriptor()->loadFromXmlString(xml);
    emit reloaded();
    return ok;
}

bool VXSettings::loadFromJson(QByteArray json)
{
    return metaDescriptor()->loadFromJson(json);
}

bool VXSettings::loadFromJson(QJsonDocument document)
{
    return metaDescriptor()->loadFromJson(document);
}

bool VXSettings::loadFromJson(QJsonObject object)
{
    return metaDescriptor()->loadFromJson(object);
}

bool VXSettings::loadFromJson(QString json)
{
    return metaDescriptor()->loadFromJson(json);
}

bool VXSettings::loadFromQVariantMap(QMap<QString, QVariant> map)
{
    return metaDescriptor()->loadFromQVariantMap(map);
}

QString VXSettings::saveToString()
{
    return metaDescriptor()->saveAsXmlString();
}

QJsonObject VXSettings::saveToJson()
{
    return metaDescriptor()->saveToJson();
}

QString VXSettings::saveToJsonString(QJsonDocument::JsonFormat format)
{
    return metaDescriptor()->saveToJsonString(format);
}

QString VXSettings::saveToJsonByteArray()
{
    return metaDescriptor()->saveToJsonString(QJsonDocument::Compact);
}

QString VXSettings::getFilepath() const
{
    return filePath;
}

void VXSettings::setFilepath(QString path)
{
    if (!path.isEmpty())
        FileUtilities::createIfNotExists(QFileInfo(path).absolutePath());
    filePath = path;
    emit filePathChanged();
}

bool VXSettings::getAutoSave() const
{
    return autoSave;
}

void VXSettings::setAutoSave(bool value)
{
    autoSave = value;
}

VXSettings::VXSettingsFormat VXSettings::getFormat() const
{
    return format;
}

void VXSettings::setFormat(VXSettingsFormat value)
{
    format = value;
}

bool VXSettings::toogleItemInStringList(QList<QString> &list, QString item, bool add)
{
    item = item.trimmed();
    if (item.isEmpty())
        return false;
    const qsizetype index = list.indexOf(item);
    if (add) {
        if (index >= 0)
            return false;
        list.append(item);
        return true;
    }
    if (index < 0)
        return false;
    list.removeAt(index);
    return true;
}
