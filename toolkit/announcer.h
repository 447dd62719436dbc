// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace Toolkit {

// Says a short text through screen readers, which speak a notification as it appears: each
// announce() shows the notification anew with its text, and it stays until the next one. It
// takes no room, no click and no focus, and paints nothing.
class TAnnouncer : public QWidget
{
    Q_OBJECT
public:
    explicit TAnnouncer(QWidget *parent = nullptr);

    void announce(const QString &text);
};

} // namespace Toolkit
