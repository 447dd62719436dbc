// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace Toolkit {

// The file that stands beside a music file, named as the music with another extension
// (".txt", ".beats"): "Valse_90.wav" gives "Valse_90.beats"; a name with another extension loses
// it ("Valse.flac" gives "Valse.beats"), a name without one keeps all of it.
QByteArray besideFile(const QByteArray &music, const QByteArray &extension);

} // namespace Toolkit
