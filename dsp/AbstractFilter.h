#pragma once

#include <QList>
#include <QObject>
#include <QString>

// Base of the sample filters: one object filters one stream of float samples
// (microvolts), one sample at a time, and keeps its running state between calls.
// A design is fixed at construction; settings out of range give a pass-through,
// never an error. Not thread-safe: one stream, one thread at a time.
class AbstractFilter : public QObject
{
    Q_OBJECT
public:
    enum ImpulseResponseEnum { FiniteResponse = 0, InfiniteResponse = 1 };
    // Shared by every filter design of this library. A type number that names
    // none of these (from a stored setting, say) has to stay a valid value the
    // designs can pass through, hence the fixed underlying type.
    enum FilterTypeEnum : int { LowPass = 0, HighPass = 1, BandPass = 2, BandStop = 3 };

    AbstractFilter(ImpulseResponseEnum impulseResponse, const QString &name, QObject *parent = nullptr);

    ImpulseResponseEnum impulseResponse() const { return m_impulseResponse; }
    QString name() const { return m_name; }

    // Clears the running state (what a filter keeps across it is documented per class).
    virtual void Reset() = 0;

    // Every overload gives, sample by sample in order, what InternalProcess gives.
    float Process(float x) { return InternalProcess(x); }
    QList<float> Process(const QList<float> &in);
    void Process(const float *src, float *dst, int n);
    void Process(float *data, int n);
    // In place on data[0], data[stride], ... (n values).
    void Process(float *data, int n, int stride);
    // n < 0 means all of in. An empty out is first filled with n zeros; a shorter
    // one is extended, so out always holds at least n values afterwards.
    void Process(const QList<float> *in, QList<float> *out, int n);
    // In place on the first n values (n < 0: the whole list).
    void Process(QList<float> *data, int n = -1);

protected:
    // Filters one sample and returns the output.
    virtual float InternalProcess(float x) = 0;
    // dst[i*stride] = InternalProcess(src[i*stride]) for i = 0..n-1, in order;
    // src may equal dst. Every buffer overload comes here. Filters on the live
    // path override it with a loop that keeps their state in registers; the
    // results must stay exactly those of the per-sample step.
    virtual void InternalProcessBlock(const float *src, float *dst, qsizetype n, qsizetype stride);

private:
    // Runs whole blocks through a sequence of filters.
    friend class FilterChain;

    ImpulseResponseEnum m_impulseResponse;
    QString m_name;
};
