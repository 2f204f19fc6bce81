/*
 * Funnels the list and buffer forms of Process into InternalProcessBlock, whose default loop feeds
 * InternalProcess one sample at a time. Samples go in rising index order because a filter carries
 * state from one to the next. In-place forms pass the same pointer as source and destination.
 */
#include "AbstractFilter.h"

#include <algorithm>

AbstractFilter::AbstractFilter(ImpulseResponseEnum impulseResponse, const QString &name, QObject *parent)
    : QObject(parent), m_impulseResponse(impulseResponse), m_name(name)
{
}

QList<float> AbstractFilter::Process(const QList<float> &in)
{
    QList<float> out(in.size());
    InternalProcessBlock(in.constData(), out.data(), in.size(), 1);
    return out;
}

void AbstractFilter::InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride)
{
    for (qsizetype i = 0; i < n; ++i)
        dst[i * stride] = InternalProcess(src[i * stride]);
}

void AbstractFilter::Process(const float *src, float *dst, int n)
{
    InternalProcessBlock(src, dst, n, 1);
}

void AbstractFilter::Process(float *data, int n)
{
    InternalProcessBlock(data, data, n, 1);
}

void AbstractFilter::Process(float *data, int n, int stride)
{
    InternalProcessBlock(data, data, n, stride);
}

void AbstractFilter::Process(const QList<float> *in, QList<float> *out, int n)
{
    // A count beyond the input would read past its end.
    const qsizetype count = n < 0 ? in->size() : std::min<qsizetype>(n, in->size());
    // A longer out is never shrunk: with count 4 and six values, the last two stay.
    if (out->size() < count)
        out->resize(count);
    if (count == 0)
        return;
    // Taken after the resize, which may move the storage.
    float *dst = out->data();
    InternalProcessBlock(in->constData(), dst, count, 1);
}

void AbstractFilter::Process(QList<float> *data, int n)
{
    const qsizetype count = n < 0 ? data->size() : std::min<qsizetype>(n, data->size());
    if (count == 0)
        return;
    float *values = data->data();
    InternalProcessBlock(values, values, count, 1);
}
