#pragma once

#include <QList>

#include <algorithm>

// Where two versions of a list differ: an edit of one element of a long list
// (a peak of a day's hundred thousand) keeps the elements before it and after
// it, and what derives from the list changes only in between.
struct ListEdit
{
    qsizetype prefix = 0; // leading elements both share
    qsizetype suffix = 0; // trailing elements both share, not overlapping the prefix

    // The shared ends of before and after, elements compared with same(a, b).
    template <typename T, typename Same>
    static ListEdit between(const QList<T> &before, const QList<T> &after, Same same)
    {
        ListEdit edit;
        const qsizetype common = std::min(before.size(), after.size());
        while (edit.prefix < common && same(before.at(edit.prefix), after.at(edit.prefix)))
            ++edit.prefix;
        while (edit.suffix < common - edit.prefix
               && same(before.at(before.size() - 1 - edit.suffix), after.at(after.size() - 1 - edit.suffix)))
            ++edit.suffix;
        return edit;
    }
    template <typename T>
    static ListEdit between(const QList<T> &before, const QList<T> &after)
    {
        return between(before, after, [](const T &a, const T &b) { return a == b; });
    }

    // The capacity for a long list of `size` that edits change in place:
    // room for the elements a session of edits adds, since a day's list
    // grown past its capacity by one element moves whole to a new place,
    // on the thread that edits. Made where the list is made (on a worker).
    static qsizetype roomToGrow(qsizetype size) { return size + size / 32 + 64; }
};
