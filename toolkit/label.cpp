// SPDX-License-Identifier: GPL-3.0-or-later
#include "label.h"

namespace Toolkit {

// Sets up a plain-text label without margin or indent, and fits its size to the text again after a
// caption or font change.
TLabel::TLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAutoFillBackground(true);
    setWordWrap(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMargin(0);
    setIndent(0);
}

void TLabel::setCaption(const QString &caption)
{
    // An unchanged caption leaves the current size alone too.
    if (caption == text())
        return;
    QLabel::setText(caption);
    adjustSize();
}

void TLabel::setLabelFont(const QFont &f)
{
    setFont(f);
    adjustSize();
}

} // namespace Toolkit
