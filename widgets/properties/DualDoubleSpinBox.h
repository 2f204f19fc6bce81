#pragma once

#include "BasePropertyView.h"

class QDoubleSpinBox;

// A pair of numbers in two spin boxes: a size (width — height), a point or
// floating-point point (x ; y), or a range (from — to) kept as a QPointF in
// which the second box never goes below the first. Whole-number modes write
// the truncated box values.
class DualDoubleSpinBox : public BasePropertyView
{
    Q_OBJECT
public:
    enum DualMode { DualMode_Size = 0, DualMode_Point = 1, DualMode_PointF = 2, DualMode_Range = 3 };
    Q_ENUM(DualMode)

    DualDoubleSpinBox(AbstractMetaDescription *description, DualMode mode, QWidget *parent = nullptr);

    // The container of both boxes and their labels.
    QWidget *getEditor() override;
    // Drops both boxes (deleted later); the container stays in the row.
    void nullifyEditor() override;

    QDoubleSpinBox *getFirstBox() const;
    QDoubleSpinBox *getSecondBox() const;
    DualMode getMode() const;

protected slots:
    void metaValueChanged(QVariant value) override;
    // The two components of the property's current value in this mode.
    void getValueD(double &v1, double &v2);

protected:
    QDoubleSpinBox *firstBox = nullptr;
    QDoubleSpinBox *secondBox = nullptr;
    DualMode mode = DualMode_PointF;
    double defaultFirst = 0.0;
    double defaultSecond = 0.0;
    bool hasDefaultPair = false;
    QWidget *container = nullptr;

private:
    void boxChanged();
    // Sets both boxes without their signals; in Range mode the second box's
    // floor follows the first value first, so a lower pair is not clamped.
    void showPair(double first, double second);
};
