// SPDX-License-Identifier: GPL-3.0-or-later
#include "lookup.h"

#include "measure.h"
#include "savedfile.h"

#include <sys/stat.h>

namespace Loudness {

namespace {

// Device and inode tell whether it is still the same file, size and modification time whether its
// content was touched.
bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size
        && a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

} // namespace

Outcome loudnessOf(const QByteArray &wav, const std::atomic<bool> &cancel)
{
    Outcome outcome;
    if (const std::optional<Measurement> saved = readSaved(wav)) {
        outcome.measurement = *saved;
        outcome.fromSavedFile = true;
        return outcome;
    }
    struct stat before;
    const bool known = ::stat(wav.constData(), &before) == 0;
    outcome.failure = measureFile(wav, outcome.measurement, cancel);
    if (!outcome.failure.ok())
        return outcome;
    struct stat after;
    // When this test fails, saveFailure stays at None, so the outcome reports no problem and the
    // next call measures again. The size stored is the one readSaved() later compares with the
    // music's.
    if (known && ::stat(wav.constData(), &after) == 0 && sameFile(before, after))
        outcome.saveFailure = save(wav, outcome.measurement, qint64(after.st_size));
    return outcome;
}

} // namespace Loudness
