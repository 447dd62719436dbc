// SPDX-License-Identifier: GPL-3.0-or-later
#include "progressbar.h"

#include "accessibility.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace Toolkit {

TProgressBar::TProgressBar(QWidget *parent)
    : QWidget(parent)
    , m_bar(palette().color(QPalette::Highlight))
    , m_background(palette().color(QPalette::Button))
{
    installAccessibleInterfaces();
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TProgressBar::setMax(int max)
{
    m_max = std::max(0, max);
    m_position = std::clamp(m_position, 0, m_max);
    update();
}

void TProgressBar::setPosition(int position)
{
    if (const QRect changed = moveTo(position); !changed.isEmpty())
        update(changed);
}

void TProgressBar::setPositionNow(int position)
{
    if (const QRect changed = moveTo(position); !changed.isEmpty())
        repaint(changed);
}

QRect TProgressBar::moveTo(int position)
{
    const int p = std::clamp(position, 0, m_max);
    if (p == m_position)
        return {};
    const int before = filledWidth();
    // No change of value is told to screen readers: they speak a progress bar's value whenever
    // it changes (Orca as it leaves empty and every ten seconds), which would break into what
    // the window announces and talk over the music. The value is there to read at any time.
    m_position = p;
    const int after = filledWidth();
    // While a music plays the position creeps on at every tick, mostly by less than a pixel:
    // only the pixels that change colour are painted again.
    return QRect(std::min(before, after), 0, std::abs(after - before), height());
}

int TProgressBar::filledWidth() const
{
    return m_max > 0 && m_position > 0 ? int(int64_t(width()) * m_position / m_max) : 0;
}

void TProgressBar::setBarColor(const QColor &color)
{
    m_bar = color;
    update();
}

void TProgressBar::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void TProgressBar::paintEvent(QPaintEvent *event)
{
    // Only what was asked for is painted, with fills alone: a tick repaints a column or two,
    // and a one-pixel outline drawn as four fills costs less than a stroked rectangle while
    // covering the same pixels.
    QPainter painter(this);
    const QRect area = event->rect();
    const int w = width(), h = height(), filled = filledWidth();
    painter.fillRect(area & QRect(filled, 0, w - filled, h), m_background);
    painter.fillRect(area & QRect(0, 0, filled, h), m_bar);
    // A thin outline keeps the empty bar visible on a background of its own colour; a bar of a
    // single pixel has none, as a stroked rectangle of no size draws nothing.
    if (w < 2 && h < 2)
        return;
    const QColor outline = palette().color(QPalette::Mid);
    for (const QRect &edge :
         {QRect(0, 0, w, 1), QRect(0, h - 1, w, 1), QRect(0, 0, 1, h), QRect(w - 1, 0, 1, h)})
        if (const QRect part = edge & area; !part.isEmpty())
            painter.fillRect(part, outline);
}

void TProgressBar::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    event->accept();
    Q_EMIT MouseDown(event->button(), event->modifiers(), p.x(), p.y());
}

} // namespace Toolkit
