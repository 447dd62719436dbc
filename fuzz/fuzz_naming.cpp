// SPDX-License-Identifier: GPL-3.0-or-later
// The naming rules under arbitrary names. The input is read as lines: each line is a file name
// for the music and variant rules, the pattern matcher and the decoding of names for display;
// consecutive lines are a pattern and a name; all lines together fill a sorted list; and the
// lines that can be file names become the files of a folder whose variants are listed and whose
// default is moved, inside a private scratch folder.

#include "check.h"
#include "models.h"
#include "scratch.h"

#include "library/defaultmarking.h"
#include "library/liste.h"
#include "library/naming.h"
#include "library/variants.h"
#include "toolkit/collation.h"
#include "toolkit/error.h"
#include "toolkit/filesearch.h"
#include "toolkit/stringlist.h"
#include "toolkit/text.h"

#include <QByteArray>
#include <QMap>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <sys/stat.h>

using Toolkit::Collation;
using Toolkit::FileSearch;

namespace {

// Lines beyond these are left to the per-line rules: the sorted list compares each text with
// all the others, and the folder turns each into a file.
constexpr int MaxListed = 64;
constexpr int MaxFiles = 16;

QByteArray asciiUpper(QByteArray text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 32);
    return text;
}

bool isWavExtension(const QByteArray &name)
{
    return name.size() >= 4 && name.right(4).toLower() == ".wav";
}

// The music and variant of one file name, and the file names of the selection they make.
void checkName(const QByteArray &name, const QByteArray &folder)
{
    const qsizetype underscore = name.indexOf('_');
    const QByteArray music = Library::musicName(name);
    const QByteArray variant = Library::variantText(name);

    FUZZ_CHECK(name.startsWith(music));
    FUZZ_CHECK(!music.contains('_'));
    FUZZ_CHECK(music
               == (underscore >= 0 ? name.left(underscore)
                                   : name.chopped(qMin<qsizetype>(4, name.size()))));

    FUZZ_CHECK(variant.size() <= 1000);
    FUZZ_CHECK(!variant.contains(".wav"));
    if (underscore < 0) {
        FUZZ_CHECK(variant.isEmpty());
    } else {
        // At most 1000 characters after the first "_", cut before the first ".wav" in them.
        const QByteArray part = name.mid(underscore + 1, 1000);
        const qsizetype extension = part.indexOf(".wav");
        FUZZ_CHECK(variant == (extension < 0 ? QByteArray() : part.left(extension)));
    }

    // The file that the selection plays: built back from the music and the variant, it names
    // them again, and for a variant it is the listed file itself up to its first ".wav".
    const QByteArray wav = Library::wavFileName(QByteArray(), music, variant);
    FUZZ_CHECK(Library::musicName(wav) == music);
    FUZZ_CHECK(Library::variantText(wav) == variant);
    if (!variant.isEmpty())
        FUZZ_CHECK(name.startsWith(wav));
    if (underscore < 0 && name.endsWith(".wav"))
        FUZZ_CHECK(wav == name);
    if (underscore >= 0 && name.endsWith(".wav")
        && name.indexOf(".wav", underscore + 1) == name.size() - 4
        && name.size() - 4 - (underscore + 1) <= 996 && name.size() - 4 > underscore + 1)
        FUZZ_CHECK(wav == name);

    const QByteArray base = Library::fileBase(folder, music, variant);
    FUZZ_CHECK(base == folder + music + (variant.isEmpty() ? QByteArray() : '_' + variant));
    FUZZ_CHECK(Library::wavFileName(folder, music, variant) == base + ".wav");
    FUZZ_CHECK(Library::cueFileName(folder, music, variant) == base + ".txt");
    FUZZ_CHECK(Library::wavFileName(folder, music, variant) == folder + wav);

    // The searches that find the files of a music find this one.
    FUZZ_CHECK(FileSearch::matches("*", name));
    FUZZ_CHECK(FileSearch::matches("*.*", name));
    FUZZ_CHECK(FileSearch::matches(name, name));
    FUZZ_CHECK(FileSearch::matches(name + '*', name));
    if (underscore >= 0 && isWavExtension(name))
        FUZZ_CHECK(FileSearch::matches(music + "_*.wav", name));
    if (underscore < 0 && !music.contains('*'))
        FUZZ_CHECK(FileSearch::matches(music + ".wav", name) == isWavExtension(name));
}

void checkMatches(const QByteArray &pattern, const QByteArray &name)
{
    if (const std::optional<bool> expected = Model::matches(pattern, name))
        FUZZ_CHECK(FileSearch::matches(pattern, name) == *expected);
}

// A name is shown as UTF-8 when it is UTF-8, else as Windows-1252, and never loses a byte.
void checkDecode(const QByteArray &bytes)
{
    const QString shown = Toolkit::decodeText(bytes);
    if (Model::isUtf8(bytes)) {
        FUZZ_CHECK(shown.toUtf8() == bytes);
    } else {
        FUZZ_CHECK(shown == Model::windows1252(bytes));
    }
}

// The comparison of the sorted lists: letter case plays no part, the empty text comes first, and
// a blank-led text before one that begins with a letter, a digit or punctuation.
void checkCollation(const QByteArray &a, const QByteArray &b)
{
    const int ab = Collation::compare(a, b);
    const int ba = Collation::compare(b, a);
    FUZZ_CHECK((ab < 0) == (ba > 0) && (ab == 0) == (ba == 0));
    FUZZ_CHECK(Collation::compare(a, asciiUpper(a)) == 0);
    if (!a.isEmpty())
        FUZZ_CHECK(Collation::compare(QByteArray(), a) < 0);
    const auto plain = [](const QByteArray &t) {
        return !t.isEmpty() && uchar(t.at(0)) > ' ' && uchar(t.at(0)) < 0x7F;
    };
    if (a.startsWith(' ') && plain(b))
        FUZZ_CHECK(ab < 0);
}

// Texts added one after the other: the list stays sorted and free of equal texts, each added
// text is held as it was first written, and only indexes inside the list are read.
void checkStringList(const QByteArrayList &texts)
{
    Toolkit::TStringList list;
    QByteArrayList held;
    for (const QByteArray &text : texts) {
        const bool equalHeld = std::any_of(held.cbegin(), held.cend(), [&](const QByteArray &h) {
            return Collation::compare(h, text) == 0;
        });
        FUZZ_CHECK(list.Add(text) == !equalHeld);
        if (!equalHeld)
            held << text;
        FUZZ_CHECK(list.Count() == held.size());
    }
    for (int i = 0; i + 1 < list.Count(); ++i)
        FUZZ_CHECK(Collation::compare(list.Strings(i), list.Strings(i + 1)) < 0);
    for (const QByteArray &text : std::as_const(held)) {
        bool found = false;
        for (int i = 0; i < list.Count() && !found; ++i)
            found = list.Strings(i) == text;
        FUZZ_CHECK(found);
    }
    for (int index : {-1, list.Count(), INT_MIN, INT_MAX}) {
        bool raised = false;
        try {
            list.Strings(index);
        } catch (const Toolkit::ListIndexError &) {
            raised = true;
        }
        FUZZ_CHECK(raised);
    }
    list.Clear();
    FUZZ_CHECK(list.Count() == 0);
}

bool isFileName(const QByteArray &name)
{
    return !name.isEmpty() && name.size() <= 255 && name != "." && name != ".."
        && !name.contains('/') && !name.contains('\0');
}

// The folder's files by name, with their contents.
QMap<QByteArray, QByteArray> snapshot(const QByteArray &folder)
{
    QMap<QByteArray, QByteArray> out;
    for (const QByteArray &name : folderEntries(folder))
        out.insert(name, readWholeFile(folder + name));
    return out;
}

// The variants listed for the music of the first line, against the names of the folder; then
// the default moved to one of them, which loses no file and leaves it the marked default.
void checkFolder(const QByteArrayList &lines)
{
    static const QByteArray folder = [] {
        const QByteArray f = scratchFolder() + "Valses/";
        FUZZ_CHECK(::mkdir(f.constData(), 0755) == 0);
        return f;
    }();
    const QByteArray music = Library::musicName(lines.first());
    if (music.contains('/') || music.contains('\0'))
        return;

    emptyFolder(folder);
    for (const QByteArray &name : lines.mid(0, MaxFiles))
        if (isFileName(name))
            FUZZ_CHECK(writeWholeFile(folder + name, name));
    const QMap<QByteArray, QByteArray> before = snapshot(folder);

    static Toolkit::TStringList list;
    Liste = &list;
    QByteArrayList rows;
    bool enabled = false;
    Liste_vitesses(folder, music,
                   {[&] { enabled = true; }, [&] { rows.clear(); },
                    [&](const QByteArray &row) { rows << row; }});
    FUZZ_CHECK(enabled);

    // Hidden names (a leading ".") are never listed; the plain file gives the empty variant.
    QByteArrayList expected;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QByteArray &name = it.key();
        if (name.startsWith('.'))
            continue;
        if (Model::matches(music + ".wav", name).value_or(false))
            expected << QByteArray();
        if (Model::matches(music + "_*.wav", name).value_or(false))
            expected << Library::variantText(name);
    }
    for (int i = 0; i + 1 < rows.size(); ++i)
        FUZZ_CHECK(Collation::compare(rows.at(i), rows.at(i + 1)) < 0);
    for (const QByteArray &row : std::as_const(rows))
        FUZZ_CHECK(expected.contains(row));
    for (const QByteArray &text : std::as_const(expected))
        FUZZ_CHECK(std::any_of(rows.cbegin(), rows.cend(), [&](const QByteArray &row) {
            return Collation::compare(row, text) == 0;
        }));
    if (rows.isEmpty())
        return;

    const QByteArray chosen = rows.at(int(lines.size() % rows.size()));
    const bool played = before.contains(Library::wavFileName(QByteArray(), music, chosen));
    QByteArray vitesse = chosen;
    markDefault(folder, music, vitesse);
    FUZZ_CHECK(chosen.endsWith(vitesse) && !vitesse.startsWith(' '));

    // Renames only: the same files, under their old names or new ones.
    const QMap<QByteArray, QByteArray> after = snapshot(folder);
    QByteArrayList contentsBefore = before.values(), contentsAfter = after.values();
    std::sort(contentsBefore.begin(), contentsBefore.end());
    std::sort(contentsAfter.begin(), contentsAfter.end());
    FUZZ_CHECK(contentsBefore == contentsAfter);
    // The chosen variant is now the marked default, unless the normalising pass gave it another
    // music's name (a variant that begins with ".") or the marked name is too long to exist.
    const QByteArray target = music + "_ " + vitesse + ".wav";
    if (played && !vitesse.startsWith('.') && target.size() <= 255)
        FUZZ_CHECK(after.contains(target));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QByteArrayList lines = bytes.split('\n');
    const QByteArray folder = lines.size() > 1 ? lines.at(1) + '/' : QByteArray("Valses/");

    for (const QByteArray &line : lines) {
        checkName(line, folder);
        checkDecode(line);
    }
    for (int i = 0; i + 1 < lines.size(); ++i)
        checkMatches(lines.at(i), lines.at(i + 1));
    for (int i = 0; i + 1 < lines.size() && i < MaxListed; ++i)
        checkCollation(lines.at(i), lines.at(i + 1));
    checkStringList(lines.mid(0, MaxListed));
    checkFolder(lines);
    return 0;
}
