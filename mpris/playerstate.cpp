// SPDX-License-Identifier: GPL-3.0-or-later
#include "playerstate.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Mpris {

// Stands between the window and remote requests, holding the window's last snapshot. update()
// stores a new one and emits changed() with the names of the properties that differ. Playback
// requests are checked against the stored snapshot, then passed to Controls or silently dropped.
// They do not alter the snapshot themselves: their effect shows once the window calls update()
// again. The position is not in the snapshot and is asked from Controls each time.
PlayerState::PlayerState(Controls &controls, QObject *parent)
    : QObject(parent)
    , m_controls(controls)
{
}

void PlayerState::setRate(double rate)
{
    // NaN fails both comparisons; infinities fail one.
    if (!(rate >= MinimumRate && rate <= MaximumRate))
        return;
    // 1.004 becomes 100 percent, so nothing is sent if the rate is already 1.0. Rounding cannot
    // leave the range, as both limits are whole percents.
    const double percent = std::round(rate * 100.0);
    if (percent / 100.0 != m_now.rate)
        m_controls.setRate(percent / 100.0);
}

QString PlayerState::trackId() const
{
    if (!hasTrack())
        return QString();
    return QStringLiteral("/org/example/Velmaro/track/%1").arg(m_trackNumber);
}

void PlayerState::update(const Snapshot &now)
{
    if (now == m_now)
        return;
    // Replaced before changed() is emitted, because listeners read the new values through the
    // getters.
    const Snapshot before = std::exchange(m_now, now);
    // Another file is another track, with an id of its own.
    if (hasTrackIn(now) && (!hasTrackIn(before) || now.track.url != before.track.url))
        ++m_trackNumber;

    QStringList names;
    if (before.playing != now.playing)
        names << QStringLiteral("PlaybackStatus");
    if (before.rate != now.rate)
        names << QStringLiteral("Rate");
    // Also covers each rise of the track number, since the metadata holds the track id.
    if (hasTrackIn(before) != hasTrackIn(now) || before.track != now.track)
        names << QStringLiteral("Metadata");
    if (canPlayIn(before) != canPlayIn(now))
        names << QStringLiteral("CanPlay");
    if (hasTrackIn(before) != hasTrackIn(now))
        names << QStringLiteral("CanPause");
    if (canSeekIn(before) != canSeekIn(now))
        names << QStringLiteral("CanSeek");
    if (before.canGoNext != now.canGoNext)
        names << QStringLiteral("CanGoNext");
    if (before.canGoPrevious != now.canGoPrevious)
        names << QStringLiteral("CanGoPrevious");
    if (!names.isEmpty())
        Q_EMIT changed(names);
}

void PlayerState::playPause()
{
    if (playing())
        m_controls.stop();
    else if (canPlay())
        m_controls.play();
}

void PlayerState::play()
{
    if (!playing() && canPlay())
        m_controls.play();
}

void PlayerState::pause()
{
    if (playing())
        m_controls.stop();
}

void PlayerState::stop()
{
    if (playing())
        m_controls.stop();
}

void PlayerState::next()
{
    if (canGoNext())
        m_controls.next();
}

void PlayerState::previous()
{
    if (canGoPrevious())
        m_controls.previous();
}

void PlayerState::seek(int64_t offsetUs)
{
    if (!canSeek())
        return;
    const int64_t length = m_now.track.lengthUs;
    // With from inside 0..length, neither length - from nor -from below can overflow.
    const int64_t from = std::clamp<int64_t>(positionUs(), 0, length);
    // Added without overflow: beyond either end is that end.
    int64_t to;
    // With length 100 and from 70, an offset of 50 exceeds the 30 left and gives 100; -80 is below
    // -70 and gives 0.
    if (offsetUs >= 0)
        to = offsetUs > length - from ? length : from + offsetUs;
    else
        to = offsetUs < -from ? 0 : from + offsetUs;
    seekTo(to);
}

void PlayerState::setPosition(const QString &trackId, int64_t positionUs)
{
    if (!canSeek() || trackId != this->trackId())
        return;
    if (positionUs < 0 || positionUs > m_now.track.lengthUs)
        return;
    seekTo(positionUs);
}

void PlayerState::seekTo(int64_t positionUs)
{
    m_controls.seek(positionUs);
    // Sends the position Controls reports after the seek, which may not be exactly the one asked
    // for.
    Q_EMIT seeked(this->positionUs());
}

} // namespace Mpris
