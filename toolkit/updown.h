// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class QToolButton;

namespace Toolkit {

enum class UpDownDirection { None, Up, Down };

// Up/down arrows with a position of their own, Min..Max, moved by Increment per step, without
// wrapping. Every step (one per press, repeated while an arrow is held) first raises
// ChangingEx with its direction, None when the position is already at that end, and then moves
// the position unless the handler refused the step or it is at the end. With the keyboard focus
// the Up and Down keys step as the arrows do (held, they repeat).
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    explicit TUpDown(QWidget *parent = nullptr);

    int Min() const { return m_min; }
    int Max() const { return m_max; }
    int Position() const { return m_position; }
    void setMin(int min) { m_min = min; }
    void setMax(int max) { m_max = max; }
    void setPosition(int position) { m_position = position; }

    // One step as a press of an arrow makes it.
    void step(bool up);

Q_SIGNALS:
    void ChangingEx(bool &allowChange, int newValue, Toolkit::UpDownDirection direction);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_up;
    QToolButton *m_down;
    int m_min = 0;
    int m_max = 100;
    int m_position = 0;
    int m_increment = 1;
};

} // namespace Toolkit
