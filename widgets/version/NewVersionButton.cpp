/*
 * Puts the checker's answers on a push button that fills the whole widget. The constructor builds
 * the button hidden, connects the checker's text, tool tip and visibility signals to it, and only
 * then starts the checker. Clicks go the other way, to the checker's action().
 */
#include "NewVersionButton.h"

#include "NewVersionChecker.h"

#include <QGridLayout>
#include <QPushButton>

QString NewVersionButton::defaultStyleSheet()
{
    return QStringLiteral("QPushButton { color: #000; background: #0BE; text-decoration: none; border-radius: 4px; "
                          "padding: 4px 8px; } QPushButton:hover { background: #0AD}");
}

NewVersionButton::NewVersionButton(QString preliminaryText, QString styleSheet, QWidget *parent)
    : QWidget(parent)
    , m_checker(new NewVersionChecker(std::move(preliminaryText)))
    , m_styleSheet(styleSheet.isEmpty() ? defaultStyleSheet() : styleSheet)
{
    m_button = new QPushButton(this);
    connect(m_button, &QPushButton::clicked, m_checker, &NewVersionChecker::action);
    m_button->setStyleSheet(m_styleSheet);
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setContentsMargins(0, 0, 0, 0);
    m_button->hide();

    setContentsMargins(0, 0, 0, 0);
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_button);

    m_connections << connect(m_checker, &NewVersionChecker::onSetText, m_button, &QPushButton::setText);
    m_connections << connect(m_checker, &NewVersionChecker::onSetTooltip, m_button, &QPushButton::setToolTip);
    m_connections << connect(m_checker, &NewVersionChecker::onSetVisible, this, [this](bool vis) {
        m_button->setVisible(vis);
        // Set before the signal goes out, so that a receiver calling hasNewVersion() reads the new
        // value.
        m_hasNewVersion = vis;
        emit onHasNewVersionChanged(vis);
    });
    // Comes last because start() emits at once when a valid version is already known; without the
    // connections above, that answer would be lost.
    m_checker->start();
}

NewVersionButton::~NewVersionButton()
{
    m_connections.clear();
    // The checker was created without a QObject parent, so nothing else deletes it.
    delete m_checker;
}

void NewVersionButton::setButtonStyle(QString styleSheet)
{
    m_styleSheet = std::move(styleSheet);
    m_button->setStyleSheet(m_styleSheet);
}

void NewVersionButton::setPreliminaryText(QString text)
{
    m_checker->setPreliminaryText(std::move(text));
}
