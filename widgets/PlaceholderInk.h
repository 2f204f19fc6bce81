#pragma once

#include <QObject>

// Gives every text field's placeholder the theme's secondary text colour,
// readable on the field (4.5:1). A style sheet that sets a field's text
// colour otherwise draws its placeholder in that colour at half opacity,
// which reads at about 4:1 on the field in either theme.
//
// Installed once on the application by the theme manager; follows every
// change of theme. GUI thread only.
class PlaceholderInk : public QObject
{
    Q_OBJECT
public:
    explicit PlaceholderInk(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
