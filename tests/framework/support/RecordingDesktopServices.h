#pragma once

#include "DesktopServices.h"

// The desktop of a test: records every request, starts and opens nothing, and
// answers with the results the test set. Constructing one installs it as
// DesktopServices::current(); destroying it puts back what was installed
// before.
class RecordingDesktopServices : public DesktopServices
{
public:
    enum class Action { StartDetached, OpenUrl, ShowInFileManager, OpenInFileManager };

    struct Request
    {
        Action action = Action::StartDetached;
        QString program = {};          // StartDetached
        QList<QString> arguments = {}; // StartDetached
        QString workingDirectory = {}; // StartDetached
        QUrl url = {};                 // OpenUrl
        QString path = {};             // ShowInFileManager, OpenInFileManager
    };

    RecordingDesktopServices();
    ~RecordingDesktopServices() override;
    RecordingDesktopServices(const RecordingDesktopServices &) = delete;
    RecordingDesktopServices &operator=(const RecordingDesktopServices &) = delete;

    bool startDetached(const QString &program, const QList<QString> &arguments,
                       const QString &workingDirectory) override;
    bool openUrl(const QUrl &url) override;
    bool showInFileManager(const QString &path) override;
    bool openInFileManager(const QString &path) override;

    // What the next requests of each kind report; all succeed by default.
    void setStartSucceeds(bool succeeds) { m_startSucceeds = succeeds; }
    void setOpenUrlSucceeds(bool succeeds) { m_openUrlSucceeds = succeeds; }
    void setFileManagerSucceeds(bool succeeds) { m_fileManagerSucceeds = succeeds; }

    // Every request since construction (or clear()), oldest first.
    const QList<Request> &requests() const { return m_requests; }
    void clear() { m_requests.clear(); }

private:
    QList<Request> m_requests;
    bool m_startSucceeds = true;
    bool m_openUrlSucceeds = true;
    bool m_fileManagerSucceeds = true;
    DesktopServices *m_previous = nullptr;
};
