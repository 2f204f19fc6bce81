#pragma once

#include "PropertyPickers.h"

#include <QList>
#include <QPointer>
#include <QString>

class QColorDialog;
class QWidget;

// Pickers that answer at once with a scripted result and remember what they
// were asked. Installed for its lifetime.
class FakePropertyPickers : public PropertyPickers
{
public:
    struct Request
    {
        bool folder = false;
        QWidget *parent = nullptr;
        QString caption;
        QString startFolder;
        QString filter;
    };

    FakePropertyPickers();
    ~FakePropertyPickers() override;

    QString existingDirectory(QWidget *parent, const QString &caption, const QString &startFolder) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &startFolder,
                         const QString &filter) override;
    // Records the dialog without showing it.
    void showColorDialog(QColorDialog *dialog) override;

    // What the next file or folder request answers ("" = cancelled).
    QString answer;
    QList<Request> requests;
    QList<QPointer<QColorDialog>> colorDialogs;

private:
    PropertyPickers *previous = nullptr;
};
