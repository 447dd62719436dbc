// SPDX-License-Identifier: GPL-3.0-or-later
#include "updown.h"

#include "accessibility.h"
#include "guard.h"

#include <QKeyEvent>
#include <QPainter>
#include <QToolButton>

namespace Toolkit {

// Turns arrow presses and the Up and Down keys into calls of step(), which proposes a new position
// and then commits it or leaves it alone. ChangingEx is emitted while m_position still holds the
// old value, and its bool reference carries the handler's refusal back. Layout and painting share
// one margin: the arrows leave a pixel free, where the focus frame is drawn.
TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    installAccessibleInterfaces();
    // Tab reaches it; a click on an arrow leaves the focus where it was, as it always did.
    setFocusPolicy(Qt::TabFocus);
    m_up->setArrowType(Qt::UpArrow);
    m_down->setArrowType(Qt::DownArrow);
    m_up->setAccessibleName(tr("Avancer le début"));
    m_down->setAccessibleName(tr("Reculer le début"));
    for (QToolButton *b : {m_up, m_down}) {
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(400);
        b->setAutoRepeatInterval(80);
        b->setFocusPolicy(Qt::NoFocus);
    }
    // pressed() comes for the press and again for every auto-repeat while held.
    connect(m_up, &QToolButton::pressed, this, guarded([this] { step(true); }));
    connect(m_down, &QToolButton::pressed, this, guarded([this] { step(false); }));
}

void TUpDown::step(bool up)
{
    // None stays when the position is already at the end asked for; the signal still goes out,
    // with next equal to the current position.
    UpDownDirection direction = UpDownDirection::None;
    int next = m_position;
    if (up && m_position < m_max) {
        direction = UpDownDirection::Up;
        next = std::min(m_max, m_position + m_increment);
    } else if (!up && m_position > m_min) {
        direction = UpDownDirection::Down;
        next = std::max(m_min, m_position - m_increment);
    }
    bool allow = true;
    Q_EMIT ChangingEx(allow, next, direction);
    // Written only after the handlers return: one that reads Position() sees the old value, and an
    // allowed step overwrites a position set meanwhile.
    if (allow && direction != UpDownDirection::None)
        m_position = next;
}

void TUpDown::resizeEvent(QResizeEvent *)
{
    // A pixel all round stays free for the focus frame.
    const QRect inside = rect().adjusted(1, 1, -1, -1);
    const int half = inside.height() / 2;
    m_up->setGeometry(inside.x(), inside.y(), inside.width(), half);
    // The lower arrow takes the odd pixel: 21 rows inside give 10 and 11.
    m_down->setGeometry(inside.x(), inside.y() + half, inside.width(), inside.height() - half);
}

void TUpDown::keyPressEvent(QKeyEvent *event)
{
    // Arrow keys of the keypad carry KeypadModifier, so it alone does not turn a step away.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        event->accept();
        runGuarded([&] { step(event->key() == Qt::Key_Up); });
        return;
    }
    QWidget::keyPressEvent(event);
}

void TUpDown::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 1));
    // A one-pixel pen draws the right and bottom edges just past the rectangle, hence one less
    // each way.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace Toolkit
