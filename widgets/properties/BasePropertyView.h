#pragma once

#include "AbstractMetaDescription.h"
#include "ConnectionHelper.h"

#include <QString>
#include <QVariant>
#include <QWidget>

class QHBoxLayout;
class QPushButton;

// One editor row of the property editor: edits one property of a settings
// object through its description. The row is [editor][default button]; the
// typed views put their editor in front of the button.
//
// Values travel one way each: the editor writes through the description's
// setValue() (the settings object clamps, stores and saves), and the
// description's valueChanged() comes back queued to metaValueChanged(),
// which sets the editor with its signals blocked. So two views of one
// property follow each other, and a value the setter clamped reaches the
// editor that caused it one event-loop turn later. What comes back is the
// value as it is by then, never an older one still on its way, and nothing
// while the editor holds an edit not yet written (editUnwritten): every key
// stays, however fast they come.
//
// The description is not owned and must outlive the view. GUI thread only.
class BasePropertyView : public QWidget
{
    Q_OBJECT
public:
    BasePropertyView(AbstractMetaDescription *description, QWidget *parent = nullptr);
    ~BasePropertyView() override;

    // The row layout, for callers that put a replacement editor in front.
    QHBoxLayout *getEditingLayout() const;
    // Nothing when the property has no default button.
    void showDefaultButton(bool show);
    // Null when the property has none (no Default, NoDefault or ReadOnly).
    QPushButton *getDefaultButton() const;
    AbstractMetaDescription *getDescription() const;

    // The editor widget; null in the base and once the editor was dropped.
    virtual QWidget *getEditor();
    // Takes the editor out of the row and drops it.
    virtual void nullifyEditor();
    // One step up or down (the mouse wheel over a single-property grid).
    virtual void up();
    virtual void down();

protected slots:
    // Brings the editor in line with a new value of the property.
    virtual void metaValueChanged(QVariant value) = 0;
    // A prefix or suffix as shown: "!-" + text shows the text untranslated,
    // a leading blank is kept in front of the translated rest, anything else
    // is translated as a whole (context "Generic").
    static QString translatedSuffixOrPrefix(QString value);

protected:
    // Views whose writes run one event-loop turn after the edit (the text
    // views) set this from the edit until its write runs.
    bool editUnwritten = false;
    // The button is checked while the value differs from the default.
    void setDefaultButtonChecked(bool atDefault);
    // Cuts the connections between the view and the editor and takes it out
    // of the row; deletes it at once, or later when it may be inside one of
    // its own signals. Null is ignored.
    void dropEditor(QWidget *editor, bool later = false);
    // The property's prefix and suffix on a spin box, when declared.
    template <typename Box>
    void showUnits(Box *box) const
    {
        if (!description->suffix.isEmpty())
            box->setSuffix(translatedSuffixOrPrefix(description->suffix));
        if (!description->prefix.isEmpty())
            box->setPrefix(translatedSuffixOrPrefix(description->prefix));
    }
    // The Placeholder entry translated ("Generic"); null without one.
    QString placeholder() const;

    QHBoxLayout *layout = nullptr;
    AbstractMetaDescription *description = nullptr;
    QPushButton *defaultButton = nullptr;
    ConnectionHelper connections;

private:
    void showCurrentValue();
};
