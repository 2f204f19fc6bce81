// The change log: language sections, version blocks, and their HTML and JSON
// forms. The readers of the file keep their first result for the whole
// process, so the input goes to the uncached parts they are made of.
#include "AppHelperChangeLog.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const QString &language : {QStringLiteral("en-US"), QStringLiteral("ru-RU")}) {
        const QList<QString> blocks = AppHelper::changeLogBlocks(text, language);
        AppHelper::changeLogHtml(blocks);
        AppHelper::changeLogJson(blocks);
    }
    FuzzSupport::inputDone();
    return 0;
}
