// The arithmetic and boolean expression evaluators: a formula calculated at
// once, analysed with every variable then given a value, and read as a
// condition. A calculation that succeeds has a number for its result.
#include "BooleanEvaluate.h"
#include "Evaluate.h"
#include "FuzzSupport.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString formula = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        Evaluate evaluate;
        bool ok = false;
        double value = evaluate.makeCalculate(formula, ok);
        FuzzSupport::require(!ok || std::isfinite(value), "a calculated value is finite");
        FuzzSupport::require(ok || value == 0.0, "a failed calculation gives 0");

        QList<QString> names;
        if (evaluate.makeAnalyzeFormula(formula, names)) {
            // Values of every kind the variables may be given: numbers, a
            // malformed one, and text that is none.
            static const char *const values[] = {"2", "-0.5", "1e3", "1.2.3", "x", ""};
            int k = 0;
            for (const QString &name : std::as_const(names))
                evaluate.setVariablesValue(name, QString::fromLatin1(values[k++ % 6]));
            FuzzSupport::require(evaluate.isReady(), "every variable has a value");
            value = evaluate.makeCalculate(ok);
            FuzzSupport::require(!ok || std::isfinite(value), "a calculated value is finite");
            QList<QString> elements;
            evaluate.getAllElements(elements);
            names.clear();
            FuzzSupport::require(evaluate.makeAnalyzeFormula(formula, names) && names.isEmpty(),
                                 "a second analysis of the same formula adds nothing");
        }

        BooleanEvaluate condition;
        const bool holds = condition.makeCalculate(formula, ok);
        FuzzSupport::require(ok || !holds, "a failed condition is false");
    }
    FuzzSupport::inputDone();
    return 0;
}
