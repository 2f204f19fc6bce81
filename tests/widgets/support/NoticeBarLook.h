#pragma once

#include <QImage>
#include <QString>

class NoticeBar;
class QWidget;

namespace kavtest {

// What a user must see of a notice bar in `pixels`, a grab of `top` (the bar
// itself or a window holding it): the bar on the theme's accent colour, every
// line whole inside `top` in white, the close button's text whole in white.
// Empty when all of it holds, else what does not.
QString noticeBarLookProblem(const QImage &pixels, const NoticeBar *bar, const QWidget *top);

} // namespace kavtest
