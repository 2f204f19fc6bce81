#pragma once

#include "ProcessList.h"

#include <QString>

// The processes of one user from the kernel's process folders (Linux and
// other systems with a /proc of the same form). Another user's copy of a
// program never keeps this user's copy from starting, so only processes whose
// real user id is the given one are listed; a process whose owner cannot be
// read is left out.
class ProcFolderList : public ProcessList
{
public:
    // procRoot: the folder of the process folders ("/proc"); a test passes a
    // folder of its own.
    ProcFolderList(QString procRoot, unsigned int userId);

    QList<QString> imageNames() override;
    void endProcesses(const QString &imageName) override;

    // The real user id in the text of a process's "status" file, or -1 when
    // it has none.
    static long long realUserId(const QByteArray &status);

private:
    struct Process
    {
        qint64 id;
        QString name;
    };
    QList<Process> listProcesses() const;
    QString programName(const QString &procFolder) const;

    QString m_root;
    unsigned int m_userId;
};
