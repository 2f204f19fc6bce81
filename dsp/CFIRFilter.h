#pragma once

#include "AbstractFilter.h"
#include "FilterDesign.h"

#include <vector>

// Butterworth cascade of second-order sections computed in double precision
// with its own compact design. type 1 with mirror != 0 is a high-pass at fc
// (designed as the low-pass at fs/2 - fc with z replaced by -z); any other
// combination is a low-pass at fc. order/2 sections (an odd order loses its
// last half section). fc below 0.01 Hz or at fs/2 and above gives a pass-through.
// Reset keeps the section states.
class CFIRFilter : public AbstractFilter
{
    Q_OBJECT
public:
    CFIRFilter(int type, float fc, int order, float fs, int mirror, QObject *parent = nullptr);

    void Reset() override;

    int type() const { return m_type; }
    int order() const { return m_order; }
    int mirror() const { return m_mirror; }
    // Design frequency after mirroring, Hz; 0 without a design.
    float fc() const { return m_fc; }
    int sectionCount() const { return int(m_coefficients.size()); }

protected:
    float InternalProcess(float x) override;

private:
    int m_type = 0;
    int m_order = 2;
    int m_mirror = 1;
    float m_fc = 0.0f;
    std::vector<FilterDesign::CompactSection> m_coefficients;
    std::vector<FilterDesign::CompactState> m_state;
};
