// SPDX-License-Identifier: GPL-3.0-or-later
#include "musicreader.h"

#include "wavdecoder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace Audio {

namespace {

// While a play runs and the window is full, how often the reader looks for room: a quarter of
// what the window reads ahead (seconds), so that it is never near empty, within these bounds.
// Each wake-up costs; a second apart, the reader wakes no more often than the audio server.
constexpr int64_t LeastRoundMs = 100;
constexpr int64_t MostRoundMs = 1000;
// How long the owner waits for the thread to end before letting it go (a read blocked on a
// stalled share).
constexpr auto Parting = std::chrono::milliseconds(200);

struct Begin
{
    uint64_t play;
    int64_t start;
    FadeOut fade;
    double gain;
    Repeat repeat;
};

} // namespace

struct MusicReader::State
{
    std::unique_ptr<WavDecoder> decoder;
    std::shared_ptr<MusicWindow> window;
    std::mutex lock; // never held across a call to the file
    std::condition_variable changed;
    std::optional<Begin> next;
    bool running = false;
    bool quit = false;
    bool over = false; // the thread has ended
    // Set by wake() without the lock (the audio thread never waits for it): the reader looks at
    // the window at once.
    std::atomic<bool> nudged{false};

    std::chrono::milliseconds round() const
    {
        const int rate = std::max(window->rate(), 1);
        return std::chrono::milliseconds(
            std::clamp(window->ahead() * 1000 / 4 / rate, LeastRoundMs, MostRoundMs));
    }

    void run()
    {
        bool idle = false;
        for (;;) {
            std::optional<Begin> begin;
            {
                std::unique_lock locked(lock);
                const auto wanted = [this] {
                    return quit || next.has_value() || nudged.load(std::memory_order_acquire);
                };
                if (!running)
                    changed.wait(locked, [&] { return wanted() || running; });
                else if (idle)
                    changed.wait_for(locked, round(), wanted);
                if (quit)
                    break;
                nudged.store(false, std::memory_order_relaxed);
                begin.swap(next);
            }
            if (begin) {
                window->begin(decoder.get(), begin->play, begin->start, begin->fade, begin->gain,
                              begin->repeat);
                idle = false;
                continue;
            }
            idle = !window->step();
        }
        std::lock_guard locked(lock);
        over = true;
        changed.notify_all();
    }
};

MusicReader::MusicReader(std::unique_ptr<WavDecoder> decoder, std::shared_ptr<MusicWindow> window)
    : m_state(std::make_shared<State>())
{
    m_state->decoder = std::move(decoder);
    m_state->window = std::move(window);
    std::thread([state = m_state] { state->run(); }).detach();
}

MusicReader::~MusicReader()
{
    std::unique_lock locked(m_state->lock);
    m_state->quit = true;
    m_state->changed.notify_all();
    // Most often the thread ends at once; a blocked read is left to end by itself.
    m_state->changed.wait_for(locked, Parting, [this] { return m_state->over; });
}

void MusicReader::play(uint64_t play, int64_t start, const FadeOut &fade, double gain,
                       const Repeat &repeat)
{
    std::lock_guard locked(m_state->lock);
    m_state->next = Begin{play, start, fade, gain, repeat};
    m_state->running = true;
    m_state->changed.notify_all();
}

void MusicReader::halt()
{
    std::lock_guard locked(m_state->lock);
    m_state->running = false;
    m_state->next.reset();
}

void MusicReader::wake()
{
    // A wake-up that comes just as the reader goes to sleep may be missed: the render asks again
    // while it waits for the music, so a later one is not.
    m_state->nudged.store(true, std::memory_order_release);
    m_state->changed.notify_all();
}

} // namespace Audio
