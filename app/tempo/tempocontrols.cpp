// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempocontrols.h"

#include <app/access/announcements.h>
#include <app/window/unit1.h>
#include <app/window/windowdescription.h>

#include <spoken/spokentext.h>
#include <toolkit/guard.h>
#include <toolkit/label.h>

#include <QEvent>
#include <QShortcut>

namespace {

QString tempoText(int percent)
{
    return TForm1::tr("Tempo %1 %").arg(percent);
}

// The readout sits under the clock, as wide as the clock, and follows it when the window is
// laid out again.
class TempoReadout : public QObject
{
public:
    // The window is the parent and deletes the readout, so the caller keeps no pointer to it.
    TempoReadout(TForm1 &form)
        : QObject(&form)
        , m_form(form)
        , m_label(new Toolkit::TLabel(&form))
    {
        m_label->setObjectName(QStringLiteral("Label_Tempo"));
        m_label->setAccessibleDescription(
            TForm1::tr("Tempo de lecture, en pour cent de celui de la variante"));
        QFont f = form.LabelHorloge->font();
        f.setPointSize(24);
        m_label->setLabelFont(f);
        // A click on the readout must not reach the window's background, where it would start or
        // stop the music.
        m_label->setAttribute(Qt::WA_NoMousePropagation);
        m_label->hide();
        form.LabelHorloge->installEventFilter(this);
        connect(&form, &TForm1::TempoChanged, this, &TempoReadout::show);
    }

    // The caption goes in before place, which reads the label's width. At 100 the label is still
    // updated, then hidden.
    void show()
    {
        const int tempo = m_form.state().tempo;
        m_label->setCaption(tempoText(tempo));
        place();
        m_label->setVisible(tempo != 100);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            place();
        // Only watches: the base class's answer lets the clock handle the event as well.
        return QObject::eventFilter(watched, event);
    }

private:
    void place()
    {
        const QRect clock = m_form.LabelHorloge->geometry();
        // Lines up the right edges. QRect::right() is the last column inside, hence the + 1: with
        // a clock at 504, 131 wide, right is 634, and a label 100 wide goes to 535 and also ends
        // at 634.
        m_label->move(clock.right() - m_label->width() + 1, clock.bottom() + 4);
        m_label->raise();
    }

    TForm1 &m_form;
    Toolkit::TLabel *m_label;
};

} // namespace

void addTempoControls(TForm1 &form, PlaybackAnnouncements &spoken)
{
    new TempoReadout(form);
    const auto bind = [&form](QKeySequence key, int step) {
        auto *shortcut = new QShortcut(key, &form);
        QObject::connect(shortcut, &QShortcut::activated, &form, [&form, step] {
            Toolkit::runGuarded([&form, step] {
                const int now = form.state().tempo;
                // A step of 0 means back to 100, not "no change". The tempo is read at each press,
                // so two presses of +1 from 95 ask for 96, then 97.
                form.setTempo(step == 0 ? 100 : now + step);
            });
        });
    };
    // Ctrl+Equal serves layouts where + is the shifted = key.
    for (const QKeySequence &key :
         {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal),
          QKeySequence(Qt::KeypadModifier | Qt::Key_Plus)})
        bind(key, +1);
    for (const QKeySequence &key :
         {QKeySequence(Qt::CTRL | Qt::Key_Minus), QKeySequence(Qt::KeypadModifier | Qt::Key_Minus)})
        bind(key, -1);
    bind(QKeySequence(Qt::CTRL | Qt::Key_0), 0);
    // Holds spoken by reference, so it must live as long as the window can send TempoChanged.
    QObject::connect(&form, &TForm1::TempoChanged, &form, [&form, &spoken] {
        spoken.say(Spoken::speakable(tempoText(form.state().tempo)));
    });
    addToDescription(form,
                     TForm1::tr("Ctrl+Plus et Ctrl+Moins changent le tempo de 1 pour cent, "
                                "Ctrl+0 le remet à 100 pour cent"));
}
