// SPDX-License-Identifier: GPL-3.0-or-later
#include "worker.h"

#include "audio/wavlength.h"
#include "cues/cuefile.h"
#include "toolkit/filesearch.h"

#include <QMetaObject>
#include <QSet>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace FsWorker {

namespace {

void noteFailure(Answer &answer, const Listing &listing)
{
    if (listing.error && !answer.error) {
        answer.error = listing.error;
        answer.failedFolder = listing.folder;
    }
}

} // namespace

OpenedWav openWav(const QByteArray &path)
{
    OpenedWav opened;
    auto decoder = std::make_unique<Audio::WavDecoder>();
    try {
        decoder->open(path);
        opened.decoder = std::move(decoder);
    } catch (const Audio::OpenFailure &failure) {
        opened.failure = failure.cause;
    }
    return opened;
}

Answer runAction(const Action &action, const Kept &kept)
{
    Answer answer;
    if (action.change)
        action.change();
    if (!action.folder.isEmpty()) {
        int fd = -1;
        Listing top = readListing(AT_FDCWD, action.folder, action.folder, action.needs,
                                  action.children ? &fd : nullptr);
        noteFailure(answer, top);
        if (action.children && fd >= 0) {
            // The sub-folders the tree would go into: folders, not hidden.
            QList<QByteArray> names;
            for (const Entry &e : std::as_const(top.entries))
                if (e.kind == Kind::Folder && !e.name.startsWith('.'))
                    names.append(e.name);
            std::vector<Listing> below(size_t(names.size()));
            inParallel(int(names.size()), Worker::FolderLanes, [&](int i) {
                const QByteArray &name = names[i];
                below[size_t(i)] = readListing(fd, name, action.folder + name + '/', NeedFolders);
            });
            ::close(fd);
            for (Listing &listing : below) {
                noteFailure(answer, listing);
                answer.snapshot.listings.insert(listing.folder, std::move(listing));
            }
        }
        answer.snapshot.listings.insert(top.folder, std::move(top));
    }
    // The WAV's length, its cue file, its beat file and the WAV opened at once: none depends on
    // another.
    std::vector<std::function<void()>> reads;
    if (!action.wav.isEmpty())
        reads.emplace_back([&] {
            std::optional<WavHeader> header =
                kept.cachedHeader ? kept.cachedHeader(action.wav) : std::nullopt;
            if (!header) {
                header.emplace();
                header->lengthMs = Audio::lengthOfWav(action.wav, &header->why);
            }
            answer.header = header;
        });
    if (!action.cue.isEmpty())
        reads.emplace_back([&] { answer.cueText = readCueFile(action.cue); });
    if (!action.beats.isEmpty())
        reads.emplace_back([&] { answer.beats = Beats::lookUpBeats(action.beats); });
    if (!action.play.isEmpty())
        reads.emplace_back([&] {
            auto opened = std::make_shared<OpenedWav>();
            if (kept.takePrepared)
                opened->decoder = kept.takePrepared(action.play);
            if (!opened->decoder)
                *opened = openWav(action.play);
            answer.opened = std::move(opened);
        });
    inParallel(int(reads.size()), int(reads.size()), [&](int i) { reads[size_t(i)](); });
    return answer;
}

bool Job::waitFor(int ms)
{
    std::unique_lock locked(m_lock);
    return m_done.wait_for(locked, std::chrono::milliseconds(ms), [this] { return m_finished; });
}

bool Job::done() const
{
    std::lock_guard locked(m_lock);
    return m_finished;
}

// What the worker's threads share with it, and outlive it with.
struct Worker::Shared
{
    // What tells a file from the one that had its name before: a file renamed onto the name
    // has its change time renewed, and a share may give no lasting inode numbers.
    struct Identity
    {
        qint64 size = -1;
        qint64 mtimeNs = -1;
        qint64 ctimeNs = -1;
        bool operator==(const Identity &) const = default;
    };
    static std::optional<Identity> identityOf(const QByteArray &path)
    {
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            return std::nullopt;
        return Identity{st.st_size, qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                        qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec};
    }

    std::mutex lock;
    Worker *owner = nullptr; // none once the worker is gone
    // The WAV last prepared, open, and what it was opened from.
    QByteArray preparedPath;
    Identity preparedAs;
    std::unique_ptr<Audio::WavDecoder> prepared;
    QByteArray preparing; // being opened now
    std::condition_variable prepareDone;

    void prepare(const QByteArray &path)
    {
        const std::optional<Identity> identity = identityOf(path);
        if (!identity)
            return;
        {
            std::lock_guard locked(lock);
            if (prepared && preparedPath == path && preparedAs == *identity)
                return; // open already
            preparing = path;
        }
        OpenedWav opened = openWav(path);
        std::unique_ptr<Audio::WavDecoder> old; // closed outside the lock
        {
            std::lock_guard locked(lock);
            if (opened.decoder) {
                old = std::exchange(prepared, std::move(opened.decoder));
                preparedPath = path;
                preparedAs = *identity;
            }
            preparing.clear();
        }
        prepareDone.notify_all();
    }

    std::unique_ptr<Audio::WavDecoder> takePrepared(const QByteArray &path)
    {
        {
            // Being opened for its choice: that one read serves the play.
            std::unique_lock locked(lock);
            prepareDone.wait(locked, [&] { return preparing != path; });
        }
        const std::optional<Identity> identity = identityOf(path);
        std::lock_guard locked(lock);
        if (!identity || !prepared || preparedPath != path || !(preparedAs == *identity))
            return nullptr;
        return std::move(prepared);
    }
    // The WAV lengths read, by path, with the size and time they were read at.
    QHash<QByteArray, WavHeader> headers;
    // Those being read now: several parts asking for one WAV at once share its one read.
    QSet<QByteArray> readingHeaders;
    std::condition_variable headerRead;

    std::optional<WavHeader> cached(const QByteArray &path)
    {
        struct stat st;
        if (::stat(path.constData(), &st) != 0)
            return std::nullopt;
        const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
        {
            std::unique_lock locked(lock);
            headerRead.wait(locked, [&] { return !readingHeaders.contains(path); });
            const auto it = headers.constFind(path);
            if (it != headers.cend() && it->size == st.st_size && it->mtimeNs == mtime)
                return *it;
            readingHeaders.insert(path);
        }
        WavHeader header;
        header.lengthMs = Audio::lengthOfWav(path, &header.why);
        header.size = st.st_size;
        header.mtimeNs = mtime;
        {
            std::lock_guard locked(lock);
            headers.insert(path, header);
            readingHeaders.remove(path);
        }
        headerRead.notify_all();
        return header;
    }
};

Worker::Worker(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

Worker::~Worker()
{
    std::lock_guard locked(m_shared->lock);
    m_shared->owner = nullptr;
}

std::shared_ptr<Job> Worker::post(const Action &action)
{
    auto job = std::make_shared<Job>();
    job->m_ticket = ++m_next;
    // Detached: a call that hangs in the kernel holds its own thread and nobody else.
    std::thread([job, action, shared = m_shared] {
        Kept kept;
        kept.cachedHeader = [&shared](const QByteArray &path) { return shared->cached(path); };
        kept.takePrepared = [&shared](const QByteArray &path) {
            return shared->takePrepared(path);
        };
        if (!action.prepare.isEmpty())
            shared->prepare(action.prepare);
        Answer answer = runAction(action, kept);
        {
            std::lock_guard locked(job->m_lock);
            job->m_answer = std::move(answer);
            job->m_finished = true;
        }
        job->m_done.notify_all();
        {
            std::lock_guard locked(shared->lock);
            if (Worker *owner = shared->owner) {
                const std::uint64_t ticket = job->m_ticket;
                QMetaObject::invokeMethod(
                    owner, [owner, ticket] { Q_EMIT owner->answered(ticket); },
                    Qt::QueuedConnection);
            }
        }
    }).detach();
    return job;
}

} // namespace FsWorker
