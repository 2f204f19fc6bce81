// The file montage in its two stored forms: a JSON object with a channel list,
// and plain text with one channel line per line.
#include "FuzzSupport.h"
#include "Montage.h"

#include <QJsonDocument>

namespace {

// What the program does with a montage once read: writes it back in both forms.
void writeBack(const Montage &montage)
{
    montage.toJson();
    for (const AmplifierChannel *channel : montage.getData())
        channel->makeTextView();
    montage.getECGChannel();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data),
                                                     qsizetype(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (document.isObject()) {
        writeBack(Montage(document.object()));
    } else {
        writeBack(Montage(QString::fromUtf8(bytes)));
    }
    FuzzSupport::inputDone();
    return 0;
}
