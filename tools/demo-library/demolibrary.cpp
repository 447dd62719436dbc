// SPDX-License-Identifier: GPL-3.0-or-later
#include "demolibrary.h"

#include "score.h"
#include "synth.h"

#include <QString>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Renders a fixed table of short tunes into WAV files and writes cue files beside some of them.
// writeDemoLibrary first decides whether the target may be written into, then puts down the
// marker, and then goes through the table: make the folders, arrange the tune once, render it at
// the tempo of each recording. The file helpers share one convention: they return false, or -1 for
// a descriptor, with the reason in error, and the first failure ends the run, leaving in place
// what was already written. This rate goes both to the renderer and into the WAV header, so that
// pitch and tempo come out right.
constexpr int Rate = 44100;

struct Caption
{
    // Counted from 0 and may be fractional: 5.5 is the middle of the sixth bar.
    double bar;
    const char *text; // UTF-8
};

struct Recording
{
    const char *name; // without ".wav"
    double bpm;
    // When false only the WAV is written, without a .txt beside it.
    bool withCues;
};

// One tune with the captions its recordings share. Captions are placed in bars, not seconds, so
// the same list serves each tempo.
struct Music
{
    const char *folder;
    Tune tune;
    std::vector<Caption> captions;
    std::vector<Recording> recordings;
    // Cue files written as on Windows: Windows-1252 and CR LF line ends.
    bool windowsCues = false;
};

// Built on the first call and kept for the life of the program, so the reference stays valid.
// Within a tune the number of chord symbols should match the bars of the melody, since the
// accompaniment counts one bar per symbol.
const std::vector<Music> &musics()
{
    static const std::vector<Music> all = {
        {"Valses/",
         {"e5:2 a5 | f5:2 d5 | e5 d5 b4 | c5:2 a4 | g#4 b4 d5 | a4:3", "Am Dm E7 Am E7 Am",
          Dance::Waltz, 3, Voice::Piano},
         {{0, "Un, deux, trois"},
          {1, "Balancez"},
          {2, "Tournez"},
          {4, "On recommence"},
          {5.5, "*"}},
         {{"Valse lente_90", 90, true}, {"Valse lente_100", 100, true}}},
        {"Valses/",
         {"d5 b4 g4 | d5:2 e5 | f#5 e5 d5 | c5:2 a4 | c5 a4 f#4 | c5:2 d5 | b4 a4 g4 | e5:2 g5 "
          "| f#5 a5 f#5 | g5:3",
          "G G D7 D7 D7 D7 G Em D7 G", Dance::Waltz, 3, Voice::Accordion},
         {{0, "Un, deux, trois"},
          {2, "Pas de valse"},
          {4, "Tournez"},
          {6, "Pas chassé"},
          {8, "On recommence"},
          {9, "*"}},
         {{"Valse musette", 160, true}}},
        {"Tangos/",
         {"a4:1.5 a4:0.5 d5 e5 | f5:2 e5 d5 | c#5:1.5 e5:0.5 g5 f5 | e5:3 r | g5:1.5 f5:0.5 e5 "
          "d5 | c#5 e5 d5:2",
          "Dm Dm A7 A7 Gm Dm", Dance::Tango, 4, Voice::Bandoneon},
         {{0, "Marchez"}, {2, "Pas croisé"}, {3, "Ocho"}, {4, "Pause"}, {5, "*"}},
         {{"Tango du soir_ 120", 120, true}, {"Tango du soir_100", 100, false}}},
        {"Tangos/",
         {"b4:0.5 e5:0.5 g5:0.5 e5:0.5 | f#5:0.75 e5:0.25 d#5 | a4:0.5 d#5:0.5 f#5:0.5 d#5:0.5 "
          "| e5:1.5 r:0.5 | c5:0.5 e5:0.5 a5:0.5 g5:0.5 | g5:0.75 f#5:0.25 e5 | f#5:0.5 e5:0.5 "
          "d#5:0.5 c5:0.5 | e5:2",
          "Em B7 B7 Em Am Em B7 Em", Dance::Milonga, 2, Voice::Piano},
         {{0, "Milonga : écoutez le rythme"},
          {2, "Marche en carré"},
          {4, "Pas croisé"},
          {6, "Révérence"},
          {7.5, "*"}},
         {{"Milonga", 100, true}},
         true},
        {"Danses du monde/Polkas/",
         {"c5:0.5 a4:0.5 c5:0.5 f5:0.5 | a5 f5 | g5:0.5 e5:0.5 c5:0.5 e5:0.5 | g5 e5 | a#4:0.5 "
          "c5:0.5 e5:0.5 g5:0.5 | a#5 g5 | a5:0.5 g5:0.5 e5:0.5 g5:0.5 | f5:2",
          "F F C7 C7 C7 C7 C7 F", Dance::Polka, 2, Voice::Clarinet},
         {{0, "Un, deux, trois, hop"},
          {2, "Galop !"},
          {4, "Tournez"},
          {6, "On recommence"},
          {7, "*"}},
         {{"Polka", 120, true}, {"Polka_110", 110, false}, {"Polka_130", 130, true}}},
    };
    return all;
}

// Reads errno, so it has to be called straight after the failing call, before another one can
// change it.
QByteArray reason(const char *what, const QByteArray &path)
{
    return QByteArray(what) + " " + path + ": " + std::strerror(errno);
}

// A folder that cannot be opened counts as not empty, which makes the caller refuse it.
bool isEmptyFolder(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return false;
    bool empty = true;
    while (dirent *e = ::readdir(dir)) {
        // readdir also lists the folder itself and its parent; neither counts as content.
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(dir);
    return empty;
}

// Makes a folder, or accepts one that is there already as a real folder, not a link.
bool makeFolder(const QByteArray &path, QByteArray &error)
{
    // Trying first and looking at errno afterwards leaves no gap between a check for the folder
    // and its making.
    if (::mkdir(path.constData(), 0755) == 0)
        return true;
    if (errno != EEXIST) {
        error = reason("cannot make the folder", path);
        return false;
    }
    struct stat st;
    // lstat looks at the link itself, where stat would follow it and report the folder behind it.
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        error = "refusing to write through " + path + ": it is not a plain folder";
        return false;
    }
    return true;
}

// Opens a file for writing from its start, refusing a link and a file that has other names,
// which would be a file of somebody else's.
int openForWriting(const QByteArray &path, QByteArray &error)
{
    // No O_TRUNC here: the open would empty the file before the checks below could refuse it.
    // O_NOFOLLOW covers only the last part of the path; the folders above it within the library go
    // through makeFolder.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = reason("cannot write", path);
        return -1;
    }
    struct stat st;
    // The order matters: ftruncate runs only once the file has proved to be a regular one with a
    // single name.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink > 1
        || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        error = "refusing to overwrite " + path + ": it is not a plain file of the demo";
        return -1;
    }
    return fd;
}

bool writeFile(const QByteArray &path, const QByteArray &contents, QByteArray &error)
{
    const int fd = openForWriting(path, error);
    if (fd < 0)
        return false;
    // Fewer bytes written than asked for count as a failure too.
    const bool ok = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    // close comes first in the condition so that the descriptor is released even when the write
    // failed.
    if (::close(fd) != 0 || !ok) {
        error = reason("cannot write", path);
        return false;
    }
    return true;
}

// Samples are interleaved left and right, values around -1..1, and are stored as 16-bit stereo.
bool writeWav(const QByteArray &path, const std::vector<float> &samples, QByteArray &error)
{
    const int fd = openForWriting(path, error);
    if (fd < 0)
        return false;
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // libsndfile closes the descriptor itself when the open fails, whatever its close flag says:
    // it gets a copy, so that ours is closed once, here, and never a file opened meanwhile.
    const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // SF_TRUE hands the copy to libsndfile, which closes it in sf_close; fd remains ours to close.
    SNDFILE *f = copy < 0 ? nullptr : sf_open_fd(copy, SFM_WRITE, &info, SF_TRUE);
    if (!f) {
        ::close(fd);
        error = "cannot write " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    // A frame is one left and one right sample, so the count is half the size of the vector.
    const sf_count_t frames = sf_count_t(samples.size() / 2);
    const bool ok = sf_writef_float(f, samples.data(), frames) == frames;
    // sf_close completes the file, so its result counts as much as that of the write. It is called
    // before the test below, which could otherwise skip it.
    const bool finished = sf_close(f) == 0;
    if (::close(fd) != 0 || !finished || !ok) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// The cue file of one recording: each caption at the start of its bar, in tenths of a second.
// Some lines are written with leading blanks and a tab, as people write them by hand.
QByteArray cueFile(const Music &music, double bpm)
{
    // A bar of 3 beats at 90 bpm lasts 3 * 60 / 90 = 2 seconds.
    const double secondsPerBar = music.tune.beatsPerBar * 60.0 / bpm;
    const QByteArray lineEnd = music.windowsCues ? "\r\n" : "\n";
    QByteArray out;
    for (size_t i = 0; i < music.captions.size(); ++i) {
        const Caption &c = music.captions[i];
        // Rounded to the nearest tenth: bar 5.5 of a waltz at 90 bpm is 11 seconds, written as
        // 110; at 100 bpm it is 9.9 seconds, written as 99.
        const QByteArray tenths = QByteArray::number(std::lround(c.bar * secondsPerBar * 10));
        const QString text = QString::fromUtf8(c.text);
        // The accented letters used here are the same in Latin-1 and Windows-1252.
        const QByteArray bytes = music.windowsCues ? text.toLatin1() : text.toUtf8();
        // The second caption, the fifth and so on get the hand-written form: "  20", a tab, then
        // "Balancez", where the others read "0 Un, deux, trois".
        out += (i % 3 == 1 ? "  " + tenths + '\t' : tenths + ' ') + bytes + lineEnd;
    }
    return out;
}

} // namespace

bool writeDemoLibrary(const QByteArray &folder, QByteArray &error)
{
    // The closing slash lets names be appended directly, and lets the loop that makes the parents
    // reach the last folder as well: "/a/b/" gives "/a", then "/a/b".
    const QByteArray root = folder.endsWith('/') ? folder : folder + '/';
    struct stat st;
    if (::stat(root.constData(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            error = root + " is not a folder";
            return false;
        }
        // The marker is enough by itself, so a second run can overwrite its own files; without it
        // the folder must be empty.
        if (::access((root + DemoMarker).constData(), F_OK) != 0 && !isEmptyFolder(root)) {
            error = "refusing to write into " + root + ": it holds files that are not the demo's";
            return false;
        }
    } else {
        // Every missing parent too.
        for (qsizetype i = root.indexOf('/', 1); i >= 0; i = root.indexOf('/', i + 1))
            if (::mkdir(root.left(i).constData(), 0755) != 0 && errno != EEXIST) {
                error = reason("cannot make the folder", root.left(i));
                return false;
            }
    }
    // Written before the music, so that a run that fails halfway leaves a folder the next run
    // still accepts.
    if (!writeFile(root + DemoMarker, "Demo library of the Velmaro player, rewritten at will.\n",
                   error))
        return false;

    for (const Music &music : musics()) {
        // Made one level at a time: "Danses du monde", then "Danses du monde/Polkas". Each level
        // is checked for being a link.
        const QByteArray folderPath = music.folder;
        for (qsizetype i = folderPath.indexOf('/'); i >= 0; i = folderPath.indexOf('/', i + 1))
            if (!makeFolder(root + folderPath.left(i), error))
                return false;
        // Notes are held in beats, so one arrangement serves all tempos of the tune; bpm comes in
        // only when rendering and when timing the cues.
        const Arrangement arrangement = arrange(music.tune);
        for (const Recording &r : music.recordings) {
            const QByteArray base = root + folderPath + r.name;
            if (!writeWav(base + ".wav", render(arrangement, r.bpm, Rate), error))
                return false;
            if (r.withCues && !writeFile(base + ".txt", cueFile(music, r.bpm), error))
                return false;
        }
    }
    return true;
}
