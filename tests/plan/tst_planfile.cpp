// SPDX-License-Identifier: GPL-3.0-or-later
#include "plan/planfile.h"

#include "fixture.h"

#include <QTest>

#include <sys/stat.h>

using Plan::Document;
using Plan::Item;

// Lets a whole Document be a column of read_data().
Q_DECLARE_METATYPE(Plan::Document)

namespace {

// The defaults stand for "not set": -1 for the length, the stop and the fade, 0 for the start. A
// row therefore names only what its plan says, and a bare path must be read as exactly these
// values.
Item item(const QString &label, const QByteArray &location, int lengthS = -1, int startMs = 0,
          int stopMs = -1, int fadeMs = -1, const QList<QByteArray> &otherLines = {})
{
    Item i;
    i.label = label;
    i.location = location;
    i.lengthS = lengthS;
    i.startMs = startMs;
    i.stopMs = stopMs;
    i.fadeMs = fadeMs;
    i.otherLines = otherLines;
    return i;
}

// Puts a Document together from its four parts. Lines the reader does not know are expected either
// in the header, with an item, or at the end.
Document document(const QString &name, const QList<Item> &items,
                  const QList<QByteArray> &header = {}, const QList<QByteArray> &trailing = {})
{
    Document d;
    d.name = name;
    d.items = items;
    d.headerLines = header;
    d.trailingLines = trailing;
    return d;
}

// A plan of count bare file lines.
QByteArray manyItems(int count)
{
    QByteArray out = "#EXTM3U\n";
    // Two lines an item, each with its own label and file, so only their number can be a reason to
    // refuse the plan.
    for (int i = 0; i < count; ++i)
        out += "#EXTINF:60,Exercice " + QByteArray::number(i) + "\nValses/Valse_"
            + QByteArray::number(i) + ".wav\n";
    return out;
}

// Used with LF line ends here; read_data() derives the CR LF and CR forms from it, and all must
// give the same document.
const QByteArray Issue = "#EXTM3U\n"
                         "#PLAYLIST:Cours du lundi\n"
                         "#EXTINF:183,Pliés\n"
                         "#EXTVLCOPT:start-time=12.5\n"
                         "#EXTVLCOPT:stop-time=58\n"
                         "Valses/Valse lente_ 90.wav\n";

} // namespace

// Tests the plan file in both directions. Plan::read() turns bytes into a Document with warnings
// or an error, and Plan::write() gives the bytes back. The tests above the saving ones work in
// memory. Those that save, open or locate files make a TreeFixture of their own and use relative
// paths inside it. Expected messages are compared word for word, so changing a text in the program
// means changing it here too.
class tst_PlanFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void badInput_data();
    void badInput();
    void written();
    void settings_data();
    void settings();
    void roundTrip_data();
    void roundTrip();
    void savedWithBackup();
    void failedSaveLeavesThePlan();
    void changedOnDisk_data();
    void changedOnDisk();
    void readFileRefuses_data();
    void readFileRefuses();
    void resolvedPath_data();
    void resolvedPath();
    void locationFor_data();
    void locationFor();
};

void tst_PlanFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<Document>("expected");
    QTest::addColumn<QStringList>("warnings");

    // 12.5 s and 58 s in the file become 12500 and 58000 ms; the length stays in whole seconds.
    const Document issue = document(
        "Cours du lundi", {item("Pliés", "Valses/Valse lente_ 90.wav", 183, 12500, 58000)});
    QTest::newRow("the plan as Velmaro writes it") << Issue << issue << QStringList();
    QByteArray crlf = Issue;
    crlf.replace("\n", "\r\n");
    // Neither the byte-order mark nor the CR may end up in a label or a file name.
    QTest::newRow("CR LF and a byte-order mark")
        << QByteArray("\xEF\xBB\xBF" + crlf) << issue << QStringList();
    QByteArray cr = Issue;
    cr.replace("\n", "\r");
    QTest::newRow("CR alone") << cr << issue << QStringList();
    // The blank line is skipped, and the last path counts although no line end follows it.
    QTest::newRow("bare paths, no #EXTM3U")
        << QByteArray("Valses/Valse_ 90.wav\n\n/home/prof/Tango.wav")
        << document({}, {item({}, "Valses/Valse_ 90.wav"), item({}, "/home/prof/Tango.wav")})
        << QStringList();
    // %C3%A9 are the two UTF-8 bytes of "é" and %25 is the percent sign itself. The scheme in
    // capitals, small hexadecimal digits, the host "localhost" and a single slash after "file:"
    // are all accepted.
    QTest::newRow("file URLs, percent-encoded")
        << QByteArray("file:///home/prof/Valse%20lente_%C3%A9t%C3%A9.wav\n"
                      "FILE://localhost/m%c3%bbr/x.wav\nfile:/srv/Tango%25.wav\n")
        << document({},
                    {item({}, "/home/prof/Valse lente_été.wav"), item({}, "/mûr/x.wav"),
                     item({}, "/srv/Tango%.wav")})
        << QStringList();
    // Only the first line gives a warning: a file URL with another machine's name cannot be opened
    // as a local file. The http address is an ordinary stream.
    QTest::newRow("a URL of another machine or another kind, kept")
        << QByteArray("file://serveur/partage/Valse.wav\nhttp://radio.example/flux\n")
        << document({},
                    {item({}, "file://serveur/partage/Valse.wav"),
                     item({}, "http://radio.example/flux")})
        << QStringList{"Ligne 1 : l'adresse ne nomme aucun fichier de cet ordinateur : elle est "
                       "gardée telle quelle."};
    // Where an unknown line goes depends on what follows it. Before the first item's settings it
    // belongs to the header, between items to the next item, and after the last file to the end of
    // the plan.
    QTest::newRow("unknown lines kept where they are")
        << QByteArray("#EXTM3U\n# fait par un autre lecteur\n#EXTGENRE:classique\n"
                      "#EXTINF:61,Tendus\n#EXTVLCOPT:network-caching=300\n#VELMARO:couleur=bleu\n"
                      "a.wav\n#EXTGRP:fin\nb.wav\n# fin du cours\n")
        << document({},
                    {item("Tendus", "a.wav", 61, 0, -1, -1,
                          {"#EXTVLCOPT:network-caching=300", "#VELMARO:couleur=bleu"}),
                     item({}, "b.wav", -1, 0, -1, -1, {"#EXTGRP:fin"})},
                    {"# fait par un autre lecteur", "#EXTGENRE:classique"}, {"# fin du cours"})
        << QStringList();
    // 183.6 rounds to 184. The label starts after the first comma and keeps the later ones,
    // without the blanks around it. A length of -1 or a missing label leaves the field at its
    // default.
    QTest::newRow("#EXTINF of other players: decimals, attributes, commas in the label")
        << QByteArray("#EXTINF:183.6 tvg-id=\"x\", Pliés, lents \na.wav\n#EXTINF:-1,\nb.wav\n"
                      "#EXTINF:42\nc.wav\n")
        << document({},
                    {item("Pliés, lents", "a.wav", 184), item({}, "b.wav"), item({}, "c.wav", 42)})
        << QStringList();
    // The name is taken even when it comes after the items, and the unknown tag is kept without
    // its surrounding blanks.
    QTest::newRow("tags with blanks before and after them, as IPTV playlists have")
        << QByteArray("#EXTM3U\n\t\t#EXTINF:-1,Pliés\n  #EXTVLCOPT:start-time=2 \t\n"
                      "\t#EXTGRP:barre\nValses/Valse_90.wav\n \t#PLAYLIST:Radio\n")
        << document("Radio",
                    {item("Pliés", "Valses/Valse_90.wav", -1, 2000, -1, -1, {"#EXTGRP:barre"})})
        << QStringList();
    // "1,25" reads as 1250 ms and 30.0004 as 30000 ms. A fade of 0 is a setting of its own, unlike
    // the -1 of an item without one.
    QTest::newRow("times with a comma, a fade, a later #EXTINF wins")
        << QByteArray("#EXTINF:10,Avant\n#EXTINF:20,Après\n#EXTVLCOPT:start-time= 1,25 \n"
                      "#EXTVLCOPT:stop-time=30.0004\n#VELMARO:fade=0\na.wav\n")
        << document({}, {item("Après", "a.wav", 20, 1250, 30000, 0)}) << QStringList();
    // The byte E9 is "é" in Windows-1252 and not valid UTF-8 here. The literal is split because
    // "b" would otherwise be read as one more hexadecimal digit.
    QTest::newRow("a label and name in Windows-1252")
        << QByteArray("#PLAYLIST:D\xE9"
                      "butants\n#EXTINF:5,Pli\xE9s\na.wav\n")
        << document("Débutants", {item("Pliés", "a.wav", 5)}) << QStringList();
    // After "#VELMARO:url" the next line is percent-encoded although it is no URL. The decoded
    // bytes stay as they are, since a file name need not be UTF-8.
    QTest::newRow("a location that is not UTF-8, as Velmaro writes it")
        << QByteArray("#VELMARO:url\nValses/Valse%E9_%2390.wav\nfile:///M%FBr.wav\n")
        << document({}, {item({}, "Valses/Valse\xE9_#90.wav"), item({}, "/M\xFBr.wav")})
        << QStringList();
    // Kept as plain lines, so that writing the plan back does not lose them.
    QTest::newRow("settings with no file after them, kept at the end")
        << QByteArray("a.wav\n#EXTINF:5,Seul\n#EXTVLCOPT:start-time=2\n")
        << document({}, {item({}, "a.wav")}, {}, {"#EXTINF:5,Seul", "#EXTVLCOPT:start-time=2"})
        << QStringList();
}

void tst_PlanFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(Document, expected);
    const Plan::ReadResult result = Plan::read(bytes);
    QCOMPARE(result.error, QString());
    QTEST(result.warnings, "warnings");
    QCOMPARE(result.document.name, expected.name);
    QCOMPARE(result.document.headerLines, expected.headerLines);
    QCOMPARE(result.document.trailingLines, expected.trailingLines);
    // Must stay before the loop: it ends the test on a difference, and the loop uses one index for
    // both lists.
    QCOMPARE(result.document.items.size(), expected.items.size());
    // Compared field by field, so that a failure names the field instead of saying only that two
    // documents differ.
    for (qsizetype i = 0; i < expected.items.size(); ++i) {
        const Item &got = result.document.items[i];
        const Item &want = expected.items[i];
        QCOMPARE(got.label, want.label);
        QCOMPARE(got.location, want.location);
        QCOMPARE(got.lengthS, want.lengthS);
        QCOMPARE(got.startMs, want.startMs);
        QCOMPARE(got.stopMs, want.stopMs);
        QCOMPARE(got.fadeMs, want.fadeMs);
        QCOMPARE(got.otherLines, want.otherLines);
    }
}

// An error means no items at all, while a warning leaves the plan usable. The last two columns
// count only in rows with exactly one item.
void tst_PlanFile::badInput_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("warnings");
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("startMs");
    QTest::addColumn<int>("stopMs");

    const QString notText = "Ce fichier n'est pas un programme de cours : ce n'est pas du texte "
                            "(caractère de contrôle à la ligne %1).";
    QTest::newRow("NUL bytes") << QByteArray("#EXTM3U\na.wav\nb\0c.wav\n", 21) << notText.arg(3)
                               << QStringList() << 0 << 0 << -1;
    QTest::newRow("a WAV file") << QByteArray("RIFF\x24\0\0\0WAVEfmt \x10\0\0\0", 20)
                                << notText.arg(1) << QStringList() << 0 << 0 << -1;
    // The good first line does not save the file: one control character refuses all of it, and no
    // item is returned.
    QTest::newRow("another control character")
        << QByteArray("a.wav\n\x1b[31mb.wav\n") << notText.arg(2) << QStringList() << 0 << 0 << -1;
    // FF FE is the mark of little-endian UTF-16. It has to be recognised before the search for
    // control characters, as the NUL bytes would bring up the message about text that is not text.
    QTest::newRow("UTF-16") << QByteArray("\xFF\xFE#\0E\0X\0", 8)
                            << "Ce programme est écrit en UTF-16 : Velmaro lit les programmes "
                               "écrits en UTF-8 (.m3u8)."
                            << QStringList() << 0 << 0 << -1;
    QTest::newRow("100,000 items") << manyItems(100000)
                                   << "Ce programme a plus de 10 000 morceaux : un programme de "
                                      "cours en a au plus 10 000."
                                   << QStringList() << 0 << 0 << -1;
    // The limit is included: 10,000 items are read without a warning.
    QTest::newRow("10,000 items, the most a plan holds")
        << manyItems(10000) << QString() << QStringList() << 10000 << 0 << -1;
    QTest::newRow("a 1 MB line")
        << QByteArray("#EXTM3U\n#EXTINF:5," + QByteArray(1 << 20, 'x') + "\na.wav\n")
        << "Ce fichier n'est pas un programme de cours : sa ligne 2 est trop longue (plus de "
           "65 536 octets)."
        << QStringList() << 0 << 0 << -1;
    // One byte over the limit. The size is named as the reason, although this single line is also
    // too long, so size is checked first.
    QTest::newRow("more than 16 MiB")
        << QByteArray(Plan::MaximumFileBytes + 1, 'x')
        << "Ce fichier est trop grand pour un programme de cours (plus de 16 Mio)." << QStringList()
        << 0 << 0 << -1;
    // Having nothing to play is worth a warning but is no error: an empty plan can be opened.
    QTest::newRow("an empty file") << QByteArray() << QString()
                                   << QStringList{"Le programme est vide : il ne nomme aucun "
                                                  "morceau."}
                                   << 0 << 0 << -1;
    QTest::newRow("comments only")
        << QByteArray("\xEF\xBB\xBF#EXTM3U\r\n\r\n# rien\r\n") << QString()
        << QStringList{"Le programme est vide : il ne nomme aucun "
                       "morceau."}
        << 0 << 0 << -1;
    // The start is kept and the stop is dropped, so the piece plays from 20 s to its end.
    QTest::newRow("a stop before the start")
        << QByteArray("#EXTVLCOPT:start-time=20\n#EXTVLCOPT:stop-time=10\na.wav\n") << QString()
        << QStringList{"Ligne 2 : l'arrêt (10 s) n'est pas après le début (20 s) : le morceau "
                       "joue jusqu'à la fin."}
        << 1 << 20000 << -1;
    // Equal times would leave nothing to hear. The stop comes first in this file, so the two can
    // be compared only once both are known; the warning still points to the stop's line, 1.
    QTest::newRow("a stop at the start")
        << QByteArray("#EXTVLCOPT:stop-time=4.5\n#EXTVLCOPT:start-time=4.5\na.wav\n") << QString()
        << QStringList{"Ligne 1 : l'arrêt (4,5 s) n'est pas après le début (4,5 s) : le "
                       "morceau joue jusqu'à la fin."}
        << 1 << 4500 << -1;
    // Each bad value is dropped by itself, which leaves the defaults 0 and -1.
    QTest::newRow("negative times")
        << QByteArray("#EXTVLCOPT:start-time=-3\n#EXTVLCOPT:stop-time=-1\na.wav\n") << QString()
        << QStringList{"Ligne 1 : le début « -3 » est négatif : il est ignoré.",
                       "Ligne 2 : l'arrêt « -1 » est négatif : il est ignoré."}
        << 1 << 0 << -1;
    // Every line is judged and reported in the order of the file. "1e9" and "nan" are refused as
    // not being numbers of seconds, though a general number parser would take them, and 86400.1 is
    // just over the limit.
    QTest::newRow("absurd times")
        << QByteArray("#EXTVLCOPT:start-time=1e9\n#EXTVLCOPT:stop-time=99999999999\n"
                      "#EXTVLCOPT:start-time=nan\n#EXTVLCOPT:stop-time=86400.1\n"
                      "#VELMARO:fade=600\n#EXTINF:9999999,Long\na.wav\n")
        << QString()
        << QStringList{"Ligne 1 : le début « 1e9 » n'est pas un nombre de secondes : il est "
                       "ignoré.",
                       "Ligne 2 : l'arrêt « 99999999999 » dépasse 86400 s : il est ignoré.",
                       "Ligne 3 : le début « nan » n'est pas un nombre de secondes : il est "
                       "ignoré.",
                       "Ligne 4 : l'arrêt « 86400.1 » dépasse 86400 s : il est ignoré.",
                       "Ligne 5 : le fondu « 600 » dépasse 60 s : il est ignoré.",
                       "Ligne 6 : la durée « 9999999 » n'est pas une durée en secondes : elle "
                       "est ignorée."}
        << 1 << 0 << -1;
    // 86400 s, a whole day, is still allowed. In milliseconds it is 86,400,000, which fits an int.
    QTest::newRow("the longest times")
        << QByteArray("#EXTVLCOPT:start-time=86399.9\n#EXTVLCOPT:stop-time=86400\na.wav\n")
        << QString() << QStringList() << 1 << 86399900 << 86400000;
    QTest::newRow("a file URL that decodes to a NUL byte")
        << QByteArray("file:///a%00b.wav\n#VELMARO:url\nc%00.wav\n") << QString()
        << QStringList{"Ligne 1 : l'adresse ne nomme aucun fichier de cet ordinateur : elle est "
                       "gardée telle quelle.",
                       "Ligne 3 : le chemin codé ne nomme aucun fichier : il est gardé tel quel."}
        << 2 << 0 << -1;
}

void tst_PlanFile::badInput()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, items);
    const Plan::ReadResult result = Plan::read(bytes);
    QTEST(result.error, "error");
    QTEST(result.warnings, "warnings");
    QCOMPARE(result.document.items.size(), items);
    // The time columns are fillers in rows with no item or with many, and indexing an empty list
    // would end the program.
    if (items == 1) {
        QTEST(result.document.items[0].startMs, "startMs");
        QTEST(result.document.items[0].stopMs, "stopMs");
    }
}

void tst_PlanFile::written()
{
    // Each item has a case of its own: plain settings, a line break in the label with an unknown
    // line, no location, and a name that is not UTF-8 with a start of 49 ms.
    Document d = document("Cours du lundi",
                          {item("Pliés", "Valses/Valse lente_ 90.wav", 183, 12500, 58000),
                           item("Tendus\nbis", "/home/prof/Tango.wav", -1, 0, 61040, 2500,
                                {"#EXTVLCOPT:network-caching=300"}),
                           item("Sans fichier", QByteArray()), item({}, "Val\xE9se.wav", 7, 49)},
                          {"# fait à la main"}, {"# fin"});
    // The item without a location is left out. The line break in "Tendus" becomes a blank, and
    // 61040 ms is written as 61 because times go to tenths of a second. The start of 49 ms rounds
    // to 0, the default, so it gets no line.
    QCOMPARE(Plan::write(d),
             QByteArray("#EXTM3U\n"
                        "#PLAYLIST:Cours du lundi\n"
                        "# fait à la main\n"
                        "#EXTINF:183,Pliés\n"
                        "#EXTVLCOPT:start-time=12.5\n"
                        "#EXTVLCOPT:stop-time=58\n"
                        "Valses/Valse lente_ 90.wav\n"
                        "#EXTINF:-1,Tendus bis\n"
                        "#EXTVLCOPT:stop-time=61\n"
                        "#VELMARO:fade=2.5\n"
                        "#EXTVLCOPT:network-caching=300\n"
                        "/home/prof/Tango.wav\n"
                        "#EXTINF:7,\n"
                        "#VELMARO:url\n"
                        "Val%E9se.wav\n"
                        "# fin\n"));
    // An empty plan still gets its first line, which marks the format.
    QCOMPARE(Plan::write(Document()), QByteArray("#EXTM3U\n"));
}

void tst_PlanFile::settings_data()
{
    // A plan's settings as read, shown by the plan written back (only what is not a default).
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("warnings");

    // The order is the writer's, not one a plan has to follow. Used as input and as expected
    // output, it shows that nothing is moved or respelled.
    const QByteArray all = "#EXTM3U\n"
                           "#VELMARO:levels=matched\n"
                           "#EXTINF:-1,\n"
                           "#VELMARO:fade=2.5\n"
                           "#EXTVLCOPT:rate=0.95\n"
                           "#VELMARO:countin=4\n"
                           "#VELMARO:repeat=2,3,1\n"
                           "#VELMARO:follow=2.5\n"
                           "#VELMARO:prewait=1\n"
                           "#VELMARO:gain=-3.5\n"
                           "a.wav\n";
    QTest::newRow("every setting, as Velmaro writes it") << all << all << QStringList();
    // The two items hold the opposite ends of most ranges, such as a rate of 0.75 and 1.25 or a
    // gain of +10 and -20. All are accepted, and the blanks around the levels disappear.
    QTest::newRow("the limits")
        << QByteArray("#VELMARO:levels= matched , -40 \n#EXTVLCOPT:rate=0.75\n"
                      "#VELMARO:countin=8\n#VELMARO:repeat=1,1,99\n#VELMARO:follow=60\n"
                      "#VELMARO:prewait=60\n#VELMARO:gain=10\na.wav\n#EXTVLCOPT:rate=1.25\n"
                      "#VELMARO:countin=1\n#VELMARO:repeat=7,9,0\n#VELMARO:follow=0\n"
                      "#VELMARO:gain=-20\nb.wav\n")
        << QByteArray("#EXTM3U\n#VELMARO:levels=matched,-40\n#EXTINF:-1,\n#EXTVLCOPT:rate=0.75\n"
                      "#VELMARO:countin=8\n#VELMARO:repeat=1,1,99\n#VELMARO:follow=60\n"
                      "#VELMARO:prewait=60\n#VELMARO:gain=10\na.wav\n#EXTINF:-1,\n"
                      "#EXTVLCOPT:rate=1.25\n#VELMARO:countin=1\n#VELMARO:repeat=7,9,0\n"
                      "#VELMARO:follow=0\n#VELMARO:gain=-20\nb.wav\n")
        << QStringList();
    // 0,953 becomes 0.95, 2.46 becomes 2.5 and -14.04 becomes -14. The wait of 0.04 rounds to 0,
    // the default, and so is not written. The levels belong to the whole plan and move to its
    // head.
    QTest::newRow("rounded: whole percents, tenths of a second and of a decibel")
        << QByteArray("#EXTVLCOPT:rate=0,953\n#VELMARO:follow=2.46\n#VELMARO:prewait=0.04\n"
                      "#VELMARO:gain=+1.26\n#VELMARO:levels=matched,-14.04\na.wav\n")
        << QByteArray("#EXTM3U\n#VELMARO:levels=matched,-14\n#EXTINF:-1,\n"
                      "#EXTVLCOPT:rate=0.95\n#VELMARO:follow=2.5\n#VELMARO:gain=1.3\na.wav\n")
        << QStringList();
    // A rate written as 1 is not the same as no rate, so it must survive the way through read()
    // and write().
    QTest::newRow("a rate of 1 is kept") << QByteArray("#EXTVLCOPT:rate=1.0\na.wav\n")
                                         << QByteArray("#EXTM3U\n#EXTINF:-1,\n"
                                                       "#EXTVLCOPT:rate=1\na.wav\n")
                                         << QStringList();
    // Fifteen bad lines give fifteen warnings. The plan written back holds none of them, so a
    // refused setting is not carried along like an unknown line. "3,2,1" fails because its end, 2,
    // lies before its beginning, 3.
    QTest::newRow("out of range or not numbers: dropped with the warning line")
        << QByteArray("#EXTVLCOPT:rate=0.7\n#EXTVLCOPT:rate=abc\n#VELMARO:countin=9\n"
                      "#VELMARO:countin=0\n#VELMARO:countin=2.5\n#VELMARO:repeat=3,2,1\n"
                      "#VELMARO:repeat=0,2,1\n#VELMARO:repeat=1,2,100\n#VELMARO:repeat=1,2\n"
                      "#VELMARO:follow=60.1\n#VELMARO:prewait=-1\n#VELMARO:gain=10.1\n"
                      "#VELMARO:gain=fort\n#VELMARO:levels=égaux\n"
                      "#VELMARO:levels=matched,-3\na.wav\n")
        << QByteArray("#EXTM3U\n#EXTINF:-1,\na.wav\n")
        << QStringList{
               "Ligne 1 : le tempo « 0.7 » n'est pas un facteur entre 0.75 et 1.25 : il est "
               "ignoré.",
               "Ligne 2 : le tempo « abc » n'est pas un facteur entre 0.75 et 1.25 : il est "
               "ignoré.",
               "Ligne 3 : le décompte « 9 » n'est pas un nombre de temps de 1 à 8 : il est "
               "ignoré.",
               "Ligne 4 : le décompte « 0 » n'est pas un nombre de temps de 1 à 8 : il est "
               "ignoré.",
               "Ligne 5 : le décompte « 2.5 » n'est pas un nombre de temps de 1 à 8 : il est "
               "ignoré.",
               "Ligne 6 : la répétition « 3,2,1 » n'est pas DE,À,FOIS (des huit-temps de DE à À, "
               "1 ≤ DE ≤ À, FOIS de 0 à 99) : elle est ignorée.",
               "Ligne 7 : la répétition « 0,2,1 » n'est pas DE,À,FOIS (des huit-temps de DE à À, "
               "1 ≤ DE ≤ À, FOIS de 0 à 99) : elle est ignorée.",
               "Ligne 8 : la répétition « 1,2,100 » n'est pas DE,À,FOIS (des huit-temps de DE à "
               "À, 1 ≤ DE ≤ À, FOIS de 0 à 99) : elle est ignorée.",
               "Ligne 9 : la répétition « 1,2 » n'est pas DE,À,FOIS (des huit-temps de DE à À, "
               "1 ≤ DE ≤ À, FOIS de 0 à 99) : elle est ignorée.",
               "Ligne 10 : l'enchaînement « 60.1 » dépasse 60 s : il est ignoré.",
               "Ligne 11 : le délai avant le son « -1 » est négatif : il est ignoré.",
               "Ligne 12 : le gain « 10.1 » n'est pas un nombre de décibels entre -20 et +10 : "
               "il est ignoré.",
               "Ligne 13 : le gain « fort » n'est pas un nombre de décibels entre -20 et +10 : "
               "il est ignoré.",
               "Ligne 14 : le réglage des niveaux « égaux » n'est pas « matched » suivi ou non "
               "d'une cible entre -40 et -6 LUFS : il est ignoré.",
               "Ligne 15 : le réglage des niveaux « matched,-3 » n'est pas « matched » suivi ou "
               "non d'une cible entre -40 et -6 LUFS : il est ignoré."};
}

void tst_PlanFile::settings()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QByteArray, written);
    const Plan::ReadResult result = Plan::read(bytes);
    QCOMPARE(result.error, QString());
    QTEST(result.warnings, "warnings");
    QCOMPARE(Plan::write(result.document), written);
    // What was written must be read without a single warning and give the same document. Rounding
    // therefore has to happen when reading: otherwise the first document would hold finer values
    // than the second.
    const Plan::ReadResult again = Plan::read(written);
    QCOMPARE(again.warnings, QStringList());
    QVERIFY(again.document == result.document);
}

// The first column is the location in memory, the second the text that must stand for it in the
// file. A marker line is added only where the plain name would be read as something else.
void tst_PlanFile::roundTrip_data()
{
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("relative") << QByteArray("Valses/Valse lente_ 90.wav")
                              << QByteArray("Valses/Valse lente_ 90.wav");
    QTest::newRow("up a folder") << QByteArray("../Tangos/T_1.wav")
                                 << QByteArray("../Tangos/T_1.wav");
    QTest::newRow("UTF-8") << QByteArray("Été/Pliés_ 80.wav") << QByteArray("Été/Pliés_ 80.wav");
    // A plain line is not decoded, so a percent sign needs no encoding there.
    QTest::newRow("a percent sign stays") << QByteArray("100%.wav") << QByteArray("100%.wav");
    // Once a name is encoded, its blank is as well: %20 beside the %E9 that made it necessary.
    QTest::newRow("not UTF-8, relative") << QByteArray("Valses/Valse\xE9 lente.wav")
                                         << QByteArray("#VELMARO:url\nValses/Valse%E9%20lente.wav");
    // An absolute path becomes a file URL, which says by itself that it is encoded, so no marker
    // is needed.
    QTest::newRow("not UTF-8, absolute")
        << QByteArray("/home/prof/M\xFBr.wav") << QByteArray("file:///home/prof/M%FBr.wav");
    // Written plainly, the name would be taken for a comment or a tag.
    QTest::newRow("starts with #") << QByteArray("#1.wav") << QByteArray("#VELMARO:url\n%231.wav");
    // Blanks before a tag are ignored when reading, so a "#" behind them is just as misleading.
    QTest::newRow("blanks, then #")
        << QByteArray(" \t#1.wav") << QByteArray("#VELMARO:url\n%20%09%231.wav");
    // Encoding the colon keeps a file of this name from being read as a file URL.
    QTest::newRow("starts with file:")
        << QByteArray("file:x.wav") << QByteArray("#VELMARO:url\nfile%3Ax.wav");
    // Left alone, the line break would split one file name into two items.
    QTest::newRow("a line break in the name")
        << QByteArray("/tmp/a\nb.wav") << QByteArray("file:///tmp/a%0Ab.wav");
    // Such a line would be skipped as blank and the item lost.
    QTest::newRow("blanks only") << QByteArray("  ") << QByteArray("#VELMARO:url\n%20%20");
}

void tst_PlanFile::roundTrip()
{
    QFETCH(QByteArray, location);
    // The second item gives the location a known successor, so the check below sees the whole line
    // and not just its beginning.
    const Document d =
        document("Lundi", {item("Pliés", location, 90, 1500, 30000, 4000), item("Après", "b.wav")});
    const QByteArray bytes = Plan::write(d);
    QFETCH(QByteArray, line);
    // The line end in front and the next item's #EXTINF behind fix the place of the location: it
    // is the last line of its item.
    QVERIFY2(bytes.contains("\n" + line + "\n#EXTINF:-1,Après\n"), bytes.constData());
    const Plan::ReadResult back = Plan::read(bytes);
    QCOMPARE(back.error, QString());
    QCOMPARE(back.warnings, QStringList());
    QVERIFY(back.document == d);
    // Writing again must give the same bytes, or a plan would drift a little with each save.
    QCOMPARE(Plan::write(back.document), bytes);
}

void tst_PlanFile::savedWithBackup()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    // The byte-order mark and the CR LF are there on purpose: write() produces neither, so a
    // backup made from the parsed plan would be found out.
    const QByteArray hand = "\xEF\xBB\xBF#EXTM3U\r\n# à la main\r\n#EXTINF:183,Pliés\r\n"
                            "#EXTVLCOPT:start-time=12.5\r\nValses/Valse_ 90.wav\r\n";
    tree.add("Cours/lundi.m3u8", hand);
    Plan::ReadResult first = Plan::readFile("Cours/lundi.m3u8");
    QCOMPARE(first.error, QString());
    first.document.items[0].stopMs = 58000;
    first.document.items << item("Tendus", "Valses/Tango.wav", 61);
    // An empty text means success; anything else is the message to show.
    QCOMPARE(Plan::save("Cours/lundi.m3u8", first.document), QString());
    // The backup is the old file byte for byte.
    QCOMPARE(tree.contents("Cours/lundi.m3u8~"), hand);
    // The new file has the writer's own line ends, and the comment made by hand is still in it.
    const QByteArray saved = "#EXTM3U\n# à la main\n#EXTINF:183,Pliés\n"
                             "#EXTVLCOPT:start-time=12.5\n#EXTVLCOPT:stop-time=58\n"
                             "Valses/Valse_ 90.wav\n#EXTINF:61,Tendus\nValses/Tango.wav\n";
    QCOMPARE(tree.contents("Cours/lundi.m3u8"), saved);
    const Plan::ReadResult again = Plan::readFile("Cours/lundi.m3u8");
    QCOMPARE(again.error, QString());
    QVERIFY(again.document == first.document);
}

void tst_PlanFile::failedSaveLeavesThePlan()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    tree.add("lundi.m3u8", "a.wav\n");
    // The backup's name is already taken by other content. save() gives up rather than overwrite
    // it, which is what makes this save fail.
    tree.add("lundi.m3u8~", "la sauvegarde de quelqu'un d'autre\n");
    const QString error = Plan::save("lundi.m3u8", document({}, {item({}, "b.wav")}));
    // Only the beginning is compared; the reason comes after it.
    QVERIFY(error.startsWith("Impossible d'enregistrer « lundi.m3u8 »"));
    // Both files are as before: a save that fails must not have touched the plan on the way.
    QCOMPARE(tree.contents("lundi.m3u8"), QByteArray("a.wav\n"));
    QCOMPARE(tree.contents("lundi.m3u8~"), QByteArray("la sauvegarde de quelqu'un d'autre\n"));
}

void tst_PlanFile::changedOnDisk_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no plan file when it is opened
    QTest::addColumn<QByteArray>("meanwhile"); // null: the file is removed
    QTest::addColumn<QString>("error");
    QTest::addColumn<QByteArray>("after"); // null: no file

    // What the plan holds after any save that goes through, whatever was there before.
    const QByteArray saved = "#EXTM3U\n#EXTINF:-1,\nb.wav\n";
    QTest::newRow("unchanged") << QByteArray("a.wav\n") << QByteArray("a.wav\n") << QString()
                               << saved;
    // QByteArray("") is empty but not null: the file exists and has no content. A null array means
    // that there is no file, and the two must not be confused.
    QTest::newRow("unchanged, empty") << QByteArray("") << QByteArray("") << QString() << saved;
    // The other program's version stays on the disk, and the user is told to open the plan again.
    QTest::newRow("changed by another program")
        << QByteArray("a.wav\n") << QByteArray("a.wav\nautre.wav\n")
        << "Le programme « lundi.m3u8 » n'est pas enregistré : il a changé sur le disque depuis "
           "qu'il a été ouvert (rouvrez-le pour voir ces changements)."
        << QByteArray("a.wav\nautre.wav\n");
    // A file that was removed is not brought back by saving.
    QTest::newRow("removed meanwhile")
        << QByteArray("a.wav\n") << QByteArray()
        << "Le programme « lundi.m3u8 » n'est pas enregistré : il a changé sur le disque depuis "
           "qu'il a été ouvert (rouvrez-le pour voir ces changements)."
        << QByteArray();
    QTest::newRow("a new plan") << QByteArray() << QByteArray() << QString() << saved;
    // The plan was never read from disk, so any file found under its name belongs to somebody else
    // and is kept.
    QTest::newRow("a new plan whose name appeared meanwhile")
        << QByteArray() << QByteArray("a.wav\n")
        << "Le programme « lundi.m3u8 » n'est pas enregistré : un fichier de ce nom est apparu "
           "entre-temps."
        << QByteArray("a.wav\n");
}

void tst_PlanFile::changedOnDisk()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, meanwhile);
    // Stays null when there was no file to open, which tells saveIfUnchanged() that the plan is
    // new.
    QByteArray read;
    if (!before.isNull()) {
        tree.add("lundi.m3u8", before);
        const Plan::ReadResult opened = Plan::readFile("lundi.m3u8");
        QCOMPARE(opened.bytes, before);
        // An empty file must come back as non-null bytes, or saving it later would treat it as a
        // new plan.
        QVERIFY(!opened.bytes.isNull());
        read = opened.bytes;
    }
    // Rows that say "unchanged" write the same bytes again. The file is then newly written but
    // equal, so content has to decide and not the time of writing.
    if (meanwhile.isNull() && !before.isNull())
        tree.remove("lundi.m3u8");
    else if (!meanwhile.isNull())
        tree.add("lundi.m3u8", meanwhile);
    QTEST(Plan::saveIfUnchanged("lundi.m3u8", document({}, {item({}, "b.wav")}), read), "error");
    QFETCH(QByteArray, after);
    struct stat st;
    // lstat() only asks whether the name exists and follows no link. It must exist exactly when
    // the row expects content.
    QCOMPARE(::lstat("lundi.m3u8", &st) == 0, !after.isNull());
    if (!after.isNull())
        QCOMPARE(tree.contents("lundi.m3u8"), after);
}

void tst_PlanFile::readFileRefuses_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("error");

    // Ends with the colon because the system's own reason follows, in words that the test does not
    // fix.
    QTest::newRow("missing") << QByteArray("absent.m3u8")
                             << "Impossible d'ouvrir le programme « absent.m3u8 » : ";
    QTest::newRow("a folder") << QByteArray("Valses")
                              << "« Valses » n'est pas un fichier : ce ne peut pas être un "
                                 "programme de cours.";
    // Opening a pipe that nobody writes to would normally block. The test finishing at all shows
    // that readFile() does not wait.
    QTest::newRow("a pipe, not waited on")
        << QByteArray("tube.m3u8")
        << "« tube.m3u8 » n'est pas un fichier : ce ne peut pas être un programme de cours.";
    // The message of read() with the path put in front of it, so the user knows which file is
    // meant.
    QTest::newRow("not text") << QByteArray("Valses/Valse.wav")
                              << "« Valses/Valse.wav » : Ce fichier n'est pas un programme de "
                                 "cours : ce n'est pas du texte (caractère de contrôle à la "
                                 "ligne 1).";
    QTest::newRow("too big") << QByteArray("gros.m3u8")
                             << "« gros.m3u8 » est trop grand pour un programme de cours (plus "
                                "de 16 Mio).";
}

void tst_PlanFile::readFileRefuses()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    // The NUL bytes need the explicit length, 4 + 4 + 4 = 12. Adding this file also creates the
    // folder "Valses" that another row tries to open.
    tree.add("Valses/Valse.wav", QByteArray("RIFF\x24\0\0\0WAVE", 12));
    QVERIFY(::mkfifo("tube.m3u8", 0600) == 0);
    tree.add("gros.m3u8");
    // Makes the file one byte too long without writing 16 MiB of data.
    QVERIFY(::truncate("gros.m3u8", Plan::MaximumFileBytes + 1) == 0);
    QFETCH(QByteArray, path);
    QFETCH(QString, error);
    const Plan::ReadResult result = Plan::readFile(path);
    QVERIFY2(result.error.startsWith(error), qPrintable(result.error));
    QVERIFY(result.error.size() > error.size() || result.error == error);
    QCOMPARE(result.document.items.size(), 0);
}

// A relative location counts from the plan's folder, not from the working folder.
void tst_PlanFile::resolvedPath_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QByteArray>("location");
    QTest::addColumn<QByteArray>("resolved");

    QTest::newRow("beside the plan")
        << QByteArray("/home/prof/Cours/lundi.m3u8") << QByteArray("Valses/V.wav")
        << QByteArray("/home/prof/Cours/Valses/V.wav");
    // The parts are only joined, and ".." stays. Taking it out by the letter could name another
    // folder when "Cours" is a link.
    QTest::newRow("up a folder") << QByteArray("Cours/lundi.m3u8") << QByteArray("../V.wav")
                                 << QByteArray("Cours/../V.wav");
    // A plan named without a folder adds nothing in front, not even "./".
    QTest::newRow("plan in the working folder")
        << QByteArray("lundi.m3u8") << QByteArray("V.wav") << QByteArray("V.wav");
    QTest::newRow("absolute") << QByteArray("/home/prof/lundi.m3u8") << QByteArray("/srv/V.wav")
                              << QByteArray("/srv/V.wav");
    QTest::newRow("a URL") << QByteArray("/home/prof/lundi.m3u8")
                           << QByteArray("http://radio.example/flux")
                           << QByteArray("http://radio.example/flux");
}

void tst_PlanFile::resolvedPath()
{
    QFETCH(QByteArray, plan);
    QFETCH(QByteArray, location);
    QTEST(Plan::resolvedPath(plan, item({}, location)), "resolved");
}

// The reverse of resolvedPath(): from the plan and a sound file, the location to write into the
// plan.
void tst_PlanFile::locationFor_data()
{
    QTest::addColumn<QByteArray>("plan");
    QTest::addColumn<QByteArray>("wav");
    QTest::addColumn<QByteArray>("location");

    QTest::newRow("below the plan's folder")
        << QByteArray("Cours/lundi.m3u8") << QByteArray("Cours/Valses/V_ 90.wav")
        << QByteArray("Valses/V_ 90.wav");
    QTest::newRow("beside it") << QByteArray("lundi.m3u8") << QByteArray("V.wav")
                               << QByteArray("V.wav");
    // The plan lies two folders deep, so the way goes up twice before it goes down.
    QTest::newRow("up and down") << QByteArray("Cours/Lundi/lundi.m3u8")
                                 << QByteArray("Valses/Lentes/V.wav")
                                 << QByteArray("../../Valses/Lentes/V.wav");
    // Without its dots the plan's folder is "Cours", so one step up is enough.
    QTest::newRow("dots in the paths")
        << QByteArray("./Cours/../Cours/lundi.m3u8") << QByteArray("Valses/./V.wav")
        << QByteArray("../Valses/V.wav");
    // "Lien" leads to Cours/Lundi, two folders deep, and the system follows ".." from there.
    // Counting the letters of the path would give "../Valses/V.wav", which from there means
    // Cours/Valses.
    QTest::newRow("through a link to a folder")
        << QByteArray("Lien/lundi.m3u8") << QByteArray("Valses/V.wav")
        << QByteArray("../../Valses/V.wav");
    // The two share only the root, so a relative path would gain nothing and the absolute one is
    // kept.
    QTest::newRow("nothing in common: absolute")
        << QByteArray("/proc/lundi.m3u8") << QByteArray("/sys/V.wav") << QByteArray("/sys/V.wav");
}

void tst_PlanFile::locationFor()
{
    TreeFixture tree;
    QVERIFY(tree.isValid());
    // The folders are made before the call, as a link can be followed only if its target exists.
    tree.addFolder("Cours/Lundi/");
    tree.addFolder("Valses/Lentes/");
    QVERIFY(::symlink("Cours/Lundi", "Lien") == 0);
    QFETCH(QByteArray, plan);
    QFETCH(QByteArray, wav);
    const QByteArray location = Plan::locationFor(plan, wav);
    QTEST(location, "location");
    // Wherever it points, the location finds the file from the plan's folder.
    if (!location.startsWith('/')) {
        // The same file named without its "./", as the fixture creates it under the short name.
        tree.add(wav.startsWith("Valses/./") ? "Valses/V.wav" : wav, "RIFF");
        // Reads the file through the joined path, so the system itself resolves the ".." and the
        // link. A location that merely looks right would fail here.
        QCOMPARE(tree.contents(Plan::resolvedPath(plan, item({}, location))), QByteArray("RIFF"));
    }
}

QTEST_GUILESS_MAIN(tst_PlanFile)
#include "tst_planfile.moc"
