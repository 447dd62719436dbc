// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <Qt>

namespace Toolkit {

// Whether the focus came from the keys that move it from control to control.
inline bool isKeyboardFocusReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

} // namespace Toolkit
