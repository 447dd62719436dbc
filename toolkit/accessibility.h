// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Toolkit {

// Makes screen readers see the toolkit's own controls for what they are: the form as a window,
// the progress bar as a progress bar with a value, the up/down arrows as a group, an announcer
// as a notification, every line edit (read-only or not) as text whose pieces are read right.
// Qt's other widgets keep Qt's own interfaces. The controls call it themselves;
// calling it again does nothing.
void installAccessibleInterfaces();

} // namespace Toolkit
