// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include "guard.h"

namespace Toolkit {

TApplication::TApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
}

bool TApplication::notify(QObject *receiver, QEvent *event)
{
    bool result = false;
    runGuarded([&] { result = QApplication::notify(receiver, event); });
    return result;
}

} // namespace Toolkit
