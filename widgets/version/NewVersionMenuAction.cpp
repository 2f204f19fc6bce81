/*
 * Feeds the checker's text, tool tip and visibility into the action itself and sends a trigger
 * back to the checker, which opens the link.
 */
#include "NewVersionMenuAction.h"

#include "NewVersionChecker.h"

#include <QWidget>

NewVersionMenuAction::NewVersionMenuAction(QString preliminaryText, QWidget *parent)
    : QAction(parent)
    , m_checker(new NewVersionChecker(std::move(preliminaryText)))
{
    setVisible(false);
    m_connections << connect(m_checker, &NewVersionChecker::onSetText, this, &QAction::setText);
    m_connections << connect(m_checker, &NewVersionChecker::onSetTooltip, this, &QAction::setToolTip);
    m_connections << connect(m_checker, &NewVersionChecker::onSetVisible, this, [this](bool vis) {
        setVisible(vis);
        m_hasNewVersion = vis;
    });
    m_connections << connect(this, &QAction::triggered, m_checker, &NewVersionChecker::action);
    // The connections must exist by now, since start() can emit before it returns.
    m_checker->start();
}

NewVersionMenuAction::~NewVersionMenuAction()
{
    m_connections.clear();
    // The checker has no parent to delete it.
    delete m_checker;
}
