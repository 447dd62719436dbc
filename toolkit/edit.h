// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QLineEdit>

namespace Toolkit {

// A read-only edit field that holds a byte string. Setting a different text raises Change once,
// before setText() returns; setting the text it holds raises nothing. The field shows the text
// decoded, and never reads it back from what it shows. Reached with Tab it keeps its caret at
// the start and selects nothing: its text is there to be read, not replaced.
class TEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit TEdit(QWidget *parent = nullptr);

    const QByteArray &Text() const { return m_text; }
    void setText(const QByteArray &text);
    // Without it a literal would be ambiguous with QLineEdit's QString overload.
    void setText(const char *text) { setText(QByteArray(text)); }

Q_SIGNALS:
    void Change();

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    using QLineEdit::setText;
    QByteArray m_text;
};

} // namespace Toolkit
