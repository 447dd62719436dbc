// SPDX-License-Identifier: GPL-3.0-or-later
#include "besidefile.h"

namespace Toolkit {

QByteArray besideFile(const QByteArray &music, const QByteArray &extension)
{
    if (music.endsWith(".wav"))
        return music.left(music.size() - 4) + extension;
    const qsizetype slash = music.lastIndexOf('/');
    const qsizetype dot = music.lastIndexOf('.');
    // A dot in a folder's name or opening the file's name starts no extension: "a.b/song" and
    // ".song" stay whole.
    return (dot > slash + 1 ? music.left(dot) : music) + extension;
}

} // namespace Toolkit
