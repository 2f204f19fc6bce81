#pragma once

#include "BaseDataSequenceWidget.h"

class QCheckBox;

// The RR spectrum of the analysis window: amplitude bars coloured by HRV
// band over frequency and amplitude axes, with the switch of the spectral
// window's smoothing in the header.
class RRSpectrumWidget : public BaseDataSequenceWidget
{
    Q_OBJECT
public:
    explicit RRSpectrumWidget(QWidget *parent = nullptr);

    QString getTitle() const override;
    QCheckBox *smoothingBox() const { return m_smoothing; }

    // The bar colour of each band position (VLF, LF, HF, UHF).
    static const QList<QColor> &bandColours();

protected:
    void onExperimentChanged() override;
    void paintReport(QPainter *painter) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void paintSpectrum(QPainter *painter, const QRect &rect);
    // A message in place of the spectrum, centred in rect.
    void paintNotice(QPainter *painter, const QRect &rect, const QString &text);

    QCheckBox *m_smoothing = nullptr;
};
