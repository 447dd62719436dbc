// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "error.h"

#include <concepts>
#include <exception>
#include <utility>

namespace Toolkit {

// Runs a handler; an error that escapes it is shown by the top-level error display instead of
// unwinding through Qt's event loop, which cannot carry exceptions.
template<typename F, typename... Args> void runGuarded(F &&handler, Args &&...args) noexcept
{
    try {
        std::forward<F>(handler)(std::forward<Args>(args)...);
    } catch (const Error &e) {
        showError(e.message());
    } catch (const std::exception &e) {
        showError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showError(QStringLiteral("Code d'erreur inconnu"));
    }
}

// Wraps a handler for a signal connection: connect(sender, &S::sig, guarded([&]{ ... })).
template<typename F> auto guarded(F handler)
{
    // Constrained, so that Qt's connect() finds how many of the signal's arguments it takes.
    return [handler = std::move(handler)](
        auto &&...args) mutable requires std::invocable<F &, decltype(args)...>
    {
        runGuarded(handler, std::forward<decltype(args)>(args)...);
    };
}

} // namespace Toolkit
