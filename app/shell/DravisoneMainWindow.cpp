#include "DravisoneMainWindow.h"

#include "DravisoneMainMenu.h"
#include "DravisoneModel.h"
#include "DravisoneSettings.h"
#include "FileTransferJob.h"
#include "NewVersionButton.h"
#include "NoticeBar.h"
#include "PageAbout.h"
#include "PageDevice.h"
#include "PageKavrolinthViewRecord.h"
#include "PageSettings.h"
#include "PlayerFileWarnings.h"
#include "UIHelper.h"
#include "UserNotices.h"
#include "VirtualDevicesSettings.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QUrl>

DravisoneMainWindow::DravisoneMainWindow(DravisoneModel *model, QWidget *parent)
    : BaseDravisoneMainWindow(model, parent)
    , m_ownedModel(model)
{
    auto *central = new QWidget(this);
    central->setContentsMargins(0, 0, 0, 0);
    m_grid = new QGridLayout(central);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(0);
    setCentralWidget(central);
    UIHelper::ChangeBackground(this, QColor(QStringLiteral("#FFFFFF")));
    setContentsMargins(0, 0, 0, 0);
    setAcceptDrops(true);

    // Every widget is made in the place it keeps: with an application style
    // sheet, each move of a built widget to another parent styles its whole
    // tree again, which took most of the time the window needed to appear.
    m_menu = new DravisoneMainMenu(central);
    auto *container = new QWidget(central);
    container->setContentsMargins(0, 0, 0, 0);
    m_device = new PageDevice(model, container);
    m_settings = new PageSettings(model, container);
    m_records = new PageKavrolinthViewRecord(model, container);
    m_about = new PageAbout(model, container);

    m_stack = new QStackedLayout(container);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_menu->addPage(m_device, QIcon(QStringLiteral(":/Images/PageIcons/heart.png")), tr("Device"),
                    tr("Device connection and data"));
    m_menu->addPage(m_records, QIcon(QStringLiteral(":/Images/PageIcons/kavrolinth-records.png")), tr("Records"),
                    tr("View recorded data for current profile"));
    m_menu->addPage(m_settings, QIcon(QStringLiteral(":/Images/PageIcons/kavrolinth-settings.png")), tr("Settings"),
                    tr("System, device and connection settings"));
    m_menu->addPage(m_about, QIcon(QStringLiteral(":/Images/PageIcons/kavrolinth-info.png")), tr("About"),
                    tr("Program info and feedback"));

    m_stack->addWidget(m_device);
    m_stack->addWidget(m_settings);
    m_stack->addWidget(m_records);
    m_stack->addWidget(m_about);

    // What the user must learn about the program's files (a damaged
    // settings file set aside, a data folder that cannot be written), under
    // the page menu and over every page.
    m_notices = new NoticeBar(central);
    UserNotices *notices = UserNotices::instance();
    for (const QString &text : notices->notices())
        m_notices->addMessage(text);
    connect(notices, &UserNotices::added, m_notices, &NoticeBar::addMessage);
    connect(notices, &UserNotices::removed, m_notices, &NoticeBar::removeMessage);
    if (model) {
        notices->watchSaves(model->settings());
        notices->watchSaves(model->settings()->virtualDevicesSettings());
        // Whatever page is shown: the file is chosen on the settings page,
        // and searches run from the device page, the start and reconnects.
        new PlayerFileWarnings(model->core(), model->settings()->virtualDevicesSettings(), this);
    }
    // Tab goes from the page buttons and the notices to the pages, and the
    // window starts with the focus on the first page button.
    QWidget::setTabOrder(m_notices, container);

    m_grid->addWidget(m_menu, 0, 0);
    m_grid->addWidget(m_notices, 1, 0);
    m_grid->addWidget(container, 2, 0);
    m_grid->setRowStretch(2, 100);

    m_menu->changeOrientation(Qt::Horizontal, false);
    m_menu->setButtonHeight(60);
    m_menu->setButtonPadding(20);
    m_menu->setIconsOnly(false);

    m_newVersion = new NewVersionButton(tr("Новая версия") + QLatin1Char(' '), QString(), m_menu);
    m_menu->addWidget(m_newVersion);

    connect(m_menu, &DravisoneMainMenu::selected, this, [this](Page *page) {
        m_currentPage = page;
        m_stack->setCurrentWidget(page);
    });
    m_menu->selectPage(m_device);
    if (QPushButton *first = m_menu->buttonOf(m_device))
        first->setFocus();

    setMinimumSize(1000, 600);
    showMaximized();

    connect(this, &BaseDravisoneMainWindow::keyPressed, this,
            [this](Qt::Key key, bool ctrl, bool alt, bool &) { onKeyPressed(key, ctrl, alt); });
    // Before the program's loop ends: the transfers under way stop now, so
    // none finishes during the end and places what the user left; an
    // analysis that cannot be written is told while the user can still see
    // why.
    connect(this, &BaseDravisoneMainWindow::closing, this, [this] {
        FileTransferJob::cancelAll();
        if (m_records)
            m_records->finishSaves();
    });
}

DravisoneMainWindow::~DravisoneMainWindow()
{
    // The pages and a second device window read the model to their end:
    // they go first, then the model (which clears its instance).
    delete deviceWindow();
    delete m_menu;
    m_menu = nullptr;
    // Deleted in place: taken out of the window first, the whole tree would
    // be styled again on its way out.
    delete centralWidget();
    m_device = nullptr;
    m_settings = nullptr;
    m_records = nullptr;
    m_about = nullptr;
    m_currentPage = nullptr;
    delete m_ownedModel;
    m_ownedModel = nullptr;
}

QWidget *DravisoneMainWindow::createDeviceWindow()
{
    return new PageDevice(model(), nullptr);
}

void DravisoneMainWindow::onKeyPressed(Qt::Key key, bool ctrl, bool alt)
{
    if (!ctrl || !alt || (key != Qt::Key_P && key != Qt::Key_B) || !model())
        return;
    DravisoneSettings *settings = model()->settings();
    settings->setCalcBloodPressure(!settings->getCalcBloodPressure());
}

bool DravisoneMainWindow::acceptsRecordDrop(const QMimeData *data)
{
    if (!data)
        return false;
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1)
        return false;
    const QString suffix = QFileInfo(urls.first().toLocalFile()).suffix();
    return suffix.compare(QLatin1String("edf"), Qt::CaseInsensitive) == 0
           || suffix.compare(QLatin1String("bdf"), Qt::CaseInsensitive) == 0;
}

void DravisoneMainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsRecordDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void DravisoneMainWindow::dropEvent(QDropEvent *event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    m_menu->selectPage(m_records);
    m_records->openFile(urls.first().toLocalFile());
    event->acceptProposedAction();
}
