// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace Phone {
struct PageState;
}

// The class's plan as the phone's page runs it: the one place where the plan's items, the
// standby one and the steps to the next and previous items reach the page.
class PhonePlan
{
public:
    virtual ~PhonePlan() = default;
    // Adds the plan's items, the standby and current ones and whether the steps apply.
    virtual void fill(Phone::PageState &state) const = 0;
    virtual void next() = 0;
    virtual void previous() = 0;
};
