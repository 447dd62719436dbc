// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QWidget>

namespace Toolkit {

// A continuous bar over a 32-bit range. Its position is kept within 0..Max; the filled part
// and the background are drawn in exactly the colours given. Screen readers see a progress bar
// whose value is the position; they are told of a new value only when the bar fills from empty
// or becomes empty again.
class TProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit TProgressBar(QWidget *parent = nullptr);

    int Max() const { return m_max; }
    void setMax(int max);
    int Position() const { return m_position; }
    void setPosition(int position);
    // As setPosition, with the pixels that change painted before it returns rather than at the
    // event loop's next turn: a bar moved at every tick of a timer then costs the loop no second
    // round (a posted paint request, the wake-up it writes, its dispatch) for each move.
    void setPositionNow(int position);

    QColor barColor() const { return m_bar; }
    void setBarColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);

Q_SIGNALS:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int filledWidth() const; // pixels
    // Sets the position; returns the pixels that change colour (empty when none do).
    QRect moveTo(int position);

    int m_max = 100;
    int m_position = 0;
    QColor m_bar;
    QColor m_background;
};

} // namespace Toolkit
