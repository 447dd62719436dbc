// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit.h"

#include "text.h"

namespace Toolkit {

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    setReadOnly(true);
    setMaxLength(32767);
}

void TEdit::setText(const QByteArray &text)
{
    if (text == m_text)
        return;
    m_text = text;
    QLineEdit::setText(decodeText(text));
    setCursorPosition(0);
    Q_EMIT Change();
}

} // namespace Toolkit
