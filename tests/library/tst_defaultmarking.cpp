// SPDX-License-Identifier: GPL-3.0-or-later
#include "fixture.h"
#include "fusemount.h"
#include "lockedfolder.h"
#include "renameplace.h"
#include "treelisting.h"

#include "library/defaultmarking.h"
#include "toolkit/rename.h"

#include <QHash>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The labels end up in the row names, and the way itself travels through the test tables as an
// int. The fixed rows and the read-only folder skip Way::Fuse, so the random presses alone use the
// whole table.
const std::pair<Way, const char *> allWays[] = {
    {Way::Rename, "renameat2"}, {Way::Fallback, "link+unlink"}, {Way::Fuse, "bindfs"}};

// The renames done in one folder, in order, as the kernel reports them: a rename is a move
// out and a move in; the other way is a new name and then the old one gone.
class RenameWatch
{
public:
    // Only names directly in the folder are reported, as inotify does not look into subfolders.
    // The watch sees nothing from before it was added, so create it after the files are laid out
    // and before the press. A failure here is not fatal by itself: the caller has to ask
    // isWatching().
    explicit RenameWatch(const QByteArray &folder)
    {
        // IN_NONBLOCK is what lets renames() stop: once the queue is drained, read() fails at once
        // instead of waiting for an event that will not come.
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0)
            m_ok = ::inotify_add_watch(m_fd, folder.constData(),
                                       IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE | IN_DELETE)
                >= 0;
    }
    ~RenameWatch()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isWatching() const { return m_ok; }

    // Drains the event queue and pairs the events into "old -> new" lines, so a second call would
    // report only what happened since the first. Both ways of renaming give the same text, which
    // lets one expected list serve them both. Anything that does not pair up becomes a line of its
    // own and makes the comparison fail visibly.
    QByteArrayList renames()
    {
        QByteArrayList out;
        // Null means that no half is pending. That is why the tests below use isNull() and the
        // resets assign QByteArray().
        QByteArray movedFrom, created;
        uint32_t cookie = 0;
        // The buffer is read through inotify_event pointers and so needs that type's alignment.
        // The kernel puts only whole events into it, so none is split between two reads.
        alignas(inotify_event) char buf[65536];
        for (ssize_t n; (n = ::read(m_fd, buf, sizeof buf)) > 0;) {
            for (char *p = buf; p < buf + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(p);
                // The name is padded with zero bytes and e->len counts the padding, so the name is
                // taken up to its first zero byte and not by e->len.
                const QByteArray name(e->name);
                if (e->mask & IN_MOVED_FROM) {
                    movedFrom = name;
                    // The kernel gives both halves of one rename the same cookie. A move in with
                    // another cookie is not paired with this move out.
                    cookie = e->cookie;
                } else if ((e->mask & IN_MOVED_TO) && !movedFrom.isNull() && e->cookie == cookie) {
                    out << movedFrom + " -> " + name;
                    movedFrom = QByteArray();
                } else if ((e->mask & IN_CREATE) && created.isNull()) {
                    created = name;
                } else if ((e->mask & IN_DELETE) && !created.isNull()) {
                    // With link and unlink, the new name appears before the old one goes. "Valse_
                    // 120.wav" created and then "Valse_120.wav" deleted gives "Valse_120.wav ->
                    // Valse_ 120.wav", just as a rename would.
                    out << name + " -> " + created;
                    created = QByteArray();
                } else {
                    out << "unexpected event on " + name;
                }
                // Events vary in length, so the step is the fixed part plus this event's own
                // padded name.
                p += sizeof(inotify_event) + e->len;
            }
        }
        // A file that left the folder for good, or a new name whose old one stayed, is still
        // pending here and must show in the result.
        if (!movedFrom.isNull() || !created.isNull())
            out << "half a rename: " + movedFrom + created;
        return out;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

// O_EXCL makes this fail on a name that exists, so no earlier contents are overwritten. The random
// trees count on that when they draw the same name twice.
bool makeFile(const QByteArray &path, const QByteArray &contents)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return false;
    // A short write counts as a failure too, since the tests recognise files by their complete
    // contents.
    const bool ok = ::write(fd, contents.constData(), size_t(contents.size())) == contents.size();
    ::close(fd);
    return ok;
}

// The tree after the renames "a -> b" done in folder, each moving what was at a.
QMap<QByteArray, QByteArray> renamed(QMap<QByteArray, QByteArray> tree, const QByteArray &folder,
                                     const QByteArrayList &renames)
{
    // Each rename works on the result of the one before, so the order matters: "Valse_ 120.wav ->
    // Valse_120.wav" followed by its reverse ends where it began.
    for (const QByteArray &r : renames) {
        const qsizetype arrow = r.indexOf(" -> ");
        // The 4 is the length of " -> ". The names in the list are relative to the folder, while
        // the keys of the tree begin with it, so the prefix is put back on both sides.
        const QByteArray from = folder + r.left(arrow), to = folder + r.mid(arrow + 4);
        QMap<QByteArray, QByteArray> out;
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            // The second test takes the contents of a renamed folder along. The added '/' keeps a
            // mere common beginning from matching: "Valse_80" does not catch "Valse_80.wav".
            if (it.key() == from || it.key().startsWith(from + '/'))
                out.insert(to + it.key().mid(from.size()), it.value());
            else
                out.insert(it.key(), it.value());
        }
        tree = out;
    }
    return tree;
}

// The names directly in a folder of a tree listing, with what each is.
QMap<QByteArray, QByteArray> namesIn(const QMap<QByteArray, QByteArray> &tree,
                                     const QByteArray &folder)
{
    QMap<QByteArray, QByteArray> out;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
        // The folder must be given with its final '/'. With "F0/", the key "F0/a.wav" gives
        // "a.wav", "F0/a/in.wav" is dropped for its second '/', and the entry "F0" itself does not
        // match.
        if (it.key().startsWith(folder) && !it.key().mid(folder.size()).contains('/'))
            out.insert(it.key().mid(folder.size()), it.value());
    }
    return out;
}

// How each variant text that a random tree or a press can hold is spelled once unmarked, after
// the music's name: no blank right after the "_", and a "_" that is then followed by "." gone.
const QHash<QByteArray, QByteArray> &unmarkedVariants()
{
    // A key is the text between the first "_" and the extension; a value includes the "_" where it
    // stays. Spellings with one blank, such as " rapide_2" and " _ 80", are needed even though no
    // random file is drawn with them, because checkPress() looks up the marked target name. A new
    // variant text in randomPresses() needs its rows here, or checkPress() reports that no
    // spelling is stated.
    static const QHash<QByteArray, QByteArray> table = {
        {"", ""},
        {" ", ""},
        {"  ", ""},
        {"80", "_80"},
        {" 80", "_80"},
        {"   80", "_80"},
        {"100", "_100"},
        {" 100", "_100"},
        {"  100", "_100"},
        {".lent", ".lent"},
        {" .lent", ".lent"},
        {"rapide_2", "_rapide_2"},
        {" rapide_2", "_rapide_2"},
        {"_ 80", "__ 80"},
        {" _ 80", "__ 80"},
        {"80.wav", "_80.wav"},
        {" 80.wav", "_80.wav"},
        {"\xe9 9", "_\xe9 9"},
        {" \xe9 9", "_\xe9 9"},
    };
    return table;
}

// The name a file of the trees below is given when it is unmarked: the music's name (up to the
// first "_", as no music's name holds one), the variant text as the table spells it, then the
// extension. Nothing when the table does not know the variant text.
std::optional<QByteArray> unmarkedName(const QByteArray &name)
{
    // The first "_" ends the music's name, so later ones belong to the variant text, as in
    // "rapide_2". A name without any, such as "Valse.wav", is already unmarked.
    const qsizetype u = name.indexOf('_');
    if (u < 0)
        return name;
    // What follows the music must at least hold the "_" and an extension of four characters.
    // "Valse_.wav" just fits: u is 5 and the size is 10.
    if (name.size() < u + 5)
        return std::nullopt;
    // For "Valse_ 80.wav", u is 5 and the size 13, so three characters from position 6 are looked
    // up: " 80". The table gives "_80" and the result is "Valse_80.wav".
    const auto it = unmarkedVariants().constFind(name.mid(u + 1, name.size() - u - 5));
    if (it == unmarkedVariants().cend())
        return std::nullopt;
    return name.left(u) + *it + name.right(4);
}

// A file the music's search returns: a regular, visible file named music + "_*.wav", the
// extension in any letter case.
bool isVariantFile(const QByteArray &name, const QByteArray &what, const QByteArray &music)
{
    // The "_" right after the music keeps "Valse lente_ 90.wav" from counting as a file of
    // "Valse". The plain file "Valse.wav" does not count either, so callers that want it test for
    // it separately.
    return what.startsWith("file:") && !name.startsWith('.') && name.startsWith(music + '_')
        && name.size() >= music.size() + 5 && name.right(4).toLower() == ".wav";
}

bool isMarked(const QByteArray &name, const QByteArray &what, const QByteArray &music)
{
    // isVariantFile() has to come first: it guarantees that there is a character after the "_" to
    // look at. The marked plain file "Valse_ .wav" counts as marked as well.
    return isVariantFile(name, what, music) && name.at(music.size() + 1) == ' ';
}

// States what the Vitesse must be after a press: "   80" becomes "80", and a text of blanks alone
// becomes empty. Blanks further in stay, as in "_ 80".
QByteArray withoutLeadingBlanks(QByteArray text)
{
    while (text.startsWith(' '))
        text.remove(0, 1);
    return text;
}

// Used for failure messages. The brackets make leading blanks visible, and a "/" tells a folder
// from a file.
QByteArray describe(const QMap<QByteArray, QByteArray> &names)
{
    QByteArrayList out;
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        out << "[" + it.key() + (it.value() == "folder" ? "/]" : "]");
    return out.join(' ');
}

// What must hold after a press on music in folder (with the Vitesse given), from the trees
// before and after; empty when it all holds.
QByteArray checkPress(const QMap<QByteArray, QByteArray> &before,
                      const QMap<QByteArray, QByteArray> &after, const QByteArray &folder,
                      const QByteArray &music, const QByteArray &vitesse)
{
    // No contents lost, overwritten or doubled: each file holds contents of its own.
    QByteArrayList contentsBefore, contentsAfter;
    // Iterating over the map gives its values, that is what each entry is and not its name.
    // Folders take part too.
    for (const QByteArray &what : before)
        contentsBefore << what;
    for (const QByteArray &what : after)
        contentsAfter << what;
    // A rename changes the order of the keys and with it the order of the values, so both lists
    // are sorted before they are compared.
    std::sort(contentsBefore.begin(), contentsBefore.end());
    std::sort(contentsAfter.begin(), contentsAfter.end());
    if (contentsBefore != contentsAfter)
        return "the contents changed";

    // Only names of the music's folder that begin with the music's name are ever renamed.
    auto others = [&](const QMap<QByteArray, QByteArray> &tree) {
        // Leaves out what a press may rename, cue files included, as they begin with the same
        // music. The rest must be equal in name and contents. For the folder "Nowhere/" nothing is
        // left out, so the whole tree must be unchanged.
        QMap<QByteArray, QByteArray> out;
        for (auto it = tree.cbegin(); it != tree.cend(); ++it) {
            if (!it.key().startsWith(folder + music))
                out.insert(it.key(), it.value());
        }
        return out;
    };
    if (others(before) != others(after))
        return "an entry of another music or folder changed";

    const auto namesBefore = namesIn(before, folder), namesAfter = namesIn(after, folder);
    // The marked name has exactly one blank. The Vitesse given here must already be without
    // leading blanks, as markDefault() leaves it; an empty one gives "Valse_ .wav".
    const QByteArray target = music + "_ " + vitesse + ".wav";
    // This must come before unmarked() is used, since that takes the optional's value without
    // looking. A gap in the table is then reported by name.
    for (const QByteArray &name : namesBefore.keys() + QByteArrayList{target}) {
        if (!unmarkedName(name))
            return "no unmarked spelling stated for [" + name + "]";
    }
    auto unmarked = [](const QByteArray &name) { return *unmarkedName(name); };
    // The chosen variant's name without a marker: "Valse.wav" for an empty Vitesse, "Valse_80.wav"
    // for "80".
    const QByteArray source = vitesse.isEmpty() ? music + ".wav" : music + '_' + vitesse + ".wav";

    // Names that mean the same variant once unmarked: of such a class, one name at most can be
    // unmarked, and the other members must keep a marker.
    QMap<QByteArray, QByteArrayList> classes;
    // "Valse_80.wav", "Valse_ 80.wav" and "Valse_   80.wav" all fall into the class
    // "Valse_80.wav". The extension is kept as written, so "Valse_80.WAV" is in another class.
    for (auto it = namesBefore.cbegin(); it != namesBefore.cend(); ++it)
        classes[unmarked(it.key())] << it.key();
    // Counts the names that have to stay as they are because their unmarked name can be held by
    // one file only. The three spellings of 80 above add 2, and a class of one adds nothing.
    qsizetype conflicts = 0;
    for (auto it = classes.cbegin(); it != classes.cend(); ++it) {
        // One file of the music is enough for the class to count. A folder in the same class
        // counts in its size as well, as it takes up a name just as a file does.
        const bool ofMusic = std::any_of(it->cbegin(), it->cend(), [&](const QByteArray &n) {
            return n == music + ".wav" || isVariantFile(n, namesBefore.value(n), music);
        });
        if (ofMusic)
            conflicts += it->size() - 1;
    }

    // Every marked file of the music loses its marker, unless its unmarked name is taken; only
    // the chosen variant's may have been moved on by the marking.
    for (auto it = namesBefore.cbegin(); it != namesBefore.cend(); ++it) {
        const QByteArray normal = unmarked(it.key());
        // With 100 pressed, "Valse_ 80.wav" must leave a "Valse_80.wav" behind, whether moved
        // there now or there already. The chosen variant is exempt because it goes on from its
        // unmarked name to the target.
        if (isVariantFile(it.key(), it.value(), music) && normal != it.key()
            && !namesAfter.contains(normal) && normal != unmarked(target))
            return "[" + it.key() + "] was not unmarked";
    }

    qsizetype marked = 0;
    for (auto it = namesAfter.cbegin(); it != namesAfter.cend(); ++it)
        marked += isMarked(it.key(), it.value(), music);
    // One marker belongs to the chosen default, and each conflict may leave one more. With "Valse_
    // 80.wav" beside "Valse_80.wav" and 100 pressed, there is one conflict, so two marked files
    // are accepted.
    if (marked > 1 + conflicts)
        return QByteArray::number(marked) + " marked files for " + QByteArray::number(conflicts)
            + " conflicts";
    // Both names unmark to "Valse.wav", so without a conflict before the press there was at most
    // one file for the two of them.
    if (conflicts == 0 && namesAfter.contains(music + ".wav")
        && namesAfter.contains(music + "_ .wav"))
        return "the plain file stands beside the marked plain file";

    // With its variant under one name only, the chosen variant ends up marked.
    const QByteArrayList &chosen = classes.value(unmarked(target));
    // A Vitesse beginning with "." is left out, since its unmarked name has no "_" to put a blank
    // after. The test on source and isVariantFile() drops files of another music: for "Valse.lent"
    // with an empty Vitesse, the class may hold just "Valse_.lent.wav", which belongs to "Valse".
    // The contents are compared, not only the name, so the right file must have arrived at the
    // target.
    if (chosen.size() == 1 && !vitesse.startsWith('.')
        && namesBefore.value(chosen[0]).startsWith("file:")
        && (chosen[0] == source || isVariantFile(chosen[0], namesBefore.value(chosen[0]), music))
        && namesAfter.value(target) != namesBefore.value(chosen[0]))
        return "[" + chosen[0] + "] was not marked as [" + target + "]";
    return {};
}

// The variant texts the variant list would show for a music, from the names of its folder.
QByteArrayList variantsOf(const QMap<QByteArray, QByteArray> &names, const QByteArray &music)
{
    QByteArrayList out;
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        // The plain file shows as an empty text. A folder named like it is passed over.
        if (it.key() == music + ".wav" && it.value().startsWith("file:")) {
            out << QByteArray("");
        } else if (isVariantFile(it.key(), it.value(), music)) {
            // The blanks after the "_" are kept, so a marked default is pressed as " 80" and the
            // press has to cope with its own marker.
            const QByteArray v = it.key().mid(music.size() + 1);
            const qsizetype wav = v.indexOf(".wav");
            // The text ends at the first lower-case ".wav": "Valse_80.wav.wav" gives "80", while
            // "Valse_80.WAV" holds none and gives an empty text.
            out << (wav < 0 ? QByteArray("") : v.left(wav));
        }
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot of the same name with
// "_data" added, so the two must be renamed together. marking() compares exact renames for chosen
// trees, while randomPresses() checks general rules on drawn ones through checkPress().
class TestDefaultMarking : public QObject
{
    Q_OBJECT

private slots:
    void marking_data();
    void marking();
    void readOnlyFolder_data();
    void readOnlyFolder();
    void randomPresses_data();
    void randomPresses();
    void variantFileNow_data();
    void variantFileNow();
};

// Each row states a folder, a press and the exact renames expected, and is run once for each way
// but FUSE. The order is part of the expectation: old markers go before the new one is set, and a
// WAV file moves before the files that go with it.
void TestDefaultMarking::marking_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QByteArrayList>("files"); // in Valses/; "x/" is a folder
    QTest::addColumn<QByteArray>("musique");
    QTest::addColumn<QByteArray>("vitesse");
    QTest::addColumn<QByteArrayList>("renames"); // as the disk saw them, in order
    QTest::addColumn<QByteArrayList>("after");
    QTest::addColumn<QByteArray>("vitesseAfter");

    // The fields follow the order of the columns above, apart from the way, which is added when
    // the rows are written out. The names in after may be listed in any order, as marking() sorts
    // them.
    struct Row
    {
        const char *name;
        QByteArrayList files;
        QByteArray musique, vitesse;
        QByteArrayList renames, after;
        QByteArray vitesseAfter;
    };
    // The "t" is no hexadecimal digit, so it ends the first escape and needs no split in the
    // literal.
    const QByteArray ete = "\xe9t\xe9"; // "été" as an old Latin-1 copy spells it
    // Pressing the marked default again is expected to unmark and then mark it, four renames with
    // its cue, and not to do nothing. Where "Valse_ 120.wav" and "Valse_120.wav" both exist and
    // 120 is pressed, each is in the other's way, so the list of renames is empty.
    const Row rows[] = {
        {"a: 120 marked",
         {"Valse.wav", "Valse_100.wav", "Valse_120.wav", "Valse_120.txt"},
         "Valse",
         "120",
         {"Valse_120.wav -> Valse_ 120.wav", "Valse_120.txt -> Valse_ 120.txt"},
         {"Valse.wav", "Valse_100.wav", "Valse_ 120.wav", "Valse_ 120.txt"},
         "120"},
        {"its beat file goes with it",
         {"Valse.wav", "Valse.beats", "Valse_120.wav", "Valse_120.beats"},
         "Valse",
         "120",
         {"Valse_120.wav -> Valse_ 120.wav", "Valse_120.beats -> Valse_ 120.beats"},
         {"Valse.beats", "Valse.wav", "Valse_ 120.beats", "Valse_ 120.wav"},
         "120"},
        {"b: the plain file marked",
         {"Valse.wav", "Valse_100.wav", "Valse_ 120.wav", "Valse_ 120.txt"},
         "Valse",
         "",
         {"Valse_ 120.wav -> Valse_120.wav", "Valse_ 120.txt -> Valse_120.txt",
          "Valse.wav -> Valse_ .wav"},
         {"Valse_ .wav", "Valse_100.wav", "Valse_120.wav", "Valse_120.txt"},
         ""},
        {"c: 100 marked after the plain file",
         {"Valse_ .wav", "Valse_100.wav", "Valse_120.wav", "Valse_120.txt"},
         "Valse",
         "100",
         {"Valse_ .wav -> Valse.wav", "Valse_100.wav -> Valse_ 100.wav"},
         {"Valse.wav", "Valse_ 100.wav", "Valse_120.wav", "Valse_120.txt"},
         "100"},
        {"the marked default pressed again",
         {"Valse.wav", "Valse_100.wav", "Valse_ 120.wav", "Valse_ 120.txt"},
         "Valse",
         " 120",
         {"Valse_ 120.wav -> Valse_120.wav", "Valse_ 120.txt -> Valse_120.txt",
          "Valse_120.wav -> Valse_ 120.wav", "Valse_120.txt -> Valse_ 120.txt"},
         {"Valse.wav", "Valse_100.wav", "Valse_ 120.wav", "Valse_ 120.txt"},
         "120"},
        {"the marked plain file pressed again",
         {"Valse_ .wav", "Valse_ .txt", "Valse_100.wav"},
         "Valse",
         " ",
         {"Valse_ .wav -> Valse.wav", "Valse_ .txt -> Valse.txt", "Valse.wav -> Valse_ .wav",
          "Valse.txt -> Valse_ .txt"},
         {"Valse_ .wav", "Valse_ .txt", "Valse_100.wav"},
         ""},
        {"several blanks after the underscore",
         {"Valse_   80.wav", "Valse_   80.txt", "Valse_100.wav"},
         "Valse",
         "100",
         {"Valse_   80.wav -> Valse_80.wav", "Valse_   80.txt -> Valse_80.txt",
          "Valse_100.wav -> Valse_ 100.wav"},
         {"Valse_80.wav", "Valse_80.txt", "Valse_ 100.wav"},
         "100"},
        {"several blanks before the chosen variant",
         {"Valse_   80.wav"},
         "Valse",
         "   80",
         {"Valse_   80.wav -> Valse_80.wav", "Valse_80.wav -> Valse_ 80.wav"},
         {"Valse_ 80.wav"},
         "80"},
        {"Valse_.wav alone",
         {"Valse_.wav", "Valse_100.wav"},
         "Valse",
         "100",
         {"Valse_.wav -> Valse.wav", "Valse_100.wav -> Valse_ 100.wav"},
         {"Valse.wav", "Valse_ 100.wav"},
         "100"},
        {"Valse_.wav beside Valse.wav",
         {"Valse.wav", "Valse_.wav", "Valse_100.wav"},
         "Valse",
         "100",
         {"Valse_100.wav -> Valse_ 100.wav"},
         {"Valse.wav", "Valse_.wav", "Valse_ 100.wav"},
         "100"},
        // The cue file's rename does not depend on the WAV file's.
        {"the cue of a WAV file that cannot move moves alone",
         {"Valse.wav", "Valse_.wav", "Valse_.txt"},
         "Valse",
         "",
         {"Valse_.txt -> Valse.txt", "Valse.wav -> Valse_ .wav", "Valse.txt -> Valse_ .txt"},
         {"Valse_.wav", "Valse_ .wav", "Valse_ .txt"},
         ""},
        {"both Valse_ 120.wav and Valse_120.wav, 120 pressed",
         {"Valse.wav", "Valse_ 120.wav", "Valse_120.wav"},
         "Valse",
         "120",
         {},
         {"Valse.wav", "Valse_ 120.wav", "Valse_120.wav"},
         "120"},
        {"both Valse_ 120.wav and Valse_120.wav, 100 pressed",
         {"Valse.wav", "Valse_100.wav", "Valse_ 120.wav", "Valse_120.wav"},
         "Valse",
         "100",
         {"Valse_100.wav -> Valse_ 100.wav"},
         {"Valse.wav", "Valse_ 100.wav", "Valse_ 120.wav", "Valse_120.wav"},
         "100"},
        {"Valse lente left alone",
         {"Valse.wav", "Valse_80.wav", "Valse lente.wav", "Valse lente_ 90.wav",
          "Valse lente_ 90.txt", "Valse lente_100.wav"},
         "Valse",
         "80",
         {"Valse_80.wav -> Valse_ 80.wav"},
         {"Valse.wav", "Valse_ 80.wav", "Valse lente.wav", "Valse lente_ 90.wav",
          "Valse lente_ 90.txt", "Valse lente_100.wav"},
         "80"},
        {"Valse left alone by Valse lente",
         {"Valse_ 80.wav", "Valse_ 80.txt", "Valse lente_ 90.wav", "Valse lente_100.wav"},
         "Valse lente",
         "100",
         {"Valse lente_ 90.wav -> Valse lente_90.wav",
          "Valse lente_100.wav -> Valse lente_ 100.wav"},
         {"Valse_ 80.wav", "Valse_ 80.txt", "Valse lente_90.wav", "Valse lente_ 100.wav"},
         "100"},
        {"a variant text beginning with a point",
         {"Valse_.lent.wav", "Valse_.lent.txt", "Valse_80.wav"},
         "Valse",
         "80",
         {"Valse_.lent.wav -> Valse.lent.wav", "Valse_.lent.txt -> Valse.lent.txt",
          "Valse_80.wav -> Valse_ 80.wav"},
         {"Valse.lent.wav", "Valse.lent.txt", "Valse_ 80.wav"},
         "80"},
        {"that variant pressed",
         {"Valse_.lent.wav"},
         "Valse",
         ".lent",
         {"Valse_.lent.wav -> Valse.lent.wav"},
         {"Valse.lent.wav"},
         ".lent"},
        {"the music with the empty name",
         {"_80.wav", "_ 100.wav", "_ 100.txt", "Valse_ 90.wav"},
         "",
         "80",
         {"_ 100.wav -> _100.wav", "_ 100.txt -> _100.txt", "_80.wav -> _ 80.wav"},
         {"_ 80.wav", "_100.wav", "_100.txt", "Valse_ 90.wav"},
         "80"},
        {"the music with the empty name, its plain file",
         {".wav", "_ 80.wav"},
         "",
         "",
         {"_ 80.wav -> _80.wav", ".wav -> _ .wav"},
         {"_ .wav", "_80.wav"},
         ""},
        {"no cue file",
         {"Valse.wav", "Valse_80.wav"},
         "Valse",
         "80",
         {"Valse_80.wav -> Valse_ 80.wav"},
         {"Valse.wav", "Valse_ 80.wav"},
         "80"},
        {"the chosen variant's WAV file vanished",
         {"Valse_ 80.wav", "Valse_ 80.txt", "Valse_100.txt"},
         "Valse",
         "100",
         {"Valse_ 80.wav -> Valse_80.wav", "Valse_ 80.txt -> Valse_80.txt",
          "Valse_100.txt -> Valse_ 100.txt"},
         {"Valse_80.wav", "Valse_80.txt", "Valse_ 100.txt"},
         "100"},
        {"names that are not UTF-8",
         {ete + "_ 80.wav", ete + "_ 80.txt", ete + "_100\xe9.wav"},
         ete,
         "100\xe9",
         {ete + "_ 80.wav -> " + ete + "_80.wav", ete + "_ 80.txt -> " + ete + "_80.txt",
          ete + "_100\xe9.wav -> " + ete + "_ 100\xe9.wav"},
         {ete + "_80.wav", ete + "_80.txt", ete + "_ 100\xe9.wav"},
         "100\xe9"},
        {"an upper-case extension",
         {"Valse_ 80.WAV", "Valse_ 80.txt", "Valse_100.wav"},
         "Valse",
         "100",
         {"Valse_ 80.WAV -> Valse_80.WAV", "Valse_ 80.txt -> Valse_80.txt",
          "Valse_100.wav -> Valse_ 100.wav"},
         {"Valse_80.WAV", "Valse_80.txt", "Valse_ 100.wav"},
         "100"},
        {"a folder is no file of the music",
         {"Valse_ 70.wav/", "Valse_ 70.wav/inner.wav", "Valse_80.wav"},
         "Valse",
         "80",
         {"Valse_80.wav -> Valse_ 80.wav"},
         {"Valse_ 70.wav/", "Valse_ 70.wav/inner.wav", "Valse_ 80.wav"},
         "80"},
    };
    for (const Row &r : rows) {
        for (const auto &[way, label] : allWays) {
            if (way == Way::Fuse)
                continue; // the random presses run there
            // The values must be streamed in the order and with the types of the columns, as
            // QFETCH reads them back by name and type.
            QTest::addRow("%s/%s", r.name, label) << int(way) << r.files << r.musique << r.vitesse
                                                  << r.renames << r.after << r.vitesseAfter;
        }
    }
}

// Lays out the files, presses once, and then checks from three sides: the events the kernel saw,
// the names left in the folder, and the whole tree with its contents.
void TestDefaultMarking::marking()
{
    QFETCH(int, way);
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArray, musique);
    QFETCH(QByteArray, vitesse);
    QFETCH(QByteArrayList, renames);
    QFETCH(QByteArrayList, after);
    QFETCH(QByteArray, vitesseAfter);

    Place place(static_cast<Way>(way));
    // This is a failure and not a skip: both ways used here are expected to work wherever the
    // tests run.
    QVERIFY(place.whyNot().isEmpty());
    const QByteArray folder = place.base() + "Valses/";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // A folder must stand in the list before the files inside it. The contents repeat the first
    // name, so a file that ends up under another's name is noticed.
    for (const QByteArray &f : files) {
        if (f.endsWith('/'))
            QVERIFY(::mkdir((folder + f).constData(), 0755) == 0);
        else
            QVERIFY(makeFile(folder + f, "contents of " + f));
    }
    // Another folder with files of the same music, which no press may touch.
    QVERIFY(::mkdir((place.base() + "Anciennes").constData(), 0755) == 0);
    // This name carries a marker, so a press that searched beyond its own folder would unmark it
    // and change the tree.
    QVERIFY(makeFile(place.base() + "Anciennes/Valse_ 80.wav", "old marked"));
    QVERIFY(makeFile(place.base() + "Anciennes/Valse.wav", "old plain"));
    const auto before = entriesBelow(place.base());

    // Set up after the files are made, so that their creation is not among the events.
    RenameWatch watch(folder);
    QVERIFY(watch.isWatching());
    // The call changes vitesse, which is compared with vitesseAfter below.
    markDefault(folder, musique, vitesse);

    QCOMPARE(watch.renames(), renames);
    QCOMPARE(vitesse, vitesseAfter);
    QByteArrayList names = entriesBelow(folder).keys();
    // entriesBelow() lists a folder without the final "/", so it is taken off the expected names
    // too.
    for (QByteArray &f : after)
        f = f.endsWith('/') ? f.chopped(1) : f;
    std::sort(after.begin(), after.end());
    QCOMPARE(names, after);
    // Replays the expected renames on the tree from before. This shows that each file's contents
    // went along with its name and that the folder "Anciennes" is as it was.
    QCOMPARE(entriesBelow(place.base()), renamed(before, "Valses/", renames));
}

// The rows give the order of preference: the name as given if that file exists, then the same
// variant with its marker added or removed, and otherwise the given name unchanged.
void TestDefaultMarking::variantFileNow_data()
{
    QTest::addColumn<QByteArrayList>("files"); // in Valses/; "x/" is a folder
    QTest::addColumn<QByteArray>("named"); // what a plan names
    QTest::addColumn<QByteArray>("found");
    QTest::newRow("there as named")
        << QByteArrayList{"Tango_120.wav", "Tango_ 120.wav"} << QByteArray("Valses/Tango_120.wav")
        << QByteArray("Valses/Tango_120.wav");
    QTest::newRow("marked since") << QByteArrayList{"Tango_ 120.wav", "Tango_90.wav"}
                                  << QByteArray("Valses/Tango_120.wav")
                                  << QByteArray("Valses/Tango_ 120.wav");
    QTest::newRow("unmarked since")
        << QByteArrayList{"Tango_120.wav", "Tango_ 90.wav"} << QByteArray("Valses/Tango_ 120.wav")
        << QByteArray("Valses/Tango_120.wav");
    QTest::newRow("plain file marked since")
        << QByteArrayList{"Tango_ .wav", "Tango_120.wav"} << QByteArray("Valses/Tango.wav")
        << QByteArray("Valses/Tango_ .wav");
    QTest::newRow("plain file unmarked since")
        << QByteArrayList{"Tango.wav", "Tango_ 120.wav"} << QByteArray("Valses/Tango_ .wav")
        << QByteArray("Valses/Tango.wav");
    QTest::newRow("gone either way")
        << QByteArrayList{"Tango_90.wav"} << QByteArray("Valses/Tango_120.wav")
        << QByteArray("Valses/Tango_120.wav");
    // Both names share the beginning "Tango" and digits with 120, yet the variant text has to
    // agree as a whole.
    QTest::newRow("another variant is no match")
        << QByteArrayList{"Tango_ 12.wav", "Tango_1200.wav"} << QByteArray("Valses/Tango_120.wav")
        << QByteArray("Valses/Tango_120.wav");
    QTest::newRow("a folder of the other name is no file")
        << QByteArrayList{"Tango_ 120.wav/"} << QByteArray("Valses/Tango_120.wav")
        << QByteArray("Valses/Tango_120.wav");
}

// The variant a path names, found under the name the default marker gives it now.
void TestDefaultMarking::variantFileNow()
{
    QFETCH(QByteArrayList, files);
    QFETCH(QByteArray, named);
    QFETCH(QByteArray, found);
    TreeFixture tree;
    QVERIFY(tree.isValid());
    for (const QByteArray &f : files)
        f.endsWith('/') ? tree.addFolder("Valses/" + f) : tree.add("Valses/" + f);
    // The "::" is needed: inside the class, the plain name would mean this test slot and not the
    // function under test.
    QCOMPARE(::variantFileNow(named), found);
}

// The three presses stand for setting a marker on a variant, setting one on the plain file, and
// pressing a default that has one. The last also brings a leading blank that has to go although no
// file can move.
void TestDefaultMarking::readOnlyFolder_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QByteArray>("vitesse");
    for (const auto &[way, label] : allWays) {
        if (way == Way::Fuse)
            continue;
        QTest::addRow("a variant/%s", label) << int(way) << QByteArray("80");
        QTest::addRow("the plain file/%s", label) << int(way) << QByteArray("");
        QTest::addRow("the marked default/%s", label) << int(way) << QByteArray(" 120");
    }
}

// When no rename can succeed, the press must leave every name and all contents alone, and still
// hand back the Vitesse without its leading blanks.
void TestDefaultMarking::readOnlyFolder()
{
    QFETCH(int, way);
    QFETCH(QByteArray, vitesse);

    Place place(static_cast<Way>(way));
    QVERIFY(place.whyNot().isEmpty());
    const QByteArray folder = place.base() + "Valses/";
    QVERIFY(::mkdir(folder.constData(), 0755) == 0);
    // The files offer work of each kind: markers of one and of several blanks to remove, a text
    // beginning with a point, and a variant with its cue.
    for (const QByteArray f : {"Valse.wav", "Valse_80.wav", "Valse_80.txt", "Valse_ 120.wav",
                               "Valse_   100.wav", "Valse_.lent.wav"})
        QVERIFY(makeFile(folder + f, f));
    const auto before = entriesBelow(place.base());
    // The files must be there before the folder is locked, and the lock has to last over the
    // press, so it is a local variable of the whole test.
    LockedFolder locked(folder, LockedFolder::ReadOnly);
    if (!locked.isLocked())
        QSKIP("this file system cannot lock a folder against root");

    markDefault(folder, "Valse", vitesse);

    QCOMPARE(entriesBelow(place.base()), before);
    QCOMPARE(vitesse, withoutLeadingBlanks(vitesse));
}

void TestDefaultMarking::randomPresses_data()
{
    QTest::addColumn<int>("way");
    // The same seed draws the same trees and presses again, so a failing row can be repeated by
    // its name.
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("trees");
    for (const auto &[way, label] : allWays) {
        // FUSE is slower; fewer trees there.
        const int trees = way == Way::Fuse ? 100 : 300;
        for (const quint32 seed : {1u, 2u})
            QTest::addRow("%s/seed %u", label, seed) << int(way) << seed << trees;
    }
}

// Draws small trees full of clashing names, presses on them several times and lets checkPress()
// judge each press from the listings before and after.
void TestDefaultMarking::randomPresses()
{
    QFETCH(int, way);
    QFETCH(quint32, seed);
    QFETCH(int, trees);

    Place place(static_cast<Way>(way));
    // Unlike the fixed rows, this test also runs on FUSE, which may not be available; the reason
    // is then given as the skip message.
    if (const QByteArray why = place.whyNot(); !why.isEmpty())
        QSKIP(why.constData());

    // Musics whose names begin alike, one whose name holds a point that a variant text
    // beginning with a point turns into, the empty name, and a Latin-1 name.
    const QByteArrayList musics = {"Valse", "Valse lente", "Valse.lent", "", "Va", "\xe9t\xe9"};
    // "=" stands for the plain file.
    const QByteArrayList variants = {"=",        "",     " ",      "  ",    "80",    " 80",
                                     "   80",    "100",  " 100",   "  100", ".lent", " .lent",
                                     "rapide_2", "_ 80", "80.wav", "\xe9 9"};
    // One generator serves all the draws, so adding or removing a draw anywhere below changes
    // everything that follows it for the same seed.
    QRandomGenerator rng(seed);
    // bounded(n) gives 0 to n - 1, so the list must not be empty.
    auto pick = [&](const QByteArrayList &from) { return from[rng.bounded(from.size())]; };
    // Numbers the contents over the whole run. No two files are alike, which is what lets
    // checkPress() notice one that was lost or doubled.
    int serial = 0;

    for (int t = 0; t < trees; ++t) {
        const QByteArray top = place.base() + "t" + QByteArray::number(t) + "/";
        QVERIFY(::mkdir(top.constData(), 0755) == 0);
        const int folders = 1 + rng.bounded(2);
        for (int f = 0; f < folders; ++f) {
            const QByteArray folder = top + "F" + QByteArray::number(f) + "/";
            QVERIFY(::mkdir(folder.constData(), 0755) == 0);
            // Between 0 and 14 entries are tried, so empty folders occur as well.
            for (int n = rng.bounded(15); n > 0; --n) {
                const QByteArray music = pick(musics), variant = pick(variants);
                const QByteArray ext = rng.bounded(8) == 0 ? ".WAV" : ".wav";
                const QByteArray name =
                    variant == "=" ? music + ".wav" : music + '_' + variant + ext;
                const QByteArray contents = "#" + QByteArray::number(++serial);
                if (rng.bounded(20) == 0) {
                    // A folder named like a WAV file, which is no file of the music.
                    if (::mkdir((folder + name).constData(), 0755) == 0)
                        QVERIFY(makeFile(folder + name + "/in.wav", contents));
                    // Whether or not the name was still free, no WAV file or cue is made for this
                    // draw.
                    continue;
                }
                if (!makeFile(folder + name, contents))
                    continue; // already there
                // About half of the files get a cue. "Valse_80.wav" and "Valse_80.WAV" share
                // "Valse_80.txt"; the second attempt then fails, which does no harm, so the result
                // is ignored.
                if (rng.bounded(2) == 0)
                    makeFile(folder + name.chopped(4) + ".txt", contents + " cue");
            }
        }

        // One to six presses follow each other on the same tree, so the later ones start from
        // names that an earlier press has left.
        for (int presses = 1 + rng.bounded(6); presses > 0; --presses) {
            // About one press in ten goes to a folder that does not exist, which must change
            // nothing.
            const QByteArray folder = rng.bounded(10) == 0
                ? QByteArray("Nowhere/")
                : "F" + QByteArray::number(rng.bounded(folders)) + "/";
            const QByteArray music = pick(musics);
            // The listing starts at top, so its keys begin with "F0/" or "F1/", just as folder
            // does here; markDefault() gets the full path instead.
            const auto before = entriesBelow(top);
            QByteArrayList listed = variantsOf(namesIn(before, folder), music);
            QByteArray vitesse;
            // Where the music has files, two presses in three choose a variant that the list would
            // show. The rest take any text, often one without a file.
            if (!listed.isEmpty() && rng.bounded(3) != 0) {
                vitesse = pick(listed);
            } else {
                vitesse = pick(variants);
                if (vitesse == "=")
                    vitesse.clear();
                // Adds up to two blanks, so that the Vitesse may differ from the file names in its
                // blanks alone.
                vitesse.prepend(QByteArray(rng.bounded(3), ' '));
            }
            // markDefault() changes vitesse, so the text as pressed is kept for the comparison and
            // the failure message.
            const QByteArray chosen = vitesse;

            markDefault(top + folder, music, vitesse);

            QCOMPARE(vitesse, withoutLeadingBlanks(chosen));
            // Takes the Vitesse as the press left it, because the target name is built from the
            // text without leading blanks.
            const QByteArray failure =
                checkPress(before, entriesBelow(top), folder, music, vitesse);
            QVERIFY2(failure.isEmpty(),
                     "tree " + QByteArray::number(t) + ", music [" + music + "], Vitesse [" + chosen
                         + "] in " + folder + ": " + failure
                         + "\nbefore: " + describe(namesIn(before, folder))
                         + "\nafter: " + describe(namesIn(entriesBelow(top), folder)));
        }
        // Each tree goes before the next is made, so only one stands on the disk at a time.
        removeTree(top);
    }
}

// The tests need no window, so the main function is the one without a GUI application and runs
// without a display.
QTEST_GUILESS_MAIN(TestDefaultMarking)
#include "tst_defaultmarking.moc"
