/*
 * Reads the last known version from the shared VersionChecker and passes it on as signals. start()
 * subscribes first, then either reports a known version or starts checking; later answers arrive
 * through update().
 */
#include "NewVersionChecker.h"

#include "VersionChecker.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

NewVersionChecker::NewVersionChecker(QString preliminaryText)
    : m_preliminaryText(std::move(preliminaryText))
{
}

void NewVersionChecker::start()
{
    // Queued, so update() runs later from the event loop and reads whatever LastVersion() holds by
    // then.
    m_connections << connect(VersionChecker::Instance(), &VersionChecker::versionFound, this,
                             &NewVersionChecker::update, Qt::QueuedConnection);
    if (VersionChecker::LastVersion().valid)
        update();
    else
        VersionChecker::StartChecking(true, 600);
}

void NewVersionChecker::update()
{
    const VersionInfo info = VersionChecker::LastVersion();
    if (info.valid) {
        m_link = info.link;
        QString prefix = m_preliminaryText;
        // Without a prefix, the application name, translated where possible, and a space are used:
        // Demo and 1.2 give "Demo 1.2". A given prefix gets no space added.
        if (prefix.isEmpty())
            prefix = QCoreApplication::translate("Generic", QCoreApplication::applicationName().toLocal8Bit().constData())
                     + QLatin1Char(' ');
        emit onSetText(prefix + info.version);
        emit onSetTooltip(tr("Click to download new version") + QLatin1Char(' ') + info.version);
    }
    emit onSetVisible(info.valid);
}

void NewVersionChecker::action()
{
    if (!m_link.isEmpty())
        QDesktopServices::openUrl(QUrl(m_link));
}

void NewVersionChecker::setPreliminaryText(QString text)
{
    m_preliminaryText = std::move(text);
}
