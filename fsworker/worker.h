// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "snapshot.h"

#include "audio/wavdecoder.h"
#include "beats/beatfile.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace FsWorker {

// What the window needs read for one of its actions.
struct Action
{
    // A change the window makes on the disk (renames), done first: what is read after it, the
    // folder's listing first, shows it. None for a read.
    std::function<void()> change;
    QByteArray folder; // a folder to list ("A/B/"), or empty
    int needs = NeedFolders | NeedWavs; // of folder's entries
    bool children = false; // also list each sub-folder of folder (their sub-folders)
    QByteArray wav; // a WAV whose length to read, or empty
    QByteArray prepare; // a WAV just chosen, opened ahead of its play (its header read), or empty
    QByteArray play; // a WAV to open for a play (taking the one prepared), or empty
    QByteArray cue; // a cue file to read as the cue cursor reads it, or empty
    QByteArray beats; // a WAV whose beat file to look up (Beats::lookUpBeats), or empty

    // A folder's sub-folders and musics; with its sub-folders', for an expansion.
    static Action listing(const QByteArray &folder, bool children = false)
    {
        Action action;
        action.folder = folder;
        action.children = children;
        return action;
    }
    // What a play's start reads: the WAV opened, and its cue file.
    static Action forPlay(const QByteArray &wav, const QByteArray &cue)
    {
        Action action;
        action.play = wav;
        action.cue = cue;
        return action;
    }
};

// The length of a WAV, and what it was read from.
struct WavHeader
{
    int lengthMs = -1; // -1: it cannot be played, why says so
    QString why;
    qint64 size = -1;
    qint64 mtimeNs = -1;
};

// A WAV opened for a play, or why it could not be.
struct OpenedWav
{
    std::unique_ptr<Audio::WavDecoder> decoder; // taken by the player
    QString failure;
};

struct Answer
{
    Snapshot snapshot;
    std::optional<WavHeader> header;
    std::shared_ptr<OpenedWav> opened; // for Action::play
    std::optional<QByteArray> cueText; // for Action::cue; none when it could not be read
    std::optional<Beats::BeatLookup> beats; // for Action::beats
    // The first listing that failed, and how (0: none did).
    QByteArray failedFolder;
    int error = 0;
};

// A WAV opened, or why it could not be.
OpenedWav openWav(const QByteArray &path);

// One action under way: its answer, once there.
class Job
{
public:
    // Waits at most ms for the answer (a condition wait, no event loop); whether it is there.
    bool waitFor(int ms);
    bool done() const;
    const Answer &answer() const { return m_answer; } // once done()
    std::uint64_t ticket() const { return m_ticket; }

private:
    friend class Worker;
    std::uint64_t m_ticket = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_done;
    bool m_finished = false;
    Answer m_answer;
};

// The file system's side of the window. Each action is run on a thread of its own, so that a
// folder that stalls holds only the action that reads it; sub-folders are read a few at a time.
// The chosen WAV is opened (its header read) once when it is chosen, and a play takes it as long
// as the file is the same (size, modification and change times); its length is read once
// likewise (the window prepares it again once a play has taken it). Its signal comes on the
// thread the worker lives on.
class Worker : public QObject
{
    Q_OBJECT
public:
    explicit Worker(QObject *parent = nullptr);
    ~Worker() override; // never waits for a call still in the kernel

    std::shared_ptr<Job> post(const Action &action);

    // Sub-folders read at once.
    static constexpr int FolderLanes = 4;

Q_SIGNALS:
    void answered(std::uint64_t ticket);

private:
    struct Shared;
    std::shared_ptr<Shared> m_shared;
    std::uint64_t m_next = 0;
};

// What the worker keeps from one action to the next, for runAction.
struct Kept
{
    // The WAV's length when read before and the file is unchanged.
    std::function<std::optional<WavHeader>(const QByteArray &)> cachedHeader;
    // The WAV opened by a prepare action, when the file is unchanged since.
    std::function<std::unique_ptr<Audio::WavDecoder>(const QByteArray &)> takePrepared;
};

// The answer to action, read on the calling thread (what the worker runs; for tests).
Answer runAction(const Action &action, const Kept &kept = {});

} // namespace FsWorker
