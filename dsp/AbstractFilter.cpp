#include "AbstractFilter.h"

#include <algorithm>

AbstractFilter::AbstractFilter(ImpulseResponseEnum impulseResponse, const QString &name, QObject *parent)
    : QObject(parent), m_impulseResponse(impulseResponse), m_name(name)
{
}

QList<float> AbstractFilter::Process(const QList<float> &in)
{
    QList<float> out(in.size());
    Process(in.constData(), out.data(), int(in.size()));
    return out;
}

void AbstractFilter::Process(const float *src, float *dst, int n)
{
    for (int i = 0; i < n; ++i)
        dst[i] = InternalProcess(src[i]);
}

void AbstractFilter::Process(float *data, int n)
{
    for (int i = 0; i < n; ++i)
        data[i] = InternalProcess(data[i]);
}

void AbstractFilter::Process(float *data, int n, int stride)
{
    for (qsizetype i = 0; i < n; ++i)
        data[i * stride] = InternalProcess(data[i * stride]);
}

void AbstractFilter::Process(const QList<float> *in, QList<float> *out, int n)
{
    // A count beyond the input would read past its end.
    const qsizetype count = n < 0 ? in->size() : std::min<qsizetype>(n, in->size());
    if (out->size() < count)
        out->resize(count);
    if (count == 0)
        return;
    float *dst = out->data();
    Process(in->constData(), dst, int(count));
}

void AbstractFilter::Process(QList<float> *data, int n)
{
    const qsizetype count = n < 0 ? data->size() : std::min<qsizetype>(n, data->size());
    if (count == 0)
        return;
    Process(data->data(), int(count));
}
