#pragma once

#include "toolkit/text.h"

#include <QByteArray>
#include <QString>

// A caption from a cue file as the title shows it: UTF-8 when it is valid UTF-8, else
// Windows-1252. Always shown as plain text.
inline QString captionText(const QByteArray &caption)
{
    return Toolkit::decodeText(caption);
}
