// SPDX-License-Identifier: GPL-3.0-or-later
#include "tempo.h"

#include "library/naming.h"

#include <climits>
#include <sys/stat.h>
#include <toolkit/besidefile.h>

namespace Render {

namespace {

// Works out the names around a variant: what to propose, whether a name can be used, and which
// music and cue file a path belongs to. checkVariantName() goes from the text of the name to its
// length and only then to the disk, returning the first problem found. Its look at the disk
// reserves nothing, so a file can still appear before the variant gets its name.
bool exists(const QByteArray &path)
{
    // lstat: a broken link takes the name too, and the no-replace rename would refuse it.
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

} // namespace

QByteArray proposedVariantName(const QByteArray &sourceVariant, int percent)
{
    qsizetype start = 0;
    while (start < sourceVariant.size() && sourceVariant.at(start) == ' ')
        ++start;
    const QByteArray digits = sourceVariant.mid(start);
    // Nine digits at most, so that the product stays well within 64 bits.
    bool whole = !digits.isEmpty() && digits.size() <= 9;
    // A sign, a decimal point or a trailing blank makes the text no whole number: "+90" at 50 %
    // proposes "50".
    for (const char c : digits)
        whole = whole && c >= '0' && c <= '9';
    if (!whole)
        return QByteArray::number(percent);
    const qint64 number = digits.toLongLong();
    // Adding 50 before the division rounds halves up: "125" at 50 % is 6250, then 6300 / 100 =
    // "63".
    return QByteArray::number((number * percent + 50) / 100);
}

Failure checkVariantName(const QByteArray &folder, const QByteArray &music, const QByteArray &name,
                         bool withCueFile)
{
    const QByteArray wav = Library::wavFileName(folder, music, name);
    if (name.isEmpty())
        return Failure::of(Problem::NameEmpty, wav);
    if (name.contains('\0'))
        return Failure::of(Problem::NameHasNul, wav);
    if (name.contains('/'))
        return Failure::of(Problem::NameHasSlash, wav);
    if (name.startsWith(' '))
        return Failure::of(Problem::NameLeadingBlank, wav);
    // Refused anywhere in the name, not just at its end: "slow.wav 2" fails too.
    if (name.contains(".wav"))
        return Failure::of(Problem::NameHasExtension, wav);
    // Counted in bytes, not characters: the music, one byte between, the name, and four for
    // ".wav". With NAME_MAX at 255, a music of 200 bytes leaves 50 for the name.
    if (music.size() + 1 + name.size() + 4 > NAME_MAX)
        return Failure::of(Problem::NameTooLong, wav);
    if (exists(wav))
        return Failure::of(Problem::TargetExists, wav);
    const QByteArray cue = cueFileOf(wav);
    if (withCueFile && exists(cue))
        return Failure::of(Problem::TargetExists, cue);
    return {};
}

VariantOf variantOf(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    VariantOf v;
    // Without a slash the folder stays empty, and mid(-1 + 1) below takes the whole path as the
    // name.
    v.folder = slash < 0 ? QByteArray() : path.left(slash + 1);
    const QByteArray name = path.mid(slash + 1);
    if (name.endsWith(".wav")) {
        v.music = Library::musicName(name);
        v.variant = Library::variantText(name);
        return v;
    }
    const qsizetype dot = name.lastIndexOf('.');
    // A dot in first place starts no extension, so ".flac" stays whole, while "a.b.mp3" gives
    // "a.b". The variant is left empty.
    v.music = dot > 0 ? name.left(dot) : name;
    return v;
}

QByteArray cueFileOf(const QByteArray &path)
{
    // Another file stands for its music: its name less the extension, as variantOf() reads it.
    return Toolkit::besideFile(path, ".txt");
}

} // namespace Render
