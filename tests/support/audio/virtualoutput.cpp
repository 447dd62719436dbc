// SPDX-License-Identifier: GPL-3.0-or-later
#include "virtualoutput.h"

#include <audio/messages.h>

namespace Audio {

bool VirtualAudioOutput::prepare(const StreamFormat &format, QString *why)
{
    stop();
    if (!m_available) {
        *why = noDeviceText();
        m_error = *why;
        m_prepared = false;
        return false;
    }
    m_format = format;
    m_prepared = true;
    m_error.clear();
    return true;
}

bool VirtualAudioOutput::start(SampleSource source, SourceRewind)
{
    stop();
    if (!m_prepared || !m_available) {
        m_error = deviceGoneText();
        return false;
    }
    m_source = std::move(source);
    m_played.clear();
    m_running = true;
    refill();
    return true;
}

void VirtualAudioOutput::stop()
{
    m_running = false;
    m_failed = false;
    m_exhausted = false;
    m_source = nullptr;
    m_held.clear();
    m_clockRemainder = 0;
}

void VirtualAudioOutput::release()
{
    stop();
    m_prepared = false;
}

qint64 VirtualAudioOutput::playedFrames() const
{
    return m_format.bytesPerFrame() > 0 ? m_played.size() / m_format.bytesPerFrame() : 0;
}

qint64 VirtualAudioOutput::playedUSecs() const
{
    return m_format.rate > 0 ? playedFrames() * 1000000 / m_format.rate : 0;
}

bool VirtualAudioOutput::finished() const
{
    return m_running && !m_failed && m_exhausted && m_held.isEmpty();
}

void VirtualAudioOutput::setStarved(bool starved)
{
    m_starved = starved;
    if (!starved)
        refill();
}

void VirtualAudioOutput::loseDevice()
{
    m_available = false;
    if (m_running) {
        m_failed = true;
        m_error = deviceGoneText();
    }
}

void VirtualAudioOutput::refill()
{
    if (!m_running || m_failed || m_starved || m_exhausted)
        return;
    // Half a second, never taken back (the real output holds a second and takes back what it
    // has not played when the sound changes), so that a test sees a change come later than it
    // was asked and the render's own timing of it stays in view.
    const qint64 capacity = qint64(m_format.rate / 2) * m_format.bytesPerFrame();
    while (m_held.size() < capacity) {
        QByteArray block(capacity - m_held.size(), Qt::Uninitialized);
        const qint64 got = m_source(block.data(), block.size());
        if (got <= 0) {
            m_exhausted = true;
            return;
        }
        m_held.append(block.constData(), got);
    }
}

void VirtualAudioOutput::advance(qint64 usecs)
{
    if (!m_running || m_failed || usecs <= 0)
        return;
    // The due frames, carrying over the fraction of a frame so that many small steps add up to
    // the same sound as one long step.
    const qint64 scaled = usecs * m_format.rate + m_clockRemainder;
    qint64 due = scaled / 1000000;
    m_clockRemainder = scaled % 1000000;
    const int frameBytes = m_format.bytesPerFrame();
    while (due > 0) {
        if (m_held.isEmpty()) {
            refill();
            if (m_held.isEmpty()) {
                m_clockRemainder = 0; // a device that ran dry does not make up the lost time
                break;
            }
        }
        const qint64 n = std::min<qint64>(due, m_held.size() / frameBytes);
        m_played.append(m_held.constData(), n * frameBytes);
        m_held.remove(0, n * frameBytes);
        due -= n;
        refill();
    }
}

} // namespace Audio
