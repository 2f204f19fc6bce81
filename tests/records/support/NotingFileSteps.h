#pragma once

#include "ZipFileSteps.h"

#include <QMutex>
#include <QStringList>

// A zip transfer's file steps made as the program makes them, each noted
// first as a line "<step> <name>" with the file's or folder's name
// (QFileInfo::fileName): "create", "link", "rename" (the new name),
// "remove", "flush", "flush folder". Installed while it lives.
class NotingFileSteps : public ZipFileSteps
{
public:
    NotingFileSteps();
    ~NotingFileSteps() override;

    int createNew(int folder, const QString &name) override;
    bool link(int folder, const QString &existing, const QString &name) override;
    bool rename(int folder, const QString &from, const QString &to) override;
    bool remove(int folder, const QString &name) override;
    bool flush(int fd, const QString &path) override;
    bool flushFolder(int folder, const QString &path) override;

    QStringList steps() const;

private:
    void note(const QString &step, const QString &path);

    mutable QMutex m_lock;
    QStringList m_steps;
    ZipFileSteps *m_before = nullptr;
};
