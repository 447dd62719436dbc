// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolkit/filesearch.h"

#include "entries.h"
#include "fixture.h"

#include <QTest>

#include <algorithm>

using Toolkit::FileSearch;
using Toolkit::SearchEntry;
using Toolkit::SearchFilter;

namespace {

// Names found, folders marked with a trailing "/", sorted byte for byte (the search itself
// keeps the file system's order).
QByteArrayList search(const QByteArray &path, SearchFilter filter)
{
    // next() refills the same entry at each step and returns false at the end, so each name has to
    // be copied out before the next call.
    QByteArrayList found;
    FileSearch s(path, filter);
    SearchEntry e;
    while (s.next(e))
        found << (e.isFolder ? e.name + '/' : e.name);
    // Byte order puts capitals before small letters and E9 after them all. The expected lists must
    // be in this order too, because they are compared place by place.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

class tst_FileSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void filters_data();
    void filters();
    void unreadableFolder();
    void matches_data();
    void matches();

private:
    // One tree serves all the rows of filters(), which only read it. unreadableFolder() makes a
    // tree of its own.
    TreeFixture *m_tree = nullptr;
};

void tst_FileSearch::initTestCase()
{
    // A name ending in "/" makes a folder, so "folder.wav" is a folder despite its extension,
    // there to show that the kind of entry counts and not the name.
    m_tree =
        new TreeFixture({"d/a.wav", "d/b.WAV", "d/c.wav.txt", "d/Notes.txt", "d/.hidden.wav",
                         "d/.hiddendir/", "d/sub/", "d/folder.wav/", "d/Valse_80.wav",
                         "d/Valse_ 90.wav", "d/valse_70.wav", "d/\xE9t\xE9.wav", "d/Valse_.wav"});
    QVERIFY(m_tree->isValid());
    QVERIFY(makeFifo("d/fifo.wav"));
    QVERIFY(makeSocket("d/sock.wav"));
    // A link's target is read from the link's own folder: this one leads nowhere, while "a.wav"
    // and "sub" below stand for d/a.wav and d/sub. Links are followed, so link.wav counts as a
    // file and linkdir as a folder.
    QVERIFY(makeSymlink("nowhere.wav", "d/broken.wav"));
    QVERIFY(makeSymlink("a.wav", "d/link.wav"));
    QVERIFY(makeSymlink("sub", "d/linkdir"));
}

void tst_FileSearch::cleanupTestCase()
{
    delete m_tree;
}

void tst_FileSearch::filters_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<SearchFilter>("filter");
    QTest::addColumn<QByteArrayList>("expected");

    // The visible ordinary files, link.wav among them, which both wider filters must give.
    const QByteArrayList files = {"Notes.txt",    "Valse_ 90.wav", "Valse_.wav", "Valse_80.wav",
                                  "a.wav",        "b.WAV",         "c.wav.txt",  "link.wav",
                                  "valse_70.wav", "\xE9t\xE9.wav"};
    QByteArrayList everything = files;
    // The folder itself and its parent are entries as well under this filter. broken.wav is absent
    // because its target does not exist.
    everything << "./"
               << "../"
               << ".hidden.wav"
               << ".hiddendir/"
               << "fifo.wav"
               << "folder.wav/"
               << "linkdir/"
               << "sock.wav"
               << "sub/";
    std::sort(everything.begin(), everything.end());
    QByteArrayList foldersAndFiles = files;
    foldersAndFiles << "folder.wav/"
                    << "linkdir/"
                    << "sub/";
    std::sort(foldersAndFiles.begin(), foldersAndFiles.end());

    // The pattern "*.*" takes names without a dot too, such as "sub".
    QTest::newRow("every entry, links followed, broken ones left out")
        << QByteArray("d/*.*") << SearchFilter::Everything << everything;
    QTest::newRow("folders and files, nothing hidden or system")
        << QByteArray("d/*.*") << SearchFilter::FoldersAndFiles << foldersAndFiles;
    // c.wav.txt fails on its ending. folder.wav, fifo.wav, sock.wav and .hidden.wav fit the
    // pattern, and it is the filter that leaves them out.
    QTest::newRow("WAV files, any letter case of the extension")
        << QByteArray("d/*.wav") << SearchFilter::FilesOnly
        << QByteArrayList{"Valse_ 90.wav", "Valse_.wav", "Valse_80.wav", "a.wav",
                          "b.WAV",         "link.wav",   "valse_70.wav", "\xE9t\xE9.wav"};
    // valse_70.wav is left out for its small "v", while Valse_.wav stays because the star may
    // stand for nothing.
    QTest::newRow("variants: the name before the pattern keeps its letter case")
        << QByteArray("d/Valse_*.wav") << SearchFilter::FilesOnly
        << QByteArrayList{"Valse_ 90.wav", "Valse_.wav", "Valse_80.wav"};
    QTest::newRow("one exact name")
        << QByteArray("d/a.wav") << SearchFilter::FilesOnly << QByteArrayList{"a.wav"};
    // The name comes back as the disk has it, "a.wav", not as it was asked for.
    QTest::newRow("exact name, extension in capitals")
        << QByteArray("d/a.WAV") << SearchFilter::FilesOnly << QByteArrayList{"a.wav"};
    QTest::newRow("exact name, other letter case")
        << QByteArray("d/A.wav") << SearchFilter::FilesOnly << QByteArrayList{};
    QTest::newRow("a name that is not UTF-8")
        << QByteArray("d/\xE9t\xE9.wav") << SearchFilter::FilesOnly
        << QByteArrayList{"\xE9t\xE9.wav"};
    // Asking for an exact name does not get round the filter: a hidden file, a fifo or a folder
    // stays out.
    QTest::newRow("a hidden name asked for exactly")
        << QByteArray("d/.hidden.wav") << SearchFilter::FilesOnly << QByteArrayList{};
    QTest::newRow("a fifo asked for exactly")
        << QByteArray("d/fifo.wav") << SearchFilter::FilesOnly << QByteArrayList{};
    QTest::newRow("a folder asked for as a file")
        << QByteArray("d/folder.wav") << SearchFilter::FilesOnly << QByteArrayList{};
    // A folder that cannot be opened gives an empty result, not an error, so callers cannot tell
    // it from a folder with no match.
    QTest::newRow("missing folder")
        << QByteArray("nowhere/*.wav") << SearchFilter::Everything << QByteArrayList{};
    QTest::newRow("a file taken for a folder")
        << QByteArray("d/a.wav/*.*") << SearchFilter::Everything << QByteArrayList{};
    // With no folder in the path, the search is in the working directory, where the tree has "d/"
    // alone.
    QTest::newRow("working directory")
        << QByteArray("*.*") << SearchFilter::FoldersAndFiles << QByteArrayList{"d/"};
}

void tst_FileSearch::filters()
{
    QFETCH(QByteArray, path);
    QFETCH(SearchFilter, filter);
    QFETCH(QByteArrayList, expected);
    QCOMPARE(search(path, filter), expected);
}

void tst_FileSearch::unreadableFolder()
{
    TreeFixture tree({"locked/a.wav", "locked/sub/"});
    // Declared after the tree, so it is destroyed before it.
    UnreadableFolder locked("locked");
    QVERIFY(locked.isValid());
    QCOMPARE(search("locked/*.*", SearchFilter::Everything), QByteArrayList{});
    // a.wav exists, yet naming it exactly finds nothing either, the same answer as for the
    // listing.
    QCOMPARE(search("locked/a.wav", SearchFilter::FilesOnly), QByteArrayList{});
}

void tst_FileSearch::matches_data()
{
    // matches() looks at a pattern and a name alone, so these rows need no files.
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("expected");

    QTest::newRow("every name") << QByteArray("*.*") << QByteArray("noextension") << true;
    QTest::newRow("extension in capitals") << QByteArray("*.wav") << QByteArray("x.WAV") << true;
    QTest::newRow("longer extension") << QByteArray("*.wav") << QByteArray("x.wavx") << false;
    // The first ".wav" goes to the star, which takes "x.wav", and the second one ends the name.
    QTest::newRow("extension twice") << QByteArray("*.wav") << QByteArray("x.wav.wav") << true;
    QTest::newRow("star matches nothing") << QByteArray("V_*.wav") << QByteArray("V_.wav") << true;
    QTest::newRow("missing underscore") << QByteArray("V_*.wav") << QByteArray("V.wav") << false;
    QTest::newRow("name part keeps its case")
        << QByteArray("V_*.wav") << QByteArray("v_1.wav") << false;
    // The stars take "x", "x" and "yb". The last has to grow past the second "b" before ".wav"
    // fits the rest.
    QTest::newRow("several stars, backtracking")
        << QByteArray("*a*b*.wav") << QByteArray("xaxbyb.wav") << true;
    // The whole pattern is an extension, so letter case is ignored. The leading dot does not
    // matter here: leaving out hidden names is the search's work, not that of matches().
    QTest::newRow("a name that is only the extension")
        << QByteArray(".wav") << QByteArray(".WAV") << true;
    // Bytes are compared as they stand: E9 meets E9, and the star takes the "t" and the second E9.
    QTest::newRow("bytes that are not UTF-8")
        << QByteArray("\xE9*.wav") << QByteArray("\xE9t\xE9.wav") << true;
}

void tst_FileSearch::matches()
{
    QFETCH(QByteArray, pattern);
    QFETCH(QByteArray, name);
    QFETCH(bool, expected);
    QCOMPARE(FileSearch::matches(pattern, name), expected);
}

QTEST_GUILESS_MAIN(tst_FileSearch)
#include "tst_filesearch.moc"
