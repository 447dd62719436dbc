// Times the browser's listings against a plain readdir + sort of the same folder, measured in
// the same run, and prints each as a ratio (median of several runs).
#include "browser/fichiers.h"
#include "browser/repertoires.h"
#include "library/liste.h"
#include "library/variants.h"
#include "toolkit/collation.h"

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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir root;
    if (!root.isValid() || ::chdir(QFile::encodeName(root.path()).constData()) != 0)
        return 1;
    Liste = new Toolkit::TStringList;
    // An argument (affiche, variants, tree) runs that part alone, for a profiler.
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
        report(what.constData(), ms, ref, Aim::RatioAtMost, 3.0);
        const Figure collated = medianMs([] {}, [&] { readdirAndCollate(folder); });
        std::printf("%-52s %9s      readdir + locale sort %.2f ms: ratio %.2f\n", "", "",
                    collated.value, ms.value / collated.value);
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
        TRepertoires *tree = nullptr;
        Toolkit::TTreeNode *grand = nullptr;
        const auto setUp = [&] {
            delete tree;
            tree = new TRepertoires(nullptr);
            tree->Initialise("Grand");
            grand = tree->Item(0);
        };
        const Figure ms = medianMs(setUp, [&] { tree->Expand(grand); });
        const Figure ref = medianMs([] {}, [] { readdirAndSort("Grand"); });
        report("expanding a node of 2,000 sub-folders", ms, ref, Aim::ValueAtMost, 100.0);
        const Figure init = medianMs(
            [&] {
                delete tree;
                tree = nullptr;
            },
            [&] {
                tree = new TRepertoires(nullptr);
                tree->Initialise("Grand");
            });
        report("Initialise of that root (start-up)", init, ref, Aim::ValueAtMost, 100.0);
        delete tree;
    }
    delete Liste;
    return finish();
}
