#pragma once

#include <memory>
#include <type_traits>
#include <utility>

// Destroys values on a thread of its own: containers whose freeing grows
// with a day-long record (a standard map of its two hundred thousand peaks,
// freed node by node, takes the window tens of milliseconds), and the last
// descriptor of a removed day-long file (FileDisposal), whose closing takes a
// quarter of a second. A value is moved in, which for Qt's and the standard
// containers takes no time, and destroyed there, in the order handed over.
// It must need nothing of the thread that hands it over: plain values and
// implicitly shared ones (their counts are atomic), no QObject. The
// program's end waits for what is still queued.
//
// A thread of its own rather than BackgroundWork: nothing comes back to
// anyone.
//
// Any thread.
class ValueDisposal
{
public:
    ValueDisposal() = delete;

    // Takes value over; it is destroyed later on the disposal thread.
    template <typename T>
    static void dispose(T &&value);
    // Waits until every value handed over so far is destroyed.
    static void settle();

    // A value handed over, destroyed through its base.
    struct Held
    {
        virtual ~Held() = default;
    };

private:
    template <typename T>
    struct Holding final : Held
    {
        explicit Holding(T &&taken) : value(std::move(taken)) {}
        T value;
    };
    static void hand(std::unique_ptr<Held> held);
};

template <typename T>
void ValueDisposal::dispose(T &&value)
{
    // A copy would leave the caller holding what was to go.
    static_assert(!std::is_lvalue_reference_v<T> && !std::is_const_v<T>,
                  "hand the value over with std::move or std::exchange");
    hand(std::make_unique<Holding<T>>(std::move(value)));
}
