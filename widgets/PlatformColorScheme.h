#pragma once

#include <QObject>

class QPalette;

// Whether the desktop shows a dark colour scheme. Qt 6.4 has no scheme query
// of its own, so the answer comes from the application palette, which follows
// the desktop: dark when its window colour is darker than its window text.
// Palette changes reach the application object as ApplicationPaletteChange;
// the answer is reviewed once the event loop is back (so changed() comes
// from the event loop, not from inside the palette change), and changed() is
// emitted only when it flips, so that selecting a theme (which re-polishes
// and may resend palettes) cannot feed back into itself.
//
// The application must not set an application palette of its own: it would
// be taken for the desktop's. Tests set one to play the desktop.
//
// GUI thread only; the instance is created on first use and never destroyed.
class PlatformColorScheme : public QObject
{
    Q_OBJECT
public:
    static PlatformColorScheme *Instance();

    // The answer as of the last palette change.
    bool isDark() const;
    static bool isDark(const QPalette &palette);

signals:
    void changed(bool dark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PlatformColorScheme();
    void review();

    bool dark = false;
    bool reviewPending = false;
};
