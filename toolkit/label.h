// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace Toolkit {

// A label that always shows plain text (a caption from a file must never be read as HTML),
// paints its own background and takes the size of its text whenever its text or font changes,
// keeping its left and top. Setting the caption it already shows changes nothing.
class TLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TLabel(QWidget *parent = nullptr);

    QString Caption() const { return text(); }
    void setCaption(const QString &caption);
    void setLabelFont(const QFont &font);

private:
    using QLabel::setText;
};

} // namespace Toolkit
