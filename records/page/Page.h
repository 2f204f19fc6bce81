#pragma once

#include "ConnectionHelper.h"

#include <QMetaType>
#include <QWidget>

class DravisoneModel;

// Base of the main window's pages: gives each page the application model and
// a holder for the connections that must end with the page. Pages are passed
// around by the page menu as Page*.
//
// GUI thread only.
class Page : public QWidget
{
    Q_OBJECT
public:
    // The model is not owned and may be null (a page then builds nothing of
    // its own).
    explicit Page(DravisoneModel *model, QWidget *parent = nullptr);
    // Cuts the held connections before any child widget goes, so nothing
    // reaches a half-destroyed page through them.
    ~Page() override;

signals:
    void onResized();

protected:
    void resizeEvent(QResizeEvent *event) override;

    DravisoneModel *model = nullptr;
    ConnectionHelper connections;
};

Q_DECLARE_METATYPE(Page *)
