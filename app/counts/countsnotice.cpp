// SPDX-License-Identifier: GPL-3.0-or-later
#include "countsnotice.h"

#include <app/window/unit1.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>

#include <QEvent>

// Shows one line of text over the foot of the variant list and hides it after ShownMs. A one-shot
// timer hides it, and an event filter on the list keeps it in place when the list moves or is
// resized.
CountsNotice::CountsNotice(TForm1 &form)
    : QObject(&form)
    , m_form(form)
    , m_label(new Toolkit::TLabel(&form))
{
    m_label->setObjectName(QStringLiteral("Label_Avis_Temps"));
    m_label->setAccessibleName(TForm1::tr("Avis sur les temps"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->hide();
    m_hide.setSingleShot(true);
    m_hide.setInterval(ShownMs);
    connect(&m_hide, &QTimer::timeout, m_label, &QWidget::hide);
    form.ListBoxVitesse->installEventFilter(this);
}

void CountsNotice::show(const QString &text)
{
    m_label->setCaption(text);
    place();
    m_label->show();
    m_label->raise();
    // Starting a running timer restarts it: a second notice gets its full time.
    m_hide.start();
}

bool CountsNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void CountsNotice::place()
{
    const QRect list = m_form.ListBoxVitesse->geometry();
    // A list ending at pixel 299 puts a label 20 high at 278.
    m_label->move(list.left() + 2, list.bottom() - m_label->height() - 1);
}
