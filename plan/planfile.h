// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "plan/planitem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A class plan on disk: an extended M3U playlist in UTF-8 (.m3u8) that other players open as a
// playlist too. Velmaro writes:
//
//     #EXTM3U
//     #PLAYLIST:Cours du lundi
//     #EXTINF:183,Pliés
//     #EXTVLCOPT:start-time=12.5
//     #EXTVLCOPT:stop-time=58
//     #VELMARO:fade=2.5
//     #EXTVLCOPT:rate=0.95
//     #VELMARO:countin=4
//     #VELMARO:repeat=2,3,1
//     #VELMARO:follow=2.5
//     #VELMARO:prewait=1
//     #VELMARO:gain=-3.5
//     Valses/Valse lente_ 90.wav
//
// and, before the first item, "#VELMARO:levels=matched" (or "matched,-14": the target in LUFS)
// for a plan whose items are brought to one loudness. The rate is VLC's own option (a factor,
// two decimals: whole percents); the follow and pre-wait are seconds as the times are, the gain
// decibels to the tenth; each is written only when it is not its default.
//
// Times and the fade are seconds rounded to the tenth, one decimal, none for whole seconds
// ("12.5", "58"); start-time only when not 0, stop-time and fade only when set. Lines of
// Velmaro's own start "#VELMARO:", which other players skip as comments; a "#VELMARO:" line of
// a key it does not know (a later version's) is kept as an unknown line.
//
// A location is written as it is when it is valid UTF-8 without control characters and does not
// start with "#" or "file:"; else an absolute one as a file:// URL, percent-encoded, and a
// relative one percent-encoded (a relative URL reference) after a line "#VELMARO:url" that tells
// the reader to decode it. Either way it reads back as the same bytes.
//
// Reading is forgiving: a UTF-8 byte-order mark, CR LF (or CR alone), no #EXTM3U, absolute
// paths, file:// URLs (file:/, file:///, file://localhost/) with percent-encoding, #EXTINF
// lengths with decimals. Lines it does not know are kept with the item they precede (or the
// header, or the end of the file) and written back when the plan is saved again. Labels and the
// plan's name are UTF-8, else Windows-1252.
//
// The rules for input that is not as expected (each a French error or warning):
// - no text: a NUL byte or another control character than tab, CR and LF; a UTF-16 file:
//   the file is refused (error);
// - more than 16 MiB, a line longer than 65,536 bytes, more than 10,000 items: refused;
// - an empty file, or one without items: a plan of no items, with the warning "vide";
// - a time or fade that is not a number, negative, or beyond 24 hours (a fade beyond 60 s):
//   the value is dropped (start 0, play to the end, the default fade) with a warning; so is
//   a rate outside 0.75..1.25, a count-in outside 1..8 beats, a follow or pre-wait beyond 60 s,
//   a gain outside -20..+10 dB, a repeat that is not FROM,TO,TIMES with 1 <= FROM <= TO and
//   TIMES 0..99 (whether the music has those phrases is known only with its beat grid), a
//   levels= that is not "matched" or a target outside -40..-6 LUFS;
// - a stop at or before the start: the stop is dropped (play to the end) with a warning;
// - an #EXTINF length that is not a number or beyond 24 hours: unknown (-1), with a warning;
// - a file:// URL of another machine, or one whose decoding holds a NUL byte: kept as the line
//   is (it names no file here), with a warning;
// - settings at the end with no file line after them: kept as lines at the end of the file.
// Start and stop beyond the music's end need its length: see plan/playback.h.
namespace Plan {

struct Document
{
    QString name; // #PLAYLIST:
    QList<Item> items;
    QList<QByteArray> headerLines; // unknown lines before the first item, kept
    QList<QByteArray> trailingLines; // unknown lines after the last item's path, kept
    bool levelsMatched = false; // #VELMARO:levels=matched: "niveaux égalisés"
    double targetLufs = DefaultTargetLufs; // their target
    bool operator==(const Document &) const = default;
};

struct ReadResult
{
    Document document;
    QString error; // non-empty: the file is no plan (not text, too big...): French
    QStringList warnings; // French, one per line skipped or value taken by a rule
    QByteArray bytes; // readFile(): the file's bytes as read, for saveIfUnchanged()
};

constexpr qsizetype MaximumFileBytes = 16 * 1024 * 1024;
constexpr qsizetype MaximumLineBytes = 65536;
constexpr int MaximumItems = 10000;
constexpr int MaximumTimeMs = 24 * 3600 * 1000;
constexpr int MaximumFadeMs = 60 * 1000;

// Reads a plan's bytes (BOM, CR LF, no #EXTM3U, absolute paths, file:// URLs all accepted).
ReadResult read(const QByteArray &bytes);
// Reads the file at path (size limit, not a regular file, unreadable -> error).
ReadResult readFile(const QByteArray &path);
// The bytes of the plan as Velmaro writes it (#EXTM3U first, UTF-8, LF). An item without a
// location is left out; control characters in a label or the name become spaces.
QByteArray write(const Document &document);
// Saves through the atomic writer, keeping path~ ; empty string or a French message.
QString save(const QByteArray &path, const Document &document);
// The same, unless the file on disk is no longer the bytes it held when it was read (changed
// by another program meanwhile, gone, or unreadable: see onDisk()): then nothing is written
// and onDisk()'s message says why. A plan never saved before is expected as a null
// QByteArray: it must not exist yet.
QString saveIfUnchanged(const QByteArray &path, const Document &document,
                        const QByteArray &bytesRead);
// The plan's file on disk against the bytes it held when it was read or last saved (a null
// QByteArray for a plan never saved: it must not exist yet). When it is not Unchanged, message
// says in French that the plan is not saved, and why.
struct OnDisk
{
    enum State { Unchanged, Changed, Gone, Appeared, Unreadable } state;
    QString message;
};
OnDisk onDisk(const QByteArray &path, const QByteArray &bytesRead);
// A file at path that is marked read-only (no write permission): a save is not to replace it.
bool isReadOnly(const QByteArray &path);
// Where an item's file is: location resolved against the plan's folder (planPath's folder),
// bytes, absolute locations (and URLs) as they are.
QByteArray resolvedPath(const QByteArray &planPath, const Item &item);
// The location to write for a WAV file path (bytes) in a plan saved at planPath: relative to
// the plan's folder with "/" where possible (even "../"), else absolute. Relative paths are
// taken from the working folder; the folders' symbolic links are followed when they exist, so
// that "../" leads where it says. Absolute when the two share no folder below "/".
QByteArray locationFor(const QByteArray &planPath, const QByteArray &wavPath);

} // namespace Plan
