// SPDX-License-Identifier: GPL-3.0-or-later
#include "updown.h"

#include "accessibility.h"
#include "guard.h"

#include <QToolButton>

namespace Toolkit {

TUpDown::TUpDown(QWidget *parent)
    : QWidget(parent)
    , m_up(new QToolButton(this))
    , m_down(new QToolButton(this))
{
    installAccessibleInterfaces();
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
    if (allow && direction != UpDownDirection::None)
        m_position = next;
}

void TUpDown::resizeEvent(QResizeEvent *)
{
    const int half = height() / 2;
    m_up->setGeometry(0, 0, width(), half);
    m_down->setGeometry(0, half, width(), height() - half);
}

} // namespace Toolkit
