// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats.h"

#include <algorithm>
#include <sndfile.h>

namespace Render {

// Asks the installed libsndfile for its major formats and returns them with their names and a
// sorted list of extensions without duplicates, widened for formats whose files go by several.
QList<ReadableFormat> readableFormats()
{
    int count = 0;
    sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
    QList<ReadableFormat> formats;
    for (int i = 0; i < count; ++i) {
        SF_FORMAT_INFO info{};
        // The index goes in through info.format, and the call overwrites that field with the
        // format's code, which the switch below tests. A format whose query fails is left out.
        info.format = i;
        if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) != 0)
            continue;
        ReadableFormat format;
        format.name = QString::fromUtf8(info.name);
        format.extensions << QByteArray(info.extension);
        // libsndfile names one extension a format; files of it are known by others as well.
        switch (info.format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_OGG:
            format.extensions << "ogg"
                              << "opus";
            break;
        case SF_FORMAT_AIFF:
            format.extensions << "aif"
                              << "aifc";
            break;
        case SF_FORMAT_MPEG:
            format.extensions << "mp3"
                              << "mp2";
            break;
        case SF_FORMAT_WAV:
            format.extensions << "wave";
            break;
        default:
            break;
        }
        // std::unique drops only equal neighbours, hence the sort first. Should the library itself
        // name "mp3", the list mp3, mp3, mp2 becomes mp2, mp3.
        std::sort(format.extensions.begin(), format.extensions.end());
        format.extensions.erase(std::unique(format.extensions.begin(), format.extensions.end()),
                                format.extensions.end());
        formats.append(format);
    }
    return formats;
}

} // namespace Render
