// SPDX-License-Identifier: GPL-3.0-or-later
#include "form.h"

#include "accessibility.h"

namespace Toolkit {

TForm::TForm(QWidget *owner)
    : QWidget(owner)
{
    installAccessibleInterfaces();
}

} // namespace Toolkit
