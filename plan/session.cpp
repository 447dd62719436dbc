// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/session.h"

#include <library/defaultmarking.h>
#include <toolkit/text.h>

#include <QFileInfo>

#include <algorithm>

namespace Plan {

QString Session::name() const
{
    if (!m_document.name.isEmpty())
        return m_document.name;
    if (!m_path.isEmpty())
        return QFileInfo(Toolkit::decodeText(m_path)).completeBaseName();
    return QStringLiteral("Programme");
}

QString Session::label(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    const QString &label = m_document.items[index].label;
    return label.isEmpty() ? fallbackLabel(m_files[index]) : label;
}

Playback Session::playback(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return Plan::playback(m_document.items[index], m_lengths[index]);
}

QStringList Session::notes(int index) const
{
    if (lengthMs(index) < 0)
        return {};
    return playback(index).warnings;
}

void Session::notePlayed()
{
    for (int i = 0; i < m_played.size(); ++i)
        m_played[i] = m_played[i] || m_runner.played(i);
}

QString Session::open(const QByteArray &path, const QByteArray &workingFolder)
{
    ReadResult result = readFile(path);
    if (!result.error.isEmpty())
        return result.error;
    take(path, std::move(result.document), workingFolder);
    m_bytes = result.bytes;
    m_warnings = result.warnings;
    return QString();
}

void Session::openNew()
{
    take(QByteArray(), Document(), QByteArray());
}

void Session::take(const QByteArray &path, Document document, const QByteArray &workingFolder)
{
    m_open = true;
    m_path = path;
    m_document = std::move(document);
    m_warnings.clear();
    m_files.clear();
    m_problems.clear();
    for (const Item &item : std::as_const(m_document.items))
        m_files << pathFromHere(resolvedPath(path, item), workingFolder);
    m_problems = QStringList(m_files.size(), QString());
    m_lengths = QList<int>(m_files.size(), -1);
    m_played = QList<bool>(m_files.size(), false);
    for (int i = 0; i < count(); ++i)
        checkFile(i);
    m_bytes = QByteArray();
    m_modified = false;
    ++m_revision;
    m_runner.reset(count());
}

QByteArray Session::follow(int index)
{
    if (index < 0 || index >= count())
        return QByteArray();
    QByteArray &file = m_files[index];
    // Only a variant's file has a default marker to follow.
    if (choiceFor(file)) {
        const QByteArray now = variantFileNow(file);
        if (now != file) {
            file = now;
            m_lengths[index] = -1;
        }
    }
    return file;
}

bool Session::checkFile(int index)
{
    if (index < 0 || index >= count())
        return false;
    // The file as named first (one stat), its other name only when that is not there.
    const QByteArray named = m_files[index];
    m_problems[index] = whyNoFile(named);
    if (!m_problems[index].isEmpty() && follow(index) != named)
        m_problems[index] = whyNoFile(m_files[index]);
    return m_problems[index].isEmpty();
}

bool Session::checkPlayable(int index)
{
    if (index < 0 || index >= count())
        return false;
    const QByteArray named = m_files[index];
    int length = -1;
    m_problems[index] = whyUnplayable(named, &length);
    if (!m_problems[index].isEmpty() && follow(index) != named)
        m_problems[index] = whyUnplayable(m_files[index], &length);
    m_lengths[index] = length;
    return m_problems[index].isEmpty();
}

void Session::restart(int standby)
{
    ++m_revision;
    m_runner.reset(count());
    if (count() > 0)
        m_runner.setStandby(std::clamp(standby, 0, count() - 1));
}

void Session::edited()
{
    m_modified = true;
}

bool Session::add(Item item, const QByteArray &file)
{
    if (m_open && !canRearrange())
        return false;
    if (!m_open)
        openNew();
    int length = -1;
    const QString problem = whyUnplayable(file, &length);
    if (item.location.isEmpty())
        item.location = m_path.isEmpty() ? file : locationFor(m_path, file);
    const int standby = m_runner.standby();
    m_document.items << std::move(item);
    m_files << file;
    m_problems << problem;
    m_lengths << length;
    m_played << false;
    restart(standby < 0 ? count() - 1 : standby);
    edited();
    return true;
}

bool Session::move(int from, int to)
{
    if (!canRearrange() || from < 0 || from >= count() || to < 0 || to >= count() || from == to)
        return false;
    m_document.items.move(from, to);
    m_files.move(from, to);
    m_problems.move(from, to);
    m_lengths.move(from, to);
    m_played.move(from, to);
    int standby = m_runner.standby();
    if (standby == from)
        standby = to;
    else if (from < standby && to >= standby)
        --standby;
    else if (from > standby && to <= standby && standby >= 0)
        ++standby;
    restart(standby);
    edited();
    return true;
}

bool Session::remove(int index)
{
    if (!canRearrange() || index < 0 || index >= count())
        return false;
    const int standby = m_runner.standby();
    m_document.items.removeAt(index);
    m_files.removeAt(index);
    m_problems.removeAt(index);
    m_lengths.removeAt(index);
    m_played.removeAt(index);
    restart(standby > index ? standby - 1 : standby);
    edited();
    return true;
}

bool Session::setLabel(int index, const QString &label)
{
    if (!m_open || index < 0 || index >= count() || m_document.items[index].label == label)
        return false;
    m_document.items[index].label = label;
    edited();
    return true;
}

bool Session::setTimes(int index, int startMs, int stopMs, int fadeMs)
{
    if (!m_open || index < 0 || index >= count())
        return false;
    Item &item = m_document.items[index];
    startMs = std::max(startMs, 0);
    if (item.startMs == startMs && item.stopMs == stopMs && item.fadeMs == fadeMs)
        return false;
    item.startMs = startMs;
    item.stopMs = stopMs;
    item.fadeMs = fadeMs;
    edited();
    return true;
}

bool Session::setSettings(int index, const Item &settings)
{
    if (!m_open || index < 0 || index >= count())
        return false;
    Item &item = m_document.items[index];
    Item changed = item;
    changed.tempo = settings.tempo;
    changed.countInBeats = settings.countInBeats;
    changed.repeatFrom = settings.repeatFrom;
    changed.repeatTo = settings.repeatTo;
    changed.repeatTimes = settings.repeatTimes;
    changed.followMs = settings.followMs;
    changed.preWaitMs = settings.preWaitMs;
    changed.gainDb = settings.gainDb;
    if (changed == item)
        return false;
    item = std::move(changed);
    edited();
    return true;
}

void Session::dropRepeat(int index)
{
    if (!m_open || index < 0 || index >= count())
        return;
    Item &item = m_document.items[index];
    item.repeatFrom = item.repeatTo = item.repeatTimes = 0;
}

bool Session::setLevels(bool matched, double targetLufs)
{
    if (!m_open || (m_document.levelsMatched == matched && m_document.targetLufs == targetLufs))
        return false;
    m_document.levelsMatched = matched;
    m_document.targetLufs = targetLufs;
    edited();
    return true;
}

bool Session::setName(const QString &name)
{
    if (!m_open || m_document.name == name)
        return false;
    m_document.name = name;
    edited();
    return true;
}

OnDisk Session::onDisk() const
{
    if (m_path.isEmpty())
        return {OnDisk::Unchanged, QString()};
    return Plan::onDisk(m_path, m_bytes);
}

bool Session::changedOnDisk() const
{
    const OnDisk::State state = onDisk().state;
    return state == OnDisk::Changed || state == OnDisk::Gone || state == OnDisk::Appeared;
}

SaveOutcome Session::save(bool overwriteChanges)
{
    if (m_path.isEmpty())
        return {SaveStatus::NoPath,
                QStringLiteral("Ce programme n'a pas encore de fichier : "
                               "choisissez où l'enregistrer.")};
    return saveAs(m_path, overwriteChanges);
}

SaveOutcome Session::saveAs(const QByteArray &path, bool overwriteChanges)
{
    if (!m_open)
        return {};
    if (path == m_path && !overwriteChanges) {
        const OnDisk now = Plan::onDisk(path, m_bytes);
        if (now.state == OnDisk::Unreadable)
            return {SaveStatus::Unreadable, now.message};
        if (now.state != OnDisk::Unchanged)
            return {SaveStatus::ChangedOnDisk, now.message};
    }
    if (isReadOnly(path))
        return {SaveStatus::ReadOnly,
                QStringLiteral("Le programme « %1 » n'est pas enregistré : le fichier est en "
                               "lecture seule. Enregistrez-le sous un autre nom "
                               "(« Enregistrer sous… »).")
                    .arg(Toolkit::decodeText(path))};
    // Each location as seen from the new plan's folder, under its file's name now; one that
    // names no file the window can choose stays as it was written.
    Document document = m_document;
    for (int i = 0; i < count(); ++i)
        if (choiceFor(follow(i)))
            document.items[i].location = locationFor(path, m_files[i]);
    if (const QString failed = Plan::save(path, document); !failed.isEmpty())
        return {SaveStatus::Failed, failed};
    m_path = path;
    m_bytes = write(document);
    m_document = std::move(document);
    m_modified = false;
    return {};
}

} // namespace Plan
