/*
 * Keeps one process-wide hook and calls it before a read; without one, beforePiece() does nothing.
 */
#include "SettingsFileReads.h"

#include <utility>

SettingsFileReads::Hook SettingsFileReads::s_hook;

void SettingsFileReads::setHook(Hook hook)
{
    s_hook = std::move(hook);
}

void SettingsFileReads::beforePiece(const QString &path, qint64 offset)
{
    if (s_hook)
        s_hook(path, offset);
}
