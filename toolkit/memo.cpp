// SPDX-License-Identifier: GPL-3.0-or-later
#include "memo.h"

namespace Toolkit {

TMemo::TMemo(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes on to the next control, as in every other field of the window.
    setTabChangesFocus(true);
}

void TMemo::setLines(const QStringList &lines)
{
    setPlainText(lines.join(QLatin1Char('\n')));
}

} // namespace Toolkit
