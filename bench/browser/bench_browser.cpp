// SPDX-License-Identifier: GPL-3.0-or-later
// Times the browser's listings against a plain readdir + sort of the same folder, measured in
// the same run, and prints each as a ratio (median of several runs).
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
#include <unistd.h>
#include <vector>

namespace {

// VELMARO_BENCH_RUNS raises the count, for a profiler.
const int Runs = qEnvironmentVariableIntValue("VELMARO_BENCH_RUNS") > 0
    ? qEnvironmentVariableIntValue("VELMARO_BENCH_RUNS")
    : 9;

Figure medianMs(const std::function<void()> &setUp, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < Runs; ++i) {
        setUp();
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return medianOf(times, Runs);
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

// A second yardstick: the same names put in the program's own order, which no listing can skip.
void readdirAndCollate(const char *folder)
{
    std::vector<std::pair<QCollatorSortKey, QByteArray>> names;
    DIR *dir = ::opendir(folder);
    while (dirent *e = dir ? ::readdir(dir) : nullptr)
        names.emplace_back(Toolkit::Collation::sortKey(e->d_name), e->d_name);
    if (dir)
        ::closedir(dir);
    std::sort(names.begin(), names.end(),
              [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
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

// Prints a figure beside its reference, and its row of the performance table: aim either a
// bound on the ratio, or (an instant answer to a click) on the time itself.
void report(const char *what, Figure ms, Figure referenceMs, Aim aim, double bound)
{
    std::printf("%-52s %9.2f ms   reference %7.2f ms   ratio %6.2f\n", what, ms.value,
                referenceMs.value, ms.value / referenceMs.value);
    const QByteArray figure = "browser: " + QByteArray(what);
    tableRow(figure.constData(), ms, "ms", "readdir + sort, same folder", referenceMs, aim, bound);
}

// A figure divided by a count (time per file, say), resting on the same samples.
Figure per(Figure f, double count)
{
    f.value /= count;
    return f;
}

// Where a listing's time goes, in ms: the search with the music-name rule, then Liste (the
// keys and their sort), then the list box, which takes the rest of the whole.
struct Shares
{
    double search, liste, listBox;
};

Shares afficheShares(const QByteArray &path, Figure whole)
{
    const auto names = [&] {
        QByteArrayList musics;
        Toolkit::FileSearch search(path + "*.wav", Toolkit::SearchFilter::FilesOnly);
        Toolkit::SearchEntry entry;
        while (search.next(entry))
            musics << Library::musicName(entry.name);
        return musics;
    };
    Shares s{};
    s.search = medianMs([] {}, [&] { names(); }).value;
    const double withListe =
        medianMs([] { Liste->Clear(); }, [&] { Liste->AddAll(names()); }).value;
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
void growthRow(const char *what, Figure perItemMs, Figure smallerPerItemMs)
{
    std::printf("%-52s %9.3f us   reference %7.3f us   ratio %6.2f\n", what, perItemMs.value * 1000,
                smallerPerItemMs.value * 1000, perItemMs.value / smallerPerItemMs.value);
    const QByteArray figure = "browser: " + QByteArray(what);
    tableRow(figure.constData(), per(perItemMs, 0.001), "us", "the smaller size, same run",
             per(smallerPerItemMs, 0.001), Aim::RatioAtMost, 1.3);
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
        const Figure ms = medianMs([] {}, [&] { list.Affiche(path); });
        const Figure ref = medianMs([] {}, [&] { readdirAndSort(folder); });
        const QByteArray what = "Affiche, 10,000 WAV files, "
            + QLocale(QLocale::English).toString(list.Count()).toLatin1() + " pieces";
        report(what.constData(), ms, ref, Aim::RatioAtMost, 2.0);
        const Figure collated = medianMs([] {}, [&] { readdirAndCollate(folder); });
        std::printf("%-52s %9s      readdir + locale sort %.2f ms: ratio %.2f\n", "", "",
                    collated.value, ms.value / collated.value);
        printShares(afficheShares(path, ms), 1, "ms");
    }

    if (runs("growth")) {
        // The same listing at three sizes: its time per file stays flat as the folder grows.
        Figure perFile[3], readPerFile[3], collatePerFile[3];
        const int sizes[3] = {1000, 10000, 100000};
        for (int i = 0; i < 3; ++i) {
            const QByteArray path = makeMusics(sizes[i]);
            const Figure whole = medianMs([] {}, [&] { list.Affiche(path); });
            perFile[i] = per(whole, sizes[i]);
            list.Clear();
            // How the yardsticks themselves grow: the file system's reading is not flat.
            readPerFile[i] =
                per(medianMs([] {}, [&] { readdirAndSort(path.constData()); }), sizes[i]);
            collatePerFile[i] =
                per(medianMs([] {}, [&] { readdirAndCollate(path.constData()); }), sizes[i]);
            std::printf(
                "%-52s %9.3f us   readdir + sort %.3f us, readdir + locale sort %.3f us\n",
                ("Affiche per file, " + QByteArray::number(sizes[i]) + " files").constData(),
                perFile[i].value * 1000, readPerFile[i].value * 1000,
                collatePerFile[i].value * 1000);
            printShares(afficheShares(path, whole), sizes[i] / 1000.0, "us");
        }
        growthRow("Affiche: time per file, 10,000 against 1,000 files", perFile[1], perFile[0]);
        growthRow("Affiche: time per file, 100,000 against 1,000 files", perFile[2], perFile[0]);
    }

    int rows = 0;
    const VariantListControls controls{[] {}, [&] { rows = 0; },
                                       [&](const QByteArray &) { ++rows; }};
    if (runs("variants")) {
        const Figure ms = medianMs([] {}, [&] { Liste_vitesses("Valse/", "Valse", controls); });
        const Figure ref = medianMs([] {}, [] { readdirAndSort("Valse"); });
        report("Liste_vitesses, 1,001 variants", ms, ref, Aim::RatioAtMost, 3.0);
    }

    if (runs("tree")) {
        // The node of a root with n sub-folders, expanded in a fresh tree, and that root's
        // Initialise, each against the reference of the same folder.
        struct Figures
        {
            Figure expand, initialise, reference, twoLevels;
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
            Figures f{};
            f.expand = medianMs(setUp, [&] { tree->Expand(root); });
            f.initialise = medianMs(
                [&] {
                    delete tree;
                    tree = nullptr;
                },
                [&] {
                    tree = new TRepertoires(nullptr);
                    tree->Initialise(rootName);
                });
            f.reference = medianMs([] {}, [&] { readdirAndSort(rootName); });
            f.twoLevels = medianMs([] {}, [&] { readdirTwoLevels(rootName); });
            delete tree;
            return f;
        };
        const auto floorLine = [](Figure ms, Figure twoLevelsMs) {
            std::printf("%-52s %9s      readdir of it and of each sub-folder %.2f ms: ratio %.2f\n",
                        "", "", twoLevelsMs.value, ms.value / twoLevelsMs.value);
        };
        const Figures grand = treeFigures("Grand");
        report("expanding a node of 2,000 sub-folders", grand.expand, grand.reference,
               Aim::RatioAtMost, 5.0);
        floorLine(grand.expand, grand.twoLevels);
        report("Initialise of that root (start-up)", grand.initialise, grand.reference,
               Aim::RatioAtMost, 5.0);

        // A teacher's archive by date: 2,000 and then 20,000 sub-folders, each with one of its
        // own. Linear work costs the same per folder at both sizes.
        makeArchive("Archive2000", 2000);
        makeArchive("Archive20000", 20000);
        const Figures small = treeFigures("Archive2000");
        const Figures large = treeFigures("Archive20000");
        report("expanding a node of 20,000 sub-folders, each with one", large.expand,
               large.reference, Aim::RatioAtMost, 5.0);
        floorLine(large.expand, large.twoLevels);
        report("Initialise of that root", large.initialise, large.reference, Aim::RatioAtMost, 5.0);
        growthRow("expanding: time per sub-folder, 20,000 against 2,000", per(large.expand, 20000),
                  per(small.expand, 2000));
        growthRow("Initialise: time per sub-folder, 20,000 against 2,000",
                  per(large.initialise, 20000), per(small.initialise, 2000));
    }
    delete Liste;
    return finish();
}
