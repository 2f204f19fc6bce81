#pragma once

#include "BaseDravisoneMainWindow.h"

class DravisoneMainMenu;
class NewVersionButton;
class NoticeBar;
class Page;
class PageAbout;
class PageDevice;
class PageKavrolinthViewRecord;
class PageSettings;
class QDragEnterEvent;
class QDropEvent;
class QGridLayout;
class QMimeData;
class QStackedLayout;

// The application's main window: the page menu over the Device, Records,
// Settings and About pages, the notice of a newer version, record files
// dropped onto the window, and Ctrl+Alt+B / Ctrl+Alt+P for the blood-pressure
// mode. It shows itself maximised on the device page.
//
// It owns the model it is given: the destructor deletes the pages (and a
// second device window), then the model, so no page outlives what it reads.
//
// GUI thread only.
class DravisoneMainWindow : public BaseDravisoneMainWindow
{
    Q_OBJECT
public:
    DravisoneMainWindow(DravisoneModel *model, QWidget *parent = nullptr);
    ~DravisoneMainWindow() override;

    // Whether a drag carrying these data is taken: exactly one local file
    // whose suffix is "edf" or "bdf" in any letter case.
    static bool acceptsRecordDrop(const QMimeData *data);

    DravisoneMainMenu *menu() const { return m_menu; }
    Page *currentPage() const { return m_currentPage; }
    PageDevice *devicePage() const { return m_device; }
    PageKavrolinthViewRecord *recordsPage() const { return m_records; }
    PageSettings *settingsPage() const { return m_settings; }
    PageAbout *aboutPage() const { return m_about; }
    NewVersionButton *newVersionButton() const { return m_newVersion; }
    // The notices about the program's files, over the pages.
    NoticeBar *noticeBar() const { return m_notices; }

protected:
    QWidget *createDeviceWindow() override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void onKeyPressed(Qt::Key key, bool ctrl, bool alt);

    DravisoneModel *m_ownedModel = nullptr;
    Page *m_currentPage = nullptr;
    QGridLayout *m_grid = nullptr;
    QStackedLayout *m_stack = nullptr;
    DravisoneMainMenu *m_menu = nullptr;
    PageDevice *m_device = nullptr;
    PageSettings *m_settings = nullptr;
    PageKavrolinthViewRecord *m_records = nullptr;
    PageAbout *m_about = nullptr;
    NewVersionButton *m_newVersion = nullptr;
    NoticeBar *m_notices = nullptr;
};
