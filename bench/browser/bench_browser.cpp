// SPDX-License-Identifier: GPL-3.0-or-later
// Times the browser's listings against what no listing can skip, measured in the same run on the
// same folder: reading it and sorting its names (byte for byte, or in the program's own order),
// or, for an expansion, reading the node's folder and each of its sub-folders. Each figure is
// printed as a ratio of medians of several runs.
#include "browser/fichiers.h"
#include "browser/repertoires.h"
#include "library/liste.h"
#include "library/naming.h"
#include "library/variants.h"
#include "toolkit/collation.h"
#include "toolkit/filesearch.h"

#include "tablerow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLocale>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// VELMARO_BENCH_RUNS raises the count, for a profiler.
const int Runs = qEnvironmentVariableIntValue("VELMARO_BENCH_RUNS") > 0
    ? qEnvironmentVariableIntValue("VELMARO_BENCH_RUNS")
    : 9;

// A figure with the samples it is the median of, in ms.
struct Measured
{
    Figure figure;
    std::vector<double> ms;
};

double timedMs(const std::function<void()> &setUp, const std::function<void()> &work)
{
    setUp();
    QElapsedTimer t;
    t.start();
    work();
    return double(t.nsecsElapsed()) / 1e6;
}

Measured measure(const std::function<void()> &setUp, const std::function<void()> &work)
{
    Measured m;
    for (int i = 0; i < Runs; ++i)
        m.ms.push_back(timedMs(setUp, work));
    m.figure = medianOf(m.ms, Runs);
    return m;
}

// A figure and its reference measured in turn, one run of each after the other, so that a
// machine whose load changes meanwhile weighs on both alike.
std::pair<Measured, Measured> measureInTurn(const std::function<void()> &setUp,
                                            const std::function<void()> &work,
                                            const std::function<void()> &reference)
{
    Measured m, r;
    for (int i = 0; i < Runs; ++i) {
        m.ms.push_back(timedMs(setUp, work));
        r.ms.push_back(timedMs([] {}, reference));
    }
    m.figure = medianOf(m.ms, Runs);
    r.figure = medianOf(r.ms, Runs);
    return {m, r};
}

void printSamples(const char *whose, const Measured &m, double scale, const char *unit)
{
    std::printf("%-52s %9s      %s, %s:", "", "", whose, unit);
    for (double t : m.ms)
        std::printf(" %.3f", t * scale);
    std::printf("\n");
}

// The reference: every name of the folder, read and sorted byte for byte.
void readdirAndSort(const char *folder)
{
    std::vector<QByteArray> names;
    DIR *dir = ::opendir(folder);
    while (dirent *e = dir ? ::readdir(dir) : nullptr)
        names.emplace_back(e->d_name);
    if (dir)
        ::closedir(dir);
    std::sort(names.begin(), names.end());
}

// A second yardstick: the same names put in the program's own order, with the sort the listings
// use (one key per name, built and compared as theirs are), which no listing can skip.
void readdirAndCollate(const char *folder)
{
    Toolkit::CollationSort order;
    DIR *dir = ::opendir(folder);
    while (dirent *e = dir ? ::readdir(dir) : nullptr)
        order.add(QByteArrayView(e->d_name));
    if (dir)
        ::closedir(dir);
    order.sort();
    // The names in that order, as a listing hands them on.
    std::vector<QByteArrayView> sorted;
    sorted.reserve(size_t(order.size()));
    for (qsizetype place = 0; place < order.size(); ++place)
        sorted.push_back(order.bytesAt(place));
}

// A third yardstick, for an expansion: the folder read, and each of its sub-folders read, as
// an expansion must (it reads two levels below the node).
void readdirTwoLevels(const char *folder)
{
    DIR *dir = ::opendir(folder);
    while (dirent *e = dir ? ::readdir(dir) : nullptr) {
        if (e->d_type != DT_DIR || e->d_name[0] == '.')
            continue;
        const QByteArray below = QByteArray(folder) + '/' + e->d_name;
        if (DIR *sub = ::opendir(below.constData())) {
            while (::readdir(sub)) { }
            ::closedir(sub);
        }
    }
    if (dir)
        ::closedir(dir);
}

void touch(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT, 0644);
    if (fd >= 0)
        ::close(fd);
}

// Prints a figure beside its reference, and its row of the performance table, its aim a bound on
// the ratio.
void report(const char *what, const Measured &ms, const char *reference,
            const Measured &referenceMs, double bound)
{
    std::printf("%-52s %9.2f ms   %s %.2f ms: ratio %.2f\n", what, ms.figure.value, reference,
                referenceMs.figure.value, ms.figure.value / referenceMs.figure.value);
    printSamples("samples", ms, 1, "ms");
    printSamples("reference's", referenceMs, 1, "ms");
    const QByteArray figure = "browser: " + QByteArray(what);
    tableRow(figure.constData(), ms.figure, "ms", reference, referenceMs.figure, Aim::RatioAtMost,
             bound);
}

const char ByteSort[] = "readdir + sort, same folder";
const char LocaleSort[] = "readdir + locale sort, same folder";
const char TwoLevels[] = "readdir of it and of each sub-folder";

// A figure divided by a count (time per file, say), resting on the same samples.
Figure per(Figure f, double count)
{
    f.value /= count;
    return f;
}

Measured per(Measured m, double count)
{
    m.figure = per(m.figure, count);
    for (double &t : m.ms)
        t /= count;
    return m;
}

// Where a listing's time goes, in ms: the search with the music-name rule, then Liste (the
// keys and their sort), then the list box, which takes the rest of the whole.
struct Shares
{
    double search, liste, listBox;
};

Shares afficheShares(const QByteArray &path, Figure whole)
{
    Toolkit::TextBuffer musics;
    const auto names = [&] {
        musics.clear();
        Toolkit::FileSearch search(path + "*.wav", Toolkit::SearchFilter::FilesOnly);
        Toolkit::SearchEntry entry;
        while (search.next(entry))
            musics.append(Library::musicNameIn(entry.name));
    };
    Shares s{};
    s.search = measure([] {}, names).figure.value;
    const double withListe = measure([] {},
                                     [&] {
                                         names();
                                         Toolkit::TStringList listed;
                                         listed.AddAll(musics);
                                         std::swap(*Liste, listed);
                                     })
                                 .figure.value;
    s.liste = withListe - s.search;
    s.listBox = whole.value - withListe;
    return s;
}

void printShares(const Shares &s, double divisor, const char *unit)
{
    std::printf("%-52s %9s      search %.3f %s, Liste %.3f %s, list box %.3f %s\n", "", "",
                s.search / divisor, unit, s.liste / divisor, unit, s.listBox / divisor, unit);
}

// Time per item at a size against the time per item at a smaller one: flat means linear.
void growthRow(const char *what, const Measured &perItemMs, const Measured &smallerPerItemMs)
{
    const double ratio = perItemMs.figure.value / smallerPerItemMs.figure.value;
    std::printf("%-52s %9.3f us   the smaller size %.3f us: ratio %.2f\n", what,
                perItemMs.figure.value * 1000, smallerPerItemMs.figure.value * 1000, ratio);
    printSamples("samples", perItemMs, 1000, "us");
    printSamples("reference's", smallerPerItemMs, 1000, "us");
    const QByteArray figure = "browser: " + QByteArray(what);
    tableRow(figure.constData(), per(perItemMs.figure, 0.001), "us", "the smaller size, same run",
             per(smallerPerItemMs.figure, 0.001), Aim::RatioAtMost, 1.3);
}

// A root of n sub-folders, each holding one sub-folder of its own.
void makeArchive(const QByteArray &root, int n)
{
    ::mkdir(root.constData(), 0755);
    for (int i = 0; i < n; ++i) {
        const QByteArray day = root + "/Cours " + QByteArray::number(i);
        ::mkdir(day.constData(), 0755);
        ::mkdir((day + "/Pistes").constData(), 0755);
    }
}

// A folder of n WAV files, each its own music.
QByteArray makeMusics(int n)
{
    const QByteArray folder = "Musiques" + QByteArray::number(n);
    ::mkdir(folder.constData(), 0755);
    for (int i = 0; i < n; ++i)
        touch(folder + "/Musique " + QByteArray::number(i) + ".wav");
    return folder + '/';
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || ::chdir(QFile::encodeName(root.path()).constData()) != 0)
        return 1;
    Liste = new Toolkit::TStringList;
    // An argument (affiche, growth, variants, tree) runs that part alone, for a profiler.
    const QByteArray only = argc > 1 ? QByteArray(argv[1]) : QByteArray();
    const auto runs = [&](const char *part) { return only.isEmpty() || only == part; };

    // A folder of 10,000 WAV files: 10,000 pieces, then 2,000 pieces of five variants each.
    ::mkdir("Seules", 0755);
    ::mkdir("Variantes", 0755);
    for (int i = 0; i < 10000; ++i) {
        touch("Seules/Musique " + QByteArray::number(i) + ".wav");
        touch("Variantes/Musique " + QByteArray::number(i / 5) + "_" + QByteArray::number(i % 5)
              + ".wav");
    }
    // One piece with 1,000 variants beside its plain file.
    ::mkdir("Valse", 0755);
    touch("Valse/Valse.wav");
    for (int i = 0; i < 1000; ++i)
        touch("Valse/Valse_" + QByteArray::number(i) + ".wav");
    // A root with 2,000 sub-folders.
    ::mkdir("Grand", 0755);
    for (int i = 0; i < 2000; ++i)
        ::mkdir(("Grand/Dossier " + QByteArray::number(i)).constData(), 0755);

    // Shown, as in the program: a visible view does more for each row it is given.
    TFichiers list(nullptr);
    list.setSorted(true);
    list.resize(300, 600);
    list.show();
    QCoreApplication::processEvents();
    for (const char *folder : {"Seules", "Variantes"}) {
        if (!runs("affiche"))
            break;
        const QByteArray path = QByteArray(folder) + '/';
        const auto [ms, collated] =
            measureInTurn([] {}, [&] { list.Affiche(path); }, [&] { readdirAndCollate(folder); });
        const Measured ref = measure([] {}, [&] { readdirAndSort(folder); });
        const QByteArray what = "Affiche, 10,000 WAV files, "
            + QLocale(QLocale::English).toString(list.Count()).toLatin1() + " pieces";
        // With every file its own piece, the listing sorts every name the folder holds, as the
        // locale's yardstick does; with five variants a piece it sorts a fifth of them.
        if (list.Count() == 10000) {
            report(what.constData(), ms, LocaleSort, collated, 1.3);
            std::printf("%-52s %9s      %s %.2f ms: ratio %.2f\n", "", "", ByteSort,
                        ref.figure.value, ms.figure.value / ref.figure.value);
        } else {
            report(what.constData(), ms, ByteSort, ref, 2.0);
        }
        printShares(afficheShares(path, ms.figure), 1, "ms");
    }

    if (runs("growth")) {
        // The same listing at three sizes: its time per file stays flat as the folder grows.
        constexpr int Sizes = 3;
        const int sizes[Sizes] = {1000, 10000, 100000};
        Measured perFile[Sizes];
        for (int i = 0; i < Sizes; ++i) {
            const QByteArray path = makeMusics(sizes[i]);
            perFile[i] = per(measure([] {}, [&] { list.Affiche(path); }), sizes[i]);
            list.Clear();
            // How the yardsticks themselves grow: the file system's reading is not flat.
            const Measured read =
                per(measure([] {}, [&] { readdirAndSort(path.constData()); }), sizes[i]);
            const Measured collated =
                per(measure([] {}, [&] { readdirAndCollate(path.constData()); }), sizes[i]);
            std::printf(
                "%-52s %9.3f us   readdir + sort %.3f us, readdir + locale sort %.3f us\n",
                ("Affiche per file, " + QByteArray::number(sizes[i]) + " files").constData(),
                perFile[i].figure.value * 1000, read.figure.value * 1000,
                collated.figure.value * 1000);
            printShares(afficheShares(path, per(perFile[i].figure, 1.0 / sizes[i])),
                        sizes[i] / 1000.0, "us");
        }
        growthRow("Affiche: time per file, 10,000 against 1,000 files", perFile[1], perFile[0]);
        growthRow("Affiche: time per file, 100,000 against 1,000 files", perFile[2], perFile[0]);
    }

    int rows = 0;
    const VariantListControls controls{[] {}, [&] { rows = 0; },
                                       [&](const QByteArray &) { ++rows; }};
    if (runs("variants")) {
        const Measured ms = measure([] {}, [&] { Liste_vitesses("Valse/", "Valse", controls); });
        const Measured ref = measure([] {}, [] { readdirAndSort("Valse"); });
        report("Liste_vitesses, 1,001 variants", ms, ByteSort, ref, 3.0);
    }

    if (runs("tree")) {
        // The node of a root with n sub-folders, expanded in a fresh tree, and that root's
        // Initialise, each against the reference of the same folder.
        struct Figures
        {
            Measured expand, initialise, reference, twoLevels;
        };
        const auto treeFigures = [](const char *rootName) {
            TRepertoires *tree = nullptr;
            Toolkit::TTreeNode *root = nullptr;
            const auto setUp = [&] {
                delete tree;
                tree = new TRepertoires(nullptr);
                tree->Initialise(rootName);
                root = tree->Item(0);
            };
            Figures f;
            std::tie(f.expand, f.twoLevels) = measureInTurn(
                setUp, [&] { tree->Expand(root); }, [&] { readdirTwoLevels(rootName); });
            f.initialise = measure(
                [&] {
                    delete tree;
                    tree = nullptr;
                },
                [&] {
                    tree = new TRepertoires(nullptr);
                    tree->Initialise(rootName);
                });
            f.reference = measure([] {}, [&] { readdirAndSort(rootName); });
            delete tree;
            return f;
        };
        const Figures grand = treeFigures("Grand");
        report("expanding a node of 2,000 sub-folders", grand.expand, TwoLevels, grand.twoLevels,
               1.3);
        report("Initialise of that root (start-up)", grand.initialise, ByteSort, grand.reference,
               5.0);

        // A teacher's archive by date: 2,000 and then 20,000 sub-folders, each with one of its
        // own. Linear work costs the same per folder at both sizes.
        makeArchive("Archive2000", 2000);
        makeArchive("Archive20000", 20000);
        const Figures small = treeFigures("Archive2000");
        const Figures large = treeFigures("Archive20000");
        report("expanding a node of 20,000 sub-folders, each with one", large.expand, TwoLevels,
               large.twoLevels, 1.3);
        report("Initialise of that root", large.initialise, ByteSort, large.reference, 5.0);
        growthRow("expanding: time per sub-folder, 20,000 against 2,000", per(large.expand, 20000),
                  per(small.expand, 2000));
        growthRow("Initialise: time per sub-folder, 20,000 against 2,000",
                  per(large.initialise, 20000), per(small.initialise, 2000));
    }
    delete Liste;
    return finish();
}
