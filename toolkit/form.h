// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace Toolkit {

// The base of a program's window: a top-level widget that screen readers announce as a window
// under its title.
class TForm : public QWidget
{
    Q_OBJECT
public:
    explicit TForm(QWidget *owner = nullptr);
};

} // namespace Toolkit
