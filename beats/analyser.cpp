// SPDX-License-Identifier: GPL-3.0-or-later
#include "analyser.h"

#include "beatfile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QRunnable>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Beats {

namespace {

// What makes a file the same file: a WAV replaced or written meanwhile differs in one of these.
struct Identity
{
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const Identity &o) const
    {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size
            && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

Identity identityOf(const QByteArray &path)
{
    // A file that cannot be examined gives the default Identity, so two failures in a row compare
    // as equal.
    struct stat st;
    if (::stat(path.constData(), &st) != 0)
        return {};
    return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

} // namespace

Analyser::Analyser(QObject *parent)
    : QObject(parent)
{
    // Lets an Analysis travel through queued signal connections.
    qRegisterMetaType<Beats::Analysis>();
    // One thread makes the searches run one after the other.
    m_pool.setMaxThreadCount(1);
}

Analyser::~Analyser()
{
    // Flags first, then the wait: the tasks use this object, so none may outlive it, and without
    // the flags the wait would last for whole searches.
    cancelAll();
    m_pool.waitForDone();
}

void Analyser::request(const QByteArray &wav, bool write)
{
    if (m_pending.contains(wav))
        return;
    // Shared by the map and the task, so it outlives its removal from the map. Its address also
    // identifies the request, which done() relies on.
    auto flag = std::make_shared<std::atomic<bool>>(false);
    m_pending.insert(wav, flag);
    m_pool.start([this, wav, write, flag] {
        // Lower than the window's and the sound's threads, for as long as this thread lives
        // (the pool's own: only searches run on it).
        ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
        Analysis analysis;
        QString failure;
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Taken before the reading, so that a change at any moment of the search shows in the
            // comparison after it.
            const Identity before = identityOf(wav);
            analysis = analyseMusic(wav, flag.get());
            if (analysis.outcome == Analysis::Cancelled)
                return;
            if (!write || analysis.outcome == Analysis::Unreadable)
                break;
            if (identityOf(wav) == before) {
                // Replaces the message left by a first attempt during which the file changed.
                failure = writeBeats(wav, analysis.grid);
                break;
            }
            failure = QStringLiteral("La musique a changé pendant la recherche de sa pulsation : "
                                     "sa pulsation n'est pas enregistrée.");
        }
        // Queued to the analyser's own thread, so m_pending is only touched there and needs no
        // lock.
        QMetaObject::invokeMethod(
            this, [this, wav, flag, analysis, failure] { done(wav, flag, analysis, failure); },
            Qt::QueuedConnection);
    });
}

void Analyser::done(const QByteArray &wav, const std::shared_ptr<std::atomic<bool>> &flag,
                    const Analysis &analysis, const QString &failure)
{
    // A search cancelled after it reported, or replaced by a newer request, says nothing.
    const auto it = m_pending.constFind(wav);
    // After a request, a cancel and a new request for the same wav, the first search's late report
    // finds another flag here and leaves the new entry alone.
    if (it == m_pending.cend() || it.value() != flag || flag->load())
        return;
    // Removed before the signal, so a slot can request the same wav again at once.
    m_pending.erase(it);
    emit finished(wav, analysis, failure);
}

void Analyser::cancel(const QByteArray &wav)
{
    // take() gives a null pointer for a wav that is not pending.
    if (const auto flag = m_pending.take(wav))
        flag->store(true);
}

void Analyser::cancelAll()
{
    for (const auto &flag : std::as_const(m_pending))
        flag->store(true);
    m_pending.clear();
}

bool Analyser::waitForDone(int msecs)
{
    QDeadlineTimer deadline(msecs);
    while (isBusy() && !deadline.hasExpired()) {
        // Entries leave the map through done(), a posted event, so waiting for the pool is not
        // enough: the events are delivered here too. The minimum of 1 matters when msecs is -1:
        // the remaining time is then -1 too, which the pool would take as waiting without limit.
        m_pool.waitForDone(int(std::max<qint64>(1, deadline.remainingTime())));
        QCoreApplication::sendPostedEvents(this);
    }
    return !isBusy();
}

} // namespace Beats
