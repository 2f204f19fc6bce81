/*
 * Records each desktop request with the fields that belong to its action and returns the preset
 * result. The constructor keeps what install returned and the destructor installs it again, so
 * nested instances have to be destroyed in the reverse order of their creation.
 */
#include "RecordingDesktopServices.h"

RecordingDesktopServices::RecordingDesktopServices()
    : m_previous(DesktopServices::install(this))
{
}

RecordingDesktopServices::~RecordingDesktopServices()
{
    DesktopServices::install(m_previous);
}

bool RecordingDesktopServices::startDetached(const QString &program, const QList<QString> &arguments,
                                             const QString &workingDirectory)
{
    m_requests.append({.action = Action::StartDetached,
                       .program = program,
                       .arguments = arguments,
                       .workingDirectory = workingDirectory});
    return m_startSucceeds;
}

bool RecordingDesktopServices::openUrl(const QUrl &url)
{
    m_requests.append({.action = Action::OpenUrl, .url = url});
    return m_openUrlSucceeds;
}

bool RecordingDesktopServices::showInFileManager(const QString &path)
{
    m_requests.append({.action = Action::ShowInFileManager, .path = path});
    return m_fileManagerSucceeds;
}

bool RecordingDesktopServices::openInFileManager(const QString &path)
{
    m_requests.append({.action = Action::OpenInFileManager, .path = path});
    // Shares its result flag with showInFileManager, so a test sets both at once.
    return m_fileManagerSucceeds;
}
