/*
 * Turns class info strings into the fields of a record about one property, and reads and writes
 * that property through its owner's meta-object. set() has to come first: it stores the owner and
 * index that later access goes through, then the name from which class info keys are built.
 * Conversion before a write is left to SettingsValueText. If the property has a notify signal,
 * changes made elsewhere arrive at valueChangedSlot() and leave as valueChanged.
 */
#include "MetaDescription.h"

#include "SettingsValueText.h"
#include "TextHelper.h"

#include <QColor>
#include <QDateTime>
#include <QDebug>
#include <QMetaClassInfo>
#include <QRegularExpression>

namespace {

// Exact names only: the default of a bool or qint64 property keeps its letters.
bool isNumberType(const QString &typeName)
{
    return typeName == QLatin1String("int") || typeName == QLatin1String("float")
        || typeName == QLatin1String("double");
}

// Drops type suffixes and other letters from a number text ("0.5f" -> "0.5")
// but keeps an exponent, so "1e-6" stays a valid number.
QString withoutLetters(QString text)
{
    // An e is dropped when no digit or point stands before it, or when no exponent digits follow;
    // other ASCII letters are always dropped. "1e-6f" becomes "1e-6" and "2e" becomes "2".
    static const QRegularExpression letters(
        QStringLiteral("(?<![0-9.])[eE]|[eE](?![+-]?[0-9])|[a-df-zA-DF-Z]"));
    return text.remove(letters);
}

// Tries a # with hex digits, then a Qt:: constant, then a quoted name in parentheses; text of no
// such form comes back unchanged. Both QColor("#ff0000") and QColor("red") give "#ff0000".
QString colorDefault(const QString &text)
{
    static const QRegularExpression hex(QStringLiteral("(\\#[a-fA-F0-9]+)"));
    static const QRegularExpression global(QStringLiteral("Qt::(\\w+)"));
    static const QRegularExpression quoted(QStringLiteral("\\(\\s*\"(\\w+)\"\\s*\\)"));
    if (const auto m = hex.match(text); m.hasMatch())
        return m.captured(1);
    if (const auto m = global.match(text); m.hasMatch()) {
        // Qt's global colours differ from the SVG colours of the same name
        // (Qt::darkGray is not "darkgray"), so go through the enumeration.
        bool ok = false;
        const int value = QMetaEnum::fromType<Qt::GlobalColor>().keyToValue(
            m.captured(1).toLatin1().constData(), &ok);
        // Qt::darkGray gives "#808080", where the SVG name would give "#a9a9a9". A word that is no
        // key of the enumeration is tried as a colour name.
        return ok ? QColor(Qt::GlobalColor(value)).name() : QColor(m.captured(1)).name();
    }
    if (const auto m = quoted.match(text); m.hasMatch())
        return QColor(m.captured(1)).name();
    return text;
}

} // namespace

MetaDescription::MetaDescription(QObject *parent)
    : AbstractMetaDescription(parent)
{
}

QMetaProperty MetaDescription::metaprop()
{
    if (!owner)
        return QMetaProperty();
    return owner->metaObject()->property(propertyIndex);
}

QString MetaDescription::clinfo(const QString &key)
{
    // For a property HPF, the key "Step" becomes "HPFStep".
    return name + key;
}

int MetaDescription::clindex(const QString &key)
{
    if (!owner)
        return -1;
    // The search starts at the most derived class, so a subclass can override an entry of its base
    // class.
    return owner->metaObject()->indexOfClassInfo(clinfo(key).toUtf8().constData());
}

QString MetaDescription::stringForAlias(const QString &key)
{
    const int index = clindex(key);
    if (index < 0)
        return QString();
    return QString::fromUtf8(owner->metaObject()->classInfo(index).value());
}

QString MetaDescription::getClassInfo(const QString &key)
{
    return stringForAlias(key);
}

// Bind a record once: only the three number flags are cleared here, and a field without a class
// info entry keeps the value it had.
void MetaDescription::set(int metapropertyindex, QObject *object)
{
    propertyIndex = metapropertyindex;
    owner = object;
    const QMetaProperty property = metaprop();
    hasMinimum = false;
    hasMaximum = false;
    hasStep = false;

    // The name must be in place before the first lookup, because clinfo() puts it in front of the
    // key.
    name = QString::fromLatin1(property.name());
    typeName = QString::fromLatin1(property.typeName());
    typeId = property.typeId();

    // Needs the exact text "true", and a missing entry means not editable. NotVisible, NoDefault
    // and ReadOnly below count by being present, whatever their text.
    editable = getClassInfo(QStringLiteral("Editable")) == QLatin1String("true");
    if (clindex(QStringLiteral("NotVisible")) >= 0)
        visible = false;
    displayName = clindex(QStringLiteral("DisplayName")) >= 0
        ? getClassInfo(QStringLiteral("DisplayName"))
        : name;
    if (clindex(QStringLiteral("Default")) >= 0)
        cleanDefault();
    // VisibleBound wins when both spellings are declared.
    if (clindex(QStringLiteral("VisibleBound")) >= 0)
        parseVisibleBound(getClassInfo(QStringLiteral("VisibleBound")));
    else if (clindex(QStringLiteral("VisibleBinded")) >= 0)
        parseVisibleBound(getClassInfo(QStringLiteral("VisibleBinded")));

    // The flag becomes true only when the entry exists and parses. Otherwise the number keeps its
    // earlier value, so test the flag before using it.
    auto readNumber = [this](const QString &key, double &out, bool &has) {
        if (clindex(key) < 0)
            return;
        QString text = getClassInfo(key);
        has = assignDouble(out, text);
    };
    readNumber(QStringLiteral("Minimum"), minimum, hasMinimum);
    if (clindex(QStringLiteral("Prefix")) >= 0)
        prefix = getClassInfo(QStringLiteral("Prefix"));
    if (clindex(QStringLiteral("Suffix")) >= 0)
        suffix = getClassInfo(QStringLiteral("Suffix"));
    readNumber(QStringLiteral("Maximum"), maximum, hasMaximum);
    readNumber(QStringLiteral("Step"), step, hasStep);

    // Kept as plain text under the key; an empty entry counts as absent.
    for (const char *key : {"Description", "Placeholder", "Precision", "Suggestions"}) {
        const QString value = getClassInfo(QLatin1String(key));
        if (!value.isEmpty())
            extras.insert(QLatin1String(key), value);
    }

    if (clindex(QStringLiteral("SpecialType")) >= 0) {
        specialType = getClassInfo(QStringLiteral("SpecialType"));
        hasSpecialType = true;
        // Only the first colon splits: "a:b:c" gives the kind "a" and the argument "b:c".
        const qsizetype colon = specialType.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            specialKind = specialType;
        } else {
            specialKind = specialType.left(colon);
            specialArg = specialType.mid(colon + 1);
        }
    }
    if (clindex(QStringLiteral("Category")) >= 0)
        category = getClassInfo(QStringLiteral("Category"));
    // Text that is not a whole number gives priority 0.
    if (clindex(QStringLiteral("Priority")) >= 0)
        priority = getClassInfo(QStringLiteral("Priority")).toInt();
    if (clindex(QStringLiteral("NoDefault")) >= 0)
        showDefault = false;
    if (clindex(QStringLiteral("ReadOnly")) >= 0)
        readOnly = true;
    if (clindex(QStringLiteral("Icon")) >= 0)
        icon = getClassInfo(QStringLiteral("Icon"));

    // The notify signal is known only at run time, so signal and slot are joined as QMetaMethod
    // objects. The slot takes no argument, which lets it fit a signal of any signature.
    if (property.hasNotifySignal()) {
        const int slot = metaObject()->indexOfMethod("valueChangedSlot()");
        QObject::connect(owner, property.notifySignal(), this, metaObject()->method(slot));
    }
}

// The Default entry is C++ source text; this reduces it to the text of the value. It relies on
// typeName as set() has just read it, and replaces it for an enumeration.
void MetaDescription::cleanDefault()
{
    const QString raw = getClassInfo(QStringLiteral("Default"));
    defaultText = raw;
    QString source = raw;
    if (isEnumType()) {
        // "Mode::Fast" becomes "Fast", and a name without a scope stays whole. From here typeName
        // no longer holds the declared type, while isEnumType() still asks the property itself.
        const qsizetype scope = raw.lastIndexOf(QLatin1String("::"));
        defaultText = scope < 0 ? raw : raw.mid(scope + 2);
        typeName = QStringLiteral("Enum");
        typeId = QMetaType::Int;
    } else if (isNumberType(typeName)) {
        defaultText = withoutLetters(raw);
        source = defaultText;
    } else if (typeName == QLatin1String("QString")) {
        defaultText = TextHelper::trim(raw, QLatin1Char('"'));
    } else if (typeName == QLatin1String("QColor")) {
        defaultText = colorDefault(raw);
    }

    if (source.endsWith(QLatin1String("()"))) {
        const QString function = source.chopped(2);
        // Worked out at the time of binding, not each time the default is shown.
        if (function == QLatin1String("QDateTime::currentDateTime")) {
            defaultText = QDateTime::currentDateTime().toString(Qt::TextDate);
        } else if (function == QLatin1String("QDateTime") || function == QLatin1String("QDate")) {
            defaultText = QString();
        } else if (owner
                   && owner->metaObject()->indexOfMethod((function + QLatin1String("()")).toLatin1()) >= 0) {
            // Checked first: a constructor-like default such as "StringMap()" is no method.
            QString result;
            // The call is direct because a queued one cannot hand back a result. If it fails, for
            // instance because the method does not return a QString, the text taken from the entry
            // stays.
            if (QMetaObject::invokeMethod(owner, function.toLatin1().constData(),
                                          Qt::DirectConnection, Q_RETURN_ARG(QString, result)))
                defaultText = result;
        }
    }
    // Set even when the text came out empty, as for "QDate()": the flag says that an entry exists.
    hasDefault = true;
}

// Maps the name of another setting to the text expected of it. "A;!B;C:x:y" gives A "true", B
// "false" and C "x:y".
void MetaDescription::parseVisibleBound(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char(';'));
    for (const QString &piece : pieces) {
        const QStringList parts = piece.split(QLatin1Char(':'));
        if (parts.size() == 1) {
            if (piece.startsWith(QLatin1Char('!')))
                visibleBound.insert(piece.mid(1), QStringLiteral("false"));
            else
                visibleBound.insert(piece, QStringLiteral("true"));
        } else {
            visibleBound.insert(parts.first(), parts.mid(1).join(QLatin1Char(':')));
        }
    }
}

// Takes the first number of a list, so "QSize(10,20)" gives 10 and "0.5f" gives 0.5. Strips the
// caller's text in place and writes out only on success.
bool MetaDescription::assignDouble(double &out, QString &text)
{
    text.remove(QLatin1Char('f'));
    // QPointF has to go before QPoint, or its F would remain in front of the number.
    for (const char *token : {"QPointF", "QSize", "QPoint", "(", ")"})
        text.remove(QLatin1String(token));
    const QStringList parts = text.trimmed().split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    bool ok = false;
    const double value = parts.first().toDouble(&ok);
    if (ok)
        out = value;
    return ok;
}

bool MetaDescription::parsePointOrSize(QString text, double &a, double &b)
{
    for (const char *token : {"QPointF", "QPoint", "QSize", "(", ")", "f"})
        text.remove(QLatin1String(token));
    const QStringList parts = text.split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (parts.size() != 2)
        return false;
    // A part that is not a number counts as 0 without failing the call: "(x,5)" gives 0 and 5.
    a = QVariant(parts.at(0)).toDouble();
    b = QVariant(parts.at(1)).toDouble();
    return true;
}

QMetaEnum MetaDescription::enumerator()
{
    return metaprop().enumerator();
}

bool MetaDescription::isEnumType()
{
    return metaprop().isEnumType();
}

QVariant MetaDescription::getValue()
{
    // A missing owner and a getter that throws end alike, in the log line and an invalid variant.
    try {
        if (owner)
            return metaprop().read(owner);
    } catch (...) {
    }
    qDebug() << "ERROR getValue of" << name;
    return QVariant();
}

bool MetaDescription::setValue(const QVariant &value)
{
    const QMetaProperty property = metaprop();
    if (!owner || !property.isWritable())
        return false;
    // Works on a copy, fitted to the property's type first and then, for an enumeration, to its
    // values. A refusal at either step returns before the write, so the owner keeps its value.
    QVariant fitted = value;
    if (!SettingsValueText::fitToPropertyType(property.metaType(), fitted))
        return false;
    if (property.isEnumType() && !SettingsValueText::fitToEnumeration(property.enumerator(), fitted))
        return false;
    return property.write(owner, fitted);
}

bool MetaDescription::setTextValue(QString value)
{
    // setTextValue is exact about the type name, unlike the file reader.
    if (typeName == QLatin1String("QPointF") || typeName == QLatin1String("QPoint")
        || typeName == QLatin1String("QSize")) {
        double a = 0.0;
        double b = 0.0;
        if (!parsePointOrSize(value, a, b))
            return false;
        return setValue(SettingsValueText::pointOrSize(typeName, a, b));
    }
    // The text goes on as a string, and setValue() fits it to the property's type.
    return setValue(QVariant(value));
}

// The value comes from the property's RESET method, not from parsing defaultText. Afterwards
// defaultText follows what the property reads as text, and valueChanged is emitted even if the
// value was already the default.
void MetaDescription::setDefault()
{
    if (!hasDefault)
        return;
    metaprop().reset(owner);
    const QString current = getValue().toString();
    if (current != defaultText)
        defaultText = current;
    // The reset has set the class default already. Writing its text back
    // could only change it: bytes and characters do not survive the trip
    // through text, so that step is left out.
    emit valueChanged(getValue());
}

void MetaDescription::valueChangedSlot()
{
    emit valueChanged(getValue());
}
