// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

class TForm1;
namespace Toolkit {
class TLabel;
}

// One line of notice about the beats (a beat file not used, no pulse found, a count-in
// refused), at the foot of the variant list for a few seconds. It blocks nothing and takes no
// click; a screen reader finds it as "Avis sur les temps" without being made to read it.
class CountsNotice : public QObject
{
    Q_OBJECT
public:
    explicit CountsNotice(TForm1 &form);

    void show(const QString &text);
    Toolkit::TLabel *label() const { return m_label; }

    static constexpr int ShownMs = 10000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();

    TForm1 &m_form;
    Toolkit::TLabel *m_label;
    QTimer m_hide;
};
