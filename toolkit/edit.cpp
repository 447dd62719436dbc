// SPDX-License-Identifier: GPL-3.0-or-later
#include "edit.h"

#include "accessibility.h"
#include "keyboardfocus.h"
#include "text.h"

#include <QFocusEvent>

namespace Toolkit {

TEdit::TEdit(QWidget *parent)
    : QLineEdit(parent)
{
    installAccessibleInterfaces();
    setReadOnly(true);
    setMaxLength(32767);
}

void TEdit::focusInEvent(QFocusEvent *event)
{
    // QLineEdit selects its whole text when Tab brings the focus, which a screen reader then
    // reads out a second time as the selection.
    if (!isKeyboardFocusReason(event->reason())) {
        QLineEdit::focusInEvent(event);
        return;
    }
    QFocusEvent plain(event->type(), Qt::OtherFocusReason);
    QLineEdit::focusInEvent(&plain);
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
