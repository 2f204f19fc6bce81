#pragma once

#include <QMenu>

class ECGGraphic;
class GeneralDataGraphic;
class GeneralDataProvider;

// The ECG view's context menu for one graph position: the time, sample number
// and channel values there, then either the moves and removal of the peak
// under the cursor or the addition of a new one. Lives while it is executed.
class GraphicMenu : public QMenu
{
    Q_OBJECT
public:
    GraphicMenu(const QPoint &pos, GeneralDataProvider *provider, GeneralDataGraphic *graph,
                ECGGraphic *parent);
};
