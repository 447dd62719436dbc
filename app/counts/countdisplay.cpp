// SPDX-License-Identifier: GPL-3.0-or-later
#include "countdisplay.h"

#include "beatwatch.h"
#include <app/window/unit1.h>
#include <toolkit/label.h>
#include <toolkit/listbox.h>

#include <QAccessibleWidget>
#include <QEvent>

#include <algorithm>
#include <cmath>

namespace {
// A beat nearer than this is set on a timer: it would otherwise wait for a tick.
constexpr int AheadMs = 200; // two of the window's ticks
const QString CounterName = QStringLiteral("Label_Compte");

// The counter as a screen reader finds it: named "Compte" for good, its count readable as
// its text when asked, and nothing told when it changes.
class CounterAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit CounterAccessible(QWidget *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(int start, int end) const override { return shown().mid(start, end - start); }
    int characterCount() const override { return int(shown().size()); }
    void selection(int, int *start, int *end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint &) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    QString attributes(int, int *start, int *end) const override
    {
        *start = *end = 0;
        return {};
    }

private:
    QString shown() const { return static_cast<const QLabel *>(widget())->text(); }
};

QAccessibleInterface *counterAccessible(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->objectName() == CounterName)
        return new CounterAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

CountDisplay::CountDisplay(TForm1 &form, const BeatWatch &beats)
    : QObject(&form)
    , m_form(form)
    , m_beats(beats)
    , m_label(new Toolkit::TLabel(&form))
{
    static const bool factory = [] {
        QAccessible::installFactory(counterAccessible);
        return true;
    }();
    Q_UNUSED(factory);
    m_label->setObjectName(CounterName);
    m_label->setAccessibleName(TForm1::tr("Compte"));
    m_label->setAccessibleDescription(TForm1::tr("Le compte de la phrase, de 1 à 8"));
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->hide();
    m_beat.setSingleShot(true);
    m_beat.setTimerType(Qt::PreciseTimer);
    connect(&m_beat, &QTimer::timeout, this, &CountDisplay::onBeat);
    connect(&form, &TForm1::PlayStarted, this, &CountDisplay::restart);
    connect(&form, &TForm1::Seeked, this, &CountDisplay::restart);
    connect(&form, &TForm1::TempoChanged, this, &CountDisplay::refresh);
    connect(&form, &TForm1::Ticked, this, &CountDisplay::refresh);
    connect(&form, &TForm1::PlayEnded, this, &CountDisplay::hide);
    connect(&beats, &BeatWatch::gridChanged, this, &CountDisplay::restart);
    form.ListBoxVitesse->installEventFilter(this);
}

QString CountDisplay::countText(const Beats::Count &count, const Beats::Grid &grid)
{
    if (!count.valid())
        return {};
    if (grid.phraseInBars())
        return QStringLiteral("%1 · %2").arg(count.count).arg(count.beat);
    return QString::number(count.count);
}

void CountDisplay::restart()
{
    m_shown = -1;
    m_armed = -1;
    m_countIn = {};
    m_beat.stop();
    refresh();
}

void CountDisplay::refresh()
{
    const WindowState now = m_form.state();
    const Beats::Grid &grid = m_beats.grid();
    if (!now.playing || grid.isEmpty() || now.tempo <= 0 || m_expecting) {
        hide();
        return;
    }
    if (counting()) {
        // The count-in's timer shows its counts and the music's first; the music, once heard
        // (the position moved on), is the ticks' again.
        if (now.positionMs == m_countIn.heldAt) {
            // Where the device has got to in the count-in: what it plays late (a device that
            // starts slowly, a long latency) is shown late too.
            m_countIn.heardMs = m_countIn.musicMs - now.leadInMs;
            m_countIn.since.start();
            armCountIn();
            return;
        }
        m_countIn = {};
    }
    const qsizetype at = grid.beatAt(now.positionMs / 1000.0);
    // Behind the music (a first tick, a beat the timer missed), or gone back: the beat heard.
    // One beat ahead is the timer's, set on the beat while the position read a little before it.
    if (m_shown < 0 || at > m_shown || at < m_shown - 1)
        show(at);
    const qsizetype next = std::max(at, m_shown) + 1;
    if (next >= grid.size()) {
        m_beat.stop();
        return;
    }
    const double musicMs = grid.beats()[next].time * 1000.0 - now.positionMs;
    const double wallMs = std::max(0.0, musicMs * 100.0 / now.tempo);
    if (wallMs > AheadMs) {
        m_beat.stop();
        return;
    }
    m_armed = next;
    m_beat.start(int(std::lround(wallMs)));
}

void CountDisplay::onBeat()
{
    if (counting()) {
        onCountInBeat();
        return;
    }
    if (m_armed >= 0 && m_armed < m_beats.grid().size())
        show(m_armed);
    refresh();
}

void CountDisplay::expectCountIn(bool expected)
{
    m_expecting = expected;
}

void CountDisplay::countIn(int beats, double periodMs, double musicMs, qsizetype first)
{
    m_expecting = false;
    hide();
    m_countIn.beats = std::clamp(beats, 0, Beats::CountsPerPhrase);
    m_countIn.periodMs = periodMs;
    m_countIn.musicMs = musicMs;
    m_countIn.first = first;
    m_countIn.heldAt = m_form.state().positionMs;
    m_countIn.next = 0;
    m_countIn.heardMs = 0;
    m_countIn.since.start();
    onCountInBeat();
}

void CountDisplay::onCountInBeat()
{
    Lead &c = m_countIn;
    if (c.next >= c.beats) {
        // The music's first beat: its count now, the next ones from the position.
        const qsizetype first = c.first;
        m_countIn = {};
        show(first);
        refresh();
        return;
    }
    // "cinq" is 5: the words are the last ones of the phrase before the music's 1.
    showText(QString::number(Beats::CountsPerPhrase - c.beats + 1 + c.next));
    ++c.next;
    armCountIn();
}

void CountDisplay::armCountIn()
{
    const Lead &c = m_countIn;
    const double dueMs = c.next < c.beats ? c.next * c.periodMs : c.musicMs;
    // From the count-in heard, so that the beats do not drift with the timer's lateness.
    m_beat.start(int(std::max(0.0, std::round(dueMs - c.heardMs - double(c.since.elapsed())))));
}

void CountDisplay::show(qsizetype beat)
{
    m_shown = beat;
    const Beats::Grid &grid = m_beats.grid();
    showText(beat >= 0 && beat < grid.size()
                 ? countText(grid.countAt(grid.beats()[beat].time), grid)
                 : QString());
}

void CountDisplay::showText(const QString &text)
{
    if (text.isEmpty()) {
        m_label->hide();
        setShown(QString());
        return;
    }
    if (m_label->Caption() != text) {
        setShown(text);
        place();
    }
    if (!m_label->isVisible()) {
        place();
        m_label->show();
        m_label->raise();
    }
}

void CountDisplay::hide()
{
    m_beat.stop();
    m_shown = -1;
    m_armed = -1;
    m_countIn = {};
    m_label->hide();
    setShown(QString());
}

QString CountDisplay::shownText() const
{
    return m_label->Caption();
}

void CountDisplay::setShown(const QString &text)
{
    if (m_label->Caption() == text)
        return;
    m_label->setCaption(text);
    Q_EMIT shownChanged(text);
}

bool CountDisplay::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        place();
    return QObject::eventFilter(watched, event);
}

void CountDisplay::place()
{
    // A third of the list's height, in its lower right corner: the variants are few and stand
    // at its top, the title and the clock are above.
    const QRect list = m_form.ListBoxVitesse->geometry();
    QFont f = m_form.Label_Nom_de_la_musique->font();
    f.setBold(true);
    f.setPixelSize(std::max(24, std::min(list.height() / 3, 200)));
    if (m_label->font() != f)
        m_label->setLabelFont(f);
    m_label->move(list.right() - m_label->width() - 8, list.bottom() - m_label->height() - 24);
}
