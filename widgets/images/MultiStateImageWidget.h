#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QGridLayout;

// A state icon of fixed size: one of several named images, switched by name.
// An SVG image (".svg" in any case) shows as a flat button with the icon, any
// other image as a picture scaled into the widget with its shape kept.
class MultiStateImageWidget : public QWidget
{
    Q_OBJECT
public:
    explicit MultiStateImageWidget(int width = 16, int height = 16, QWidget *parent = nullptr);

    // Adds the state or replaces its path; the image shown is not reloaded.
    void addState(const QString &name, const QString &imagePath);
    // Shows the state's image; an unknown name or the state shown already
    // changes nothing.
    void setState(const QString &name);

    QString state() const { return currentState; }
    // The widget that shows the current image; null before the first state.
    QWidget *stateWidget() const { return current; }

signals:
    void stateChanged(QString state);

private:
    QMap<QString, QString> states;
    QPointer<QWidget> current;
    QString currentState;
    QGridLayout *grid = nullptr;
};
