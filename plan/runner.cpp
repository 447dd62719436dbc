// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/runner.h"

namespace Plan {

void Runner::reset(int count)
{
    m_count = qMax(0, count);
    m_standby = m_count > 0 ? 0 : -1;
    m_playing = -1;
    m_finished = false;
    m_played = QList<bool>(m_count, false);
}

bool Runner::played(int index) const
{
    return index >= 0 && index < m_count && m_played.at(index);
}

bool Runner::canGoNext() const
{
    const int from = m_playing >= 0 ? m_playing : m_standby;
    return from >= 0 && from + 1 < m_count;
}

bool Runner::canGoPrevious() const
{
    if (m_playing >= 0)
        return m_playing > 0;
    if (m_finished)
        return m_count > 0;
    return m_standby > 0;
}

Runner::Action Runner::go()
{
    if (m_playing >= 0)
        return Action::Stop;
    if (m_standby < 0)
        return Action::Nothing;
    m_playing = m_standby;
    return Action::Play;
}

Runner::Action Runner::ended()
{
    if (m_playing < 0)
        return Action::Nothing;
    const int was = m_playing;
    markPlayed(was);
    m_playing = -1;
    if (m_standby != was)
        return Action::ChooseStandby; // a row picked by hand during the play
    if (was + 1 < m_count) {
        m_standby = was + 1;
        return Action::ChooseStandby;
    }
    m_standby = -1;
    m_finished = true;
    return Action::Nothing;
}

Runner::Action Runner::next()
{
    if (!canGoNext())
        return Action::Nothing;
    if (m_playing >= 0) {
        markPlayed(m_playing);
        m_playing = m_standby = m_playing + 1;
        return Action::Play;
    }
    ++m_standby;
    return Action::ChooseStandby;
}

Runner::Action Runner::previous()
{
    if (!canGoPrevious())
        return Action::Nothing;
    if (m_playing >= 0) {
        markPlayed(m_playing);
        m_playing = m_standby = m_playing - 1;
        return Action::Play;
    }
    if (m_finished) {
        m_finished = false;
        m_standby = m_count - 1;
    } else {
        --m_standby;
    }
    return Action::ChooseStandby;
}

void Runner::setStandby(int index)
{
    if (index < 0 || index >= m_count)
        return;
    m_standby = index;
    m_finished = false;
}

void Runner::skipUnplayable(std::function<bool(int)> playable)
{
    if (m_playing >= 0 || m_standby < 0 || !playable)
        return;
    while (m_standby < m_count && !playable(m_standby))
        ++m_standby;
    if (m_standby == m_count) {
        m_standby = -1;
        m_finished = true;
    }
}

void Runner::markPlayed(int index)
{
    m_played[index] = true;
}

bool GoGuard::accept(qint64 nowMs)
{
    if (m_any && nowMs >= m_lastMs && nowMs - m_lastMs < MinimumGapMs)
        return false;
    m_any = true;
    m_lastMs = nowMs;
    return true;
}

} // namespace Plan
