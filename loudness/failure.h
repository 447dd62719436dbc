// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Loudness {

// Why a music was not measured, or its figures not kept; None when all went well.
enum class Problem {
    None,
    Cancelled,
    Unreadable, // the music cannot be opened (error says why)
    NotRegular, // a folder, a fifo, a device
    NotAudio, // libsndfile does not read it (detail holds its words)
    Empty, // no frame at all
    Unsupported, // a rate or channel count the meter does not take
    ReadFailed, // decoding stopped before the end (detail holds libsndfile's words)
    SavedNotOurs, // a file of the saved file's name is there and is not ours: left alone
    SaveFailed, // the saved file could not be written (error says why)
};

struct Failure
{
    Problem problem = Problem::None;
    int error = 0; // errno where the system said why
    QByteArray path; // the file the problem is about
    QByteArray detail;

    bool ok() const { return problem == Problem::None; }
    static Failure of(Problem problem, const QByteArray &path, int error = 0,
                      const QByteArray &detail = QByteArray())
    {
        return Failure{problem, error, path, detail};
    }
};

// The message the window shows, in French, naming the file as the user sees it; empty for None
// and Cancelled (nothing to tell).
QString frenchMessage(const Failure &failure);

} // namespace Loudness
