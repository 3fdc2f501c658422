// Connections whose handler may throw. Qt does not let an exception unwind
// through a signal-slot connection (the sender's state is left half-updated),
// so every handler is connected through connectGuarded: what it throws is
// caught on the receiving side and handed to the program's error handler
// (the main window's LogException), and the command ends there.
#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

namespace fotarium {

using ErrorHandler = std::function<void(const std::exception_ptr&)>;

// Where the errors of guarded handlers, and of event handlers (through the
// application's notify()), go. Until a handler is set, or after it is
// cleared with {}, they go to standard error and the program goes on.
void setErrorHandler(ErrorHandler handler);
// Hands error to the handler; when the handler itself fails, both errors go
// to standard error. Throws nothing.
void handleError(const std::exception_ptr& error) noexcept;

// Runs step; what it throws goes to the error handler. For a step whose
// error must reach the log without ending its caller, and for every slot.
template <typename Step>
void runGuarded(Step&& step) noexcept
{
    try {
        std::forward<Step>(step)();
    } catch (...) {
        handleError(std::current_exception());
    }
}

namespace detail {

// A method bound to its receiver, callable with the leading arguments of a
// signal that it takes (as Qt drops the rest for a method slot).
template <typename Receiver, typename Method>
struct BoundMethod {
    Receiver* receiver;
    Method method;

    template <typename... Args>
    auto operator()(Args&&... args) const -> decltype(std::invoke(method, receiver, std::forward<Args>(args)...))
    {
        return std::invoke(method, receiver, std::forward<Args>(args)...);
    }
};

// Runs the handler and keeps whatever it throws on this side of the connection.
template <typename Handler>
struct Guarded {
    Handler handler;

    template <typename... Args>
    auto operator()(Args&&... args) const
        -> decltype(std::invoke(handler, std::forward<Args>(args)...), void())
    {
        runGuarded([&] { std::invoke(handler, std::forward<Args>(args)...); });
    }
};

} // namespace detail

// connect(sender, signal, receiver, slot), with the slot guarded. The slot
// is a method of receiver or a function object that receiver's life bounds.
template <typename Sender, typename Signal, typename Receiver, typename Slot>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Receiver* receiver, Slot slot)
{
    if constexpr (std::is_member_function_pointer_v<Slot>)
        return QObject::connect(sender, signal, receiver,
                                detail::Guarded<detail::BoundMethod<Receiver, Slot>>{{receiver, slot}});
    else
        return QObject::connect(sender, signal, receiver, detail::Guarded<Slot>{std::move(slot)});
}

} // namespace fotarium
