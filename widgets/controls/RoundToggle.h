#pragma once

#include <QColor>
#include <QWidget>

// An on/off switch painted without a style: a rounded track and a round knob
// at its left (off) or right (on) end, the whole control in the toggled or
// untoggled colour. A left-button release flips it.
//
// Bound to the theme (the default), the colours follow "--n-accent" (on) and
// "--n-btn-bg" (off) for the toggle's lifetime; the new colours show at the
// next repaint, which a theme change brings with its new style sheet.
class RoundToggle : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool isChecked READ getIsChecked WRITE setIsChecked NOTIFY isCheckedChanged)
    Q_PROPERTY(QColor untoggledColor READ getUntoggledColor WRITE setUntoggledColor NOTIFY untoggledColorChanged)
    Q_PROPERTY(QColor toggledColor READ getToggledColor WRITE setToggledColor NOTIFY toggledColorChanged)
public:
    explicit RoundToggle(QWidget *parent = nullptr, bool linkTheme = true);

    bool getIsChecked() const { return checked; }
    QColor getUntoggledColor() const { return untoggledColor; }
    QColor getToggledColor() const { return toggledColor; }

    // Emit their signal on every call; no repaint.
    void setUntoggledColor(QColor colour);
    void setToggledColor(QColor colour);

public slots:
    // Signals and repaints only on a real change.
    void setIsChecked(bool value);
    void setChecked(bool value) { setIsChecked(value); }

signals:
    void isCheckedChanged(bool value);
    // After a click has flipped the toggle (not after setIsChecked).
    void clicked();
    void untoggledColorChanged(QColor value);
    void toggledColorChanged(QColor value);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool checked = false;
    QColor untoggledColor{0x77, 0x77, 0x77};
    QColor toggledColor{0x00, 0xCC, 0xFF};
};
