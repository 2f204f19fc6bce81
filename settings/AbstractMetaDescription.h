#pragma once

#include <QMap>
#include <QMetaEnum>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <limits>

// The metadata of one settings property, gathered from the class info entries
// named by the property name followed by a key word (HPFMinimum, HPFSuffix, ...).
// The fields are public: the descriptor, the property editor and the
// capabilities export read them directly. Consult the has-flags before reading
// minimum, maximum, step or defaultText.
class AbstractMetaDescription : public QObject
{
    Q_OBJECT
public:
    explicit AbstractMetaDescription(QObject *parent = nullptr);

    // The default as text; after setDefault() the text of the value read back.
    QString defaultText;
    double minimum = 0.0;
    double maximum = 0.0;
    double step = 0.0;
    // The meta-object's type name ("double", "QString", "QPointF", ...), or
    // "Enum" for an enum property that declares a default.
    QString typeName;
    QString displayName;
    // Name of another property of the same object -> condition on its value.
    QMap<QString, QString> visibleBound;
    QString name;
    QString category;
    QString specialKind;   // SpecialType up to its first ":"
    QString specialArg;    // SpecialType after its first ":" (null without one)
    QString specialType;   // SpecialType as written
    QString suffix = QStringLiteral("");
    QString prefix = QStringLiteral("");
    // Allowed values filled in by owning code (a language list, for instance).
    QStringList choices;
    QString icon = QStringLiteral("");
    // Description, Placeholder, Precision and Suggestions, when not empty.
    QMap<QString, QString> extras;
    int typeId = 0;
    // Editor order: ascending priority, then display name.
    int priority = std::numeric_limits<int>::max();
    bool showDefault = true;
    bool readOnly = false;
    // Only editable properties are saved, loaded and reset.
    bool editable = false;
    bool visible = true;
    // Written by the property editor after evaluating visibleBound.
    bool currentlyShown = true;
    bool hasMinimum = false;
    bool hasMaximum = false;
    bool hasDefault = false;
    bool hasStep = false;
    bool hasSpecialType = false;

    virtual QMetaEnum enumerator() = 0;
    virtual bool isEnumType() = 0;

public slots:
    // Returns false when the property is read-only or the value does not convert.
    virtual bool setValue(const QVariant &value) = 0;
    virtual QVariant getValue() = 0;
    // Resets the property to its class default; nothing without a Default key.
    virtual void setDefault() = 0;
    virtual void valueChangedSlot() = 0;
    // Points and sizes are read as "x,y"; other types convert from the text.
    virtual bool setTextValue(QString value) = 0;

signals:
    void valueChanged(QVariant value);
};
