// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

namespace Render {

// A file format that the installed libsndfile reads, as it names it.
struct ReadableFormat
{
    QString name; // "FLAC (Free Lossless Audio Codec)"
    QByteArrayList extensions; // without the dot: "flac"; Ogg also gives "ogg" and "opus"
};

// Every major format of the installed libsndfile, in its own order.
QList<ReadableFormat> readableFormats();

} // namespace Render
