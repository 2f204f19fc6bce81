#pragma once

#include <QString>

#include <functional>

// Where every reading of a settings file takes its input: each piece of it
// (a block of a file read in blocks, or a file read whole) passes
// beforePiece() on the reading thread just before it is read. A test holds
// a reading there, as a disk or a stick that stops answering would, to see
// what a stop asked meanwhile does; the program sets nothing.
class SettingsFileReads
{
public:
    // path: the file; offset: where the piece begins.
    using Hook = std::function<void(const QString &path, qint64 offset)>;
    // Set while no reading runs; an empty hook for none.
    static void setHook(Hook hook);
    static void beforePiece(const QString &path, qint64 offset);

private:
    static Hook s_hook;
};
