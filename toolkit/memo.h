// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPlainTextEdit>

namespace Toolkit {

// A multi-line text panel. Tab and Shift+Tab leave it, as they leave any other control.
class TMemo : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit TMemo(QWidget *parent = nullptr);
    void setLines(const QStringList &lines);
};

} // namespace Toolkit
