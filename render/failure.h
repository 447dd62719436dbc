// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace Render {

// Why a render, an import or a name was refused; None when all went well.
enum class Problem {
    None,
    Cancelled,
    TempoOutOfRange, // the tempo is not within MinPercent..MaxPercent
    SourceUnreadable, // the source cannot be opened (error says why)
    SourceNotRegular, // a folder, a fifo, a device
    SourceNotAudio, // libsndfile does not read it (detail holds its words)
    SourceEmpty, // no frame at all
    SourceTooShort, // shorter than MinSourceMs
    RateOutOfRange, // a rate the engine does not take (MinRate..MaxRate)
    TooManyChannels, // more than MaxChannels
    SourceReadFailed, // the source could not be read through a second time
    EngineNotR3, // the installed Rubber Band did not give its R3 engine
    FolderUnwritable, // no file can be made in the target folder (error says why)
    DiskFull,
    WriteFailed, // writing or flushing failed (error says why)
    TargetExists, // a file of the final name exists: it is never replaced
    RenameFailed, // the final rename failed for another reason (error says why)
    CueTargetExists, // the cue file's name was taken meanwhile: nothing was made
    CueUnreadable, // the source's cue file is there but cannot be read (error says why)
    CueNotRegular, // the source's cue file is a folder, a fifo, a device
    ImportHidden, // the import's name would begin with a dot: a file no listing shows
    NameEmpty,
    NameHasSlash,
    NameHasNul,
    NameLeadingBlank,
    NameHasExtension, // holds ".wav", which the listing would cut the variant at
    NameTooLong,
};

struct Failure
{
    Problem problem = Problem::None;
    int error = 0; // errno where the system said why
    QByteArray path; // the file or folder the problem is about
    QByteArray detail; // libsndfile's own words, where it gave some

    bool ok() const { return problem == Problem::None; }
    static Failure of(Problem problem, const QByteArray &path, int error = 0)
    {
        Failure f;
        f.problem = problem;
        f.path = path;
        f.error = error;
        return f;
    }
};

// The message the window shows, in French, naming the file as the user sees it.
QString frenchMessage(const Failure &failure);
// What a command line prints after "PROGRAM: FILE: " (English, no file name in it).
QByteArray englishReason(const Failure &failure);

} // namespace Render
