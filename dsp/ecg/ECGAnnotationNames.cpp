/*
 * Supplies the text that ECGProcessor::annotations() shows for each annotation code; a code
 * outside the table appears there as its plain number.
 */
#include "ECGAnnotationNames.h"

// Position alone ties a name to its code, so inserting, removing or swapping an entry shifts names
// away from the EcgCode values: with three names a row, "P" opens the ninth row at index 24,
// matching PPeak. Filled during static initialisation, so other files' static initialisers must
// not read it.
const QList<QString> ECGAnnotationNames = {
    QStringLiteral("notQRS"), QStringLiteral("N"),        QStringLiteral("LBBB"),
    QStringLiteral("RBBB"),   QStringLiteral("ABERR"),    QStringLiteral("PVC"),
    QStringLiteral("FUSION"), QStringLiteral("NPC"),      QStringLiteral("APC"),
    QStringLiteral("SVPB"),   QStringLiteral("VESC"),     QStringLiteral("NESC"),
    QStringLiteral("PACE"),   QStringLiteral("UNKNOWN"),  QStringLiteral("NOISE"),
    QStringLiteral("q"),      QStringLiteral("ARFCT"),    QStringLiteral("Q"),
    QStringLiteral("STCH"),   QStringLiteral("TCH"),      QStringLiteral("SYSTOLE"),
    QStringLiteral("DIASTOLE"), QStringLiteral("NOTE"),   QStringLiteral("MEASURE"),
    QStringLiteral("P"),      QStringLiteral("BBB"),      QStringLiteral("PACESP"),
    QStringLiteral("T"),      QStringLiteral("RTM"),      QStringLiteral("U"),
    QStringLiteral("LEARN"),  QStringLiteral("FLWAV"),    QStringLiteral("VFON"),
    QStringLiteral("VFOFF"),  QStringLiteral("AESC"),     QStringLiteral("SVESC"),
    QStringLiteral("LINK"),   QStringLiteral("NAPC"),     QStringLiteral("PFUSE"),
    QStringLiteral("("),      QStringLiteral(")"),        QStringLiteral("RONT"),
    QStringLiteral("(p"),     QStringLiteral("p)"),       QStringLiteral("(t"),
    QStringLiteral("t)"),     QStringLiteral("ECT"),      QStringLiteral("r"),
    QStringLiteral("R"),      QStringLiteral("s"),        QStringLiteral("S"),
};
