#pragma once

#include <QList>
#include <QString>

// Names of the annotation codes, indexed by code: the MIT-BIH/WFDB codes 0 to
// 41, then "(p", "p)", "(t", "t)", "ECT", "r", "R", "s", "S" as 42 to 50.
extern const QList<QString> ECGAnnotationNames;

// Codes the wavelet annotator writes.
namespace EcgCode {
enum : int {
    Normal = 1,
    Noise = 14,
    SmallQ = 15,
    Artefact = 16,
    LargeQ = 17,
    PPeak = 24,
    TPeak = 27,
    QrsEnd = 40,
    POnset = 42,
    PEnd = 43,
    TOnset = 44,
    TEnd = 45,
    Ectopic = 46,
    SmallR = 47,
    LargeR = 48,
    SmallS = 49,
    LargeS = 50,
};
} // namespace EcgCode
