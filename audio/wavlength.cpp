// SPDX-License-Identifier: GPL-3.0-or-later
#include "wavlength.h"

#include "wavdecoder.h"

namespace Audio {

int lengthOfWav(const QByteArray &path, QString *why)
{
    WavDecoder decoder;
    try {
        decoder.open(path);
    } catch (const OpenFailure &failure) {
        if (why)
            *why = failure.cause;
        return -1;
    }
    // No samples are read: the length comes from the frame count found at opening.
    return decoder.lengthMs();
}

} // namespace Audio
