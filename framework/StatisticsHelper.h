#pragma once

#include "NList.h"

#include <QList>
#include <QPoint>

#include <functional>
#include <vector>

// Small statistics and list arithmetic over sample lists. Free functions, no
// state; lists taken by reference are left unchanged unless a function says
// otherwise.

// Arithmetic mean in the element type (integer division for int); 0 when empty.
int average(const QList<int> &list);
float average(const QList<float> &list);
double average(const QList<double> &list);
float average(const std::vector<float> &list);
double average(const std::vector<double> &list);

// 0 when empty.
double sum(const QList<double> &list);

// The middle value of the list in ascending order; an even count gives the
// mean of the two middle values (truncated toward zero for int). 0 when empty.
int median(QList<int> list);
float median(QList<float> list);
double median(QList<double> list);
float median(std::vector<float> list);
double median(std::vector<double> list);
// The same median of a long list, read where it lies and in pieces with
// stopped() asked between them: a day of samples needs neither a copy nor a
// step that cannot be let go. False, and result untouched, once stopped.
bool median(const QList<float> &list, const std::function<bool()> &stopped, float *result);

// Median of the 2 * halfWidth + 1 values centred on index; 0 when that
// window does not fit inside the list.
double medianParams(QList<double> list, unsigned index, unsigned halfWidth);

// Smallest and largest element; both left untouched for an empty input.
void minmax(const QList<int> &list, int &min, int &max);
void minmax(const QList<float> &list, float &min, float &max);
void minmax(const QList<double> &list, double &min, double &max);
void minmax(const std::vector<int> &list, int &min, int &max);
void minmax(const std::vector<float> &list, float &min, float &max);
void minmax(const std::vector<double> &list, double &min, double &max);

// Mean, sample variance (divisor n - 1) and standard deviation; null pointers
// are skipped. An empty list gives 0 for all three. A single value gives NaN
// variance and deviation for float, 0 for double.
void m_d_cko(const QList<float> &list, float *mean, float *variance, float *standardDeviation);
void m_d_cko(const QList<double> &list, double *mean, double *variance, double *standardDeviation);

// Moving average over a window trailing forward from each position; the last
// window - 1 positions repeat the final mean, so the length stays the same.
// window <= 1 or window >= count returns the list as it is.
QList<int> smoothenVector(const QList<int> &list, int window);
QList<float> smoothenVector(const QList<float> &list, int window);
QList<double> smoothenVector(const QList<double> &list, int window);

QList<float> multiplyVector(const QList<float> &list, float factor);
QList<double> multiplyVector(const QList<double> &list, double factor);
void multiplyVectorInplace(QList<float> &list, float factor);
void multiplyVectorInplace(QList<double> &list, double factor);

QList<double> convertVectorFloatToDouble(const QList<float> &list);
QList<float> convertVectorDoubleToFloat(const QList<double> &list);
std::vector<float> stdVectorDoubleToFloat(const std::vector<double> &list);

// x truncated toward zero, saturating at the int range; NaN gives 0. For
// values from files or arithmetic that a plain int() would make undefined.
int truncateToInt(double x);

// x clamped to [min, max].
int cropToMinMax(int x, int min, int max);
double cropToMinMax(double x, double min, double max);
int limit(int x, int min, int max);
float limit(float x, float min, float max);
double limit(double x, double min, double max);

// The angle moved by whole turns of 360 into [-180, 180] or [0, 360].
// NaN and infinite angles give NaN.
double limitAngle180(double angle);
double limitAngle360(double angle);
// Turns of 360 added while below low, then taken away while above high.
double limitAngle(double angle, double low, double high);

// The product of n factors x; x itself for n = 0 and n = 1.
double powerInt(double x, unsigned n);

QPoint deltaPoint(const QPoint &a, const QPoint &b); // a - b
double distance(const QPoint &a, const QPoint &b);
double distanceX(const QPoint &a, const QPoint &b);
double distanceY(const QPoint &a, const QPoint &b);
// The midpoint, coordinates truncated toward zero.
QPoint middlePoint(const QPoint &a, const QPoint &b);
// The mean of the points, truncated toward zero; (0, 0) for no points.
QPoint middlePoint(const QList<QPoint> &points);
QPoint middlePoint(NList<QPoint> points);
