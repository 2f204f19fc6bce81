#pragma once

#include <QList>

// The framework's list template: the layout and the operations of QList<T>,
// as a type of its own so that functions can offer an overload for it beside
// the QList one. Converts freely from and to QList<T>.
template <typename T>
class NList : public QList<T>
{
public:
    using QList<T>::QList;
    NList() = default;
    NList(const QList<T> &list) : QList<T>(list) {}
    NList(QList<T> &&list) : QList<T>(std::move(list)) {}
};
