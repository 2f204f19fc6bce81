#pragma once

#include <QObject>
#include <QWidget>

// A widget that can be handed a generic context object (a data source it
// shows) and reacts to it in onContextChanged(). No context at first.
class ContextableWidget : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QObject *context READ getContext WRITE setContext NOTIFY contextChanged)
public:
    explicit ContextableWidget(QWidget *parent = nullptr);

    // Stores it, emits contextChanged() and calls onContextChanged(), on
    // every call, also with the current context.
    void setContext(QObject *value);
    QObject *getContext() const { return context; }

signals:
    void contextChanged(QObject *value);

protected slots:
    virtual void onContextChanged() = 0;

private:
    QObject *context = nullptr;
};
