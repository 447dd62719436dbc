// SPDX-License-Identifier: GPL-3.0-or-later
// A line edit as screen readers read it, every one of the program's (the read-only fields and
// those of the dialogs alike). Qt 6.4's own interface for line edits answers the line without
// its last character when asked at that character, which is where Orca asks when the caret
// stands at the end of the text (it reads "Vals" for "Valse", "Cours du jeud"), and asked for
// the word or the character at the very end of the text it never returns: the program hangs.
// The text of a single-line field is one line, and its pieces are found here once.
#include "editaccessible.h"

#include <QAccessibleWidget>
#include <QLineEdit>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace Toolkit {

void pieceAt(const QString &text, int offset, QAccessible::TextBoundaryType kind, int *start,
             int *end)
{
    const int n = int(text.size());
    *start = *end = std::clamp(offset, 0, n);
    if (offset < 0 || offset > n || n == 0)
        return;
    QTextBoundaryFinder::BoundaryType type;
    switch (kind) {
    case QAccessible::CharBoundary:
        type = QTextBoundaryFinder::Grapheme;
        break;
    case QAccessible::WordBoundary:
        type = QTextBoundaryFinder::Word;
        break;
    case QAccessible::SentenceBoundary:
        type = QTextBoundaryFinder::Sentence;
        break;
    default: // a line, a paragraph, no boundary: the whole of a single line
        *start = 0;
        *end = n;
        return;
    }
    if (offset == n && kind == QAccessible::CharBoundary)
        return;
    // The boundaries in order, from 0 to n; the piece is the last one starting at or before
    // offset (the last piece for the very end of the text).
    QTextBoundaryFinder finder(type, text);
    int from = 0;
    int to = n;
    for (qsizetype at = finder.toNextBoundary(); at > 0; at = finder.toNextBoundary()) {
        if (at > offset || at == n) {
            to = int(at);
            break;
        }
        from = int(at);
    }
    *start = from;
    *end = to;
}

namespace {

class EditAccessible : public QAccessibleWidget,
                       public QAccessibleTextInterface,
                       public QAccessibleEditableTextInterface
{
public:
    explicit EditAccessible(QLineEdit *edit)
        : QAccessibleWidget(edit, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::EditableTextInterface && !edit()->isReadOnly())
            return static_cast<QAccessibleEditableTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // An empty field is named by its placeholder when nothing else names it.
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return shown();
        const QString own = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && own.isEmpty())
            return edit()->placeholderText();
        return own;
    }

    // What a screen reader's user types or pastes into a field that takes text.
    void deleteText(int start, int end) override { replaceText(start, end, QString()); }
    void insertText(int offset, const QString &text) override { replaceText(offset, offset, text); }
    void replaceText(int start, int end, const QString &text) override
    {
        if (edit()->isReadOnly() || edit()->echoMode() != QLineEdit::Normal)
            return;
        const int n = int(edit()->text().size());
        start = std::clamp(start, 0, n);
        end = std::clamp(end, start, n);
        edit()->setSelection(start, end - start);
        edit()->insert(text);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = edit()->isReadOnly();
        s.editable = !edit()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    void selection(int index, int *start, int *end) const override
    {
        *start = *end = 0;
        if (index == 0 && edit()->hasSelectedText()) {
            *start = edit()->selectionStart();
            *end = *start + edit()->selectionLength();
        }
    }
    int selectionCount() const override { return edit()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            edit()->deselect();
    }
    void setSelection(int index, int start, int end) override
    {
        const int n = characterCount();
        start = std::clamp(start, 0, n);
        end = std::clamp(end, 0, n);
        if (index == 0)
            edit()->setSelection(start, end - start);
    }

    int cursorPosition() const override { return edit()->cursorPosition(); }
    void setCursorPosition(int position) override { edit()->setCursorPosition(position); }

    QString text(int start, int end) const override
    {
        const QString all = shown();
        const int n = int(all.size());
        start = std::clamp(start, 0, n);
        end = end < 0 ? n : std::clamp(end, start, n);
        return all.mid(start, end - start);
    }
    int characterCount() const override { return int(shown().size()); }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType kind, int *start,
                         int *end) const override
    {
        pieceAt(shown(), resolved(offset), kind, start, end);
        return text(*start, *end);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType kind, int *start,
                             int *end) const override
    {
        int from = 0, to = 0;
        pieceAt(shown(), resolved(offset), kind, &from, &to);
        *start = *end = from;
        if (from > 0)
            pieceAt(shown(), from - 1, kind, start, end);
        return text(*start, *end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType kind, int *start,
                            int *end) const override
    {
        int from = 0, to = 0;
        pieceAt(shown(), resolved(offset), kind, &from, &to);
        *start = *end = to;
        if (to < characterCount())
            pieceAt(shown(), to, kind, start, end);
        return text(*start, *end);
    }

    QRect characterRect(int offset) const override
    {
        // Measured from the caret, which stands where the field has scrolled its text to.
        const QString all = shown();
        if (offset < 0 || offset >= all.size())
            return QRect();
        const QFontMetrics metrics(edit()->font());
        const QRect inside = edit()->contentsRect().marginsRemoved(edit()->textMargins());
        const QRect caret = edit()->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const int x = caret.x() + metrics.horizontalAdvance(all.left(offset))
            - metrics.horizontalAdvance(all.left(edit()->cursorPosition()));
        const int y = inside.y() + (inside.height() - metrics.height()) / 2;
        const QRect local(x, y, metrics.horizontalAdvance(all.mid(offset, 1)), metrics.height());
        return QRect(edit()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        return edit()->cursorPositionAt(edit()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int) override { }
    QString attributes(int offset, int *start, int *end) const override
    {
        // One run of the field's own font over the whole text.
        *start = 0;
        *end = offset < 0 || offset > characterCount() ? 0 : characterCount();
        return QString();
    }

private:
    QLineEdit *edit() const { return static_cast<QLineEdit *>(widget()); }
    // What the field shows: a password field's signs, not its text.
    QString shown() const { return edit()->displayText(); }
    // -2 stands for the caret and -1 for the end of the text.
    int resolved(int offset) const
    {
        if (offset == -2)
            return cursorPosition();
        if (offset == -1)
            return characterCount();
        return offset;
    }
};

} // namespace

QAccessibleInterface *editAccessible(QLineEdit *edit)
{
    return new EditAccessible(edit);
}

} // namespace Toolkit
