// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro-variants: makes speed variants of a music, or imports audio files as WAV files, with
// the same engine as the window.
#include "librarynoise.h"
#include "progressbar.h"

#include "render/batch.h"
#include "render/jobs.h"
#include "render/tempo.h"

#include <QByteArrayList>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

// Turns a command line into a batch of render jobs and an exit status. parse() fills Options or
// ends the program early, addJobs() turns those options into jobs and target paths, and main()
// starts the batch, then waits while its callbacks draw the bar, print failures and mark finished
// jobs. Job numbers index both targets and made, so the two lists keep the order in which jobs
// were added. Signals only set caughtSignal, which the wait loop turns into a cancellation.
constexpr char Program[] = "velmaro-variants";
constexpr int ExitFailure = 1, ExitUsage = 2;

std::atomic<int> caughtSignal{0};
// Where the program's own messages go (see LibraryNoise).
FILE *messages = stderr;

// Only stores the number: printing or taking a lock here could deadlock with the code the signal
// interrupted.
void onSignal(int signal)
{
    caughtSignal = signal;
}

void usage(FILE *out)
{
    std::fprintf(out,
                 "Usage: %s [--tempo PERCENT]... [--name NAME] FILE\n"
                 "  or:  %s --import FILE... --into FOLDER\n"
                 "Make speed variants of FILE, pitch kept, beside it; or write audio files as\n"
                 "WAV files into FOLDER.\n\n"
                 "  -t, --tempo PERCENT  a variant at PERCENT %% of FILE's tempo (%d to %d);\n"
                 "                       give it once per variant\n"
                 "  -n, --name NAME      the variant's name (one tempo only); by default FILE's\n"
                 "                       variant number scaled, or PERCENT\n"
                 "  -i, --import         write each FILE as FOLDER/MUSIC.wav\n"
                 "  -o, --into FOLDER    where the imports go\n"
                 "  -h, --help           show this help and exit\n"
                 "      --version        show the version and exit\n\n"
                 "No file is ever replaced. Exit status: 0 when every file was made, 1 when one\n"
                 "or more could not be, 2 for a wrong command line (a tempo that is not a whole\n"
                 "number from %d to %d among them).\n",
                 Program, Program, Render::MinPercent, Render::MaxPercent, Render::MinPercent,
                 Render::MaxPercent);
}

// What went to standard output must have reached it: a full disk or a closed pipe is an error.
int finishOutput()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return 0;
    // Read before the next call can change it; it may be 0 when an earlier write set the stream's
    // error flag and this flush succeeded, hence EIO.
    const int error = errno;
    std::fprintf(stderr, "%s: write error: %s\n", Program, std::strerror(error ? error : EIO));
    return ExitFailure;
}

// Prints to stderr directly, since parse() runs before main() diverts it, and returns the status
// so that a caller can report and leave in one statement.
int usageError(const QByteArray &what)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", Program,
                 what.constData(), Program);
    return ExitUsage;
}

// Once the batch runs, the caller must hold main()'s printing lock; addJobs() calls it earlier,
// with no job started.
void complain(const Render::Failure &f)
{
    std::fprintf(messages, "%s: %s: %s\n", Program, f.path.constData(),
                 Render::englishReason(f).constData());
    std::fflush(messages);
}

struct Options
{
    QList<int> tempi;
    QByteArray name;
    // Tells an empty name given by the user from no name at all; the former still goes to
    // checkVariantName().
    bool hasName = false;
    bool import = false;
    QByteArray into;
    QByteArrayList files;
};

// A tempo is written with digits only: no sign, no blank before or after, nothing else.
bool parsePercent(const QByteArray &text, int &percent)
{
    // Nine digits, at most 999999999, fit an int, so toInt() can't overflow; leading zeros pass,
    // and 080 is 80.
    if (text.isEmpty() || text.size() > 9)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    percent = text.toInt();
    return true;
}

// Returns -1 when the command line is good, else the exit status.
int parse(int argc, char **argv, Options &o)
{
    bool onlyFiles = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        // A lone - counts as a file name, and so does everything after --.
        if (onlyFiles || !arg.startsWith('-') || arg == "-") {
            o.files << arg;
            continue;
        }
        QByteArray option = arg, value;
        bool inlineValue = false;
        // Only long options take = for a value: --tempo=80 splits into --tempo and 80, while -t=80
        // stays whole and ends as unrecognized.
        if (const qsizetype eq = arg.indexOf('='); arg.startsWith("--") && eq > 0) {
            option = arg.left(eq);
            value = arg.mid(eq + 1);
            inlineValue = true;
        }
        auto takeValue = [&]() -> bool {
            if (inlineValue)
                return true;
            if (i + 1 >= argc)
                return false;
            value = argv[++i];
            return true;
        };
        if (option == "--") {
            onlyFiles = true;
        } else if (option == "-h" || option == "--help") {
            usage(stdout);
            return finishOutput();
        } else if (option == "--version") {
            std::printf("%s (Velmaro) %s\n", Program, VELMARO_VERSION);
            return finishOutput();
        } else if (option == "-t" || option == "--tempo") {
            if (!takeValue())
                return usageError("option '" + option + "' requires an argument");
            int percent = 0;
            if (!parsePercent(value, percent))
                return usageError("invalid tempo '" + value + "'");
            if (percent < Render::MinPercent || percent > Render::MaxPercent)
                return usageError("invalid tempo '" + value + "': "
                                  + Render::englishReason(Render::Failure::of(
                                      Render::Problem::TempoOutOfRange, QByteArray())));
            o.tempi << percent;
        } else if (option == "-n" || option == "--name") {
            if (!takeValue())
                return usageError("option '" + option + "' requires an argument");
            o.name = value;
            o.hasName = true;
        } else if (option == "-i" || option == "--import") {
            o.import = true;
        } else if (option == "-o" || option == "--into") {
            if (!takeValue())
                return usageError("option '" + option + "' requires an argument");
            o.into = value;
        } else {
            return usageError("unrecognized option '" + arg + "'");
        }
    }
    if (o.import) {
        if (!o.tempi.isEmpty() || o.hasName)
            return usageError("--import takes no --tempo or --name");
        if (o.into.isEmpty())
            return usageError("--import needs --into FOLDER");
        if (o.files.isEmpty())
            return usageError("missing file operand");
        return -1;
    }
    if (!o.into.isEmpty())
        return usageError("--into goes with --import");
    if (o.files.size() != 1)
        return usageError(o.files.isEmpty() ? "missing file operand"
                                            : "extra operand '" + o.files.at(1) + "'");
    if (o.tempi.isEmpty())
        return usageError("missing --tempo PERCENT");
    if (o.hasName && o.tempi.size() != 1)
        return usageError("--name goes with a single --tempo");
    return -1;
}

// Adds the jobs, and their targets in the same order; a target refused before any work is told
// at once.
bool addJobs(const Options &o, Render::Batch &batch, QByteArrayList &targets)
{
    bool allGood = true;
    if (o.import) {
        const QByteArray folder = o.into.endsWith('/') ? o.into : o.into + '/';
        for (const QByteArray &file : o.files) {
            targets << Render::importTarget(file, folder);
            batch.addImport(file, targets.last());
        }
        return allGood;
    }
    const QByteArray &file = o.files.first();
    const Render::VariantOf source = Render::variantOf(file);
    const bool hasCue = ::access(Render::cueFileOf(file).constData(), F_OK) == 0;
    for (const int percent : o.tempi) {
        const QByteArray name =
            o.hasName ? o.name : Render::proposedVariantName(source.variant, percent);
        // A refused tempo adds neither job nor target, which keeps both in step: with 80, 90 and
        // 100 given and 90 refused, 100 is job 1 and targets[1].
        const Render::Failure refused =
            Render::checkVariantName(source.folder, source.music, name, hasCue);
        if (!refused.ok()) {
            complain(refused);
            allGood = false;
            continue;
        }
        // No separator is added after the folder, so source.folder has to end with its slash or be
        // empty.
        targets << source.folder + source.music + '_' + name + ".wav";
        batch.addVariant(file, targets.last(), percent);
    }
    return allGood;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    // Zero is also a final status, for --help and --version; only -1 lets the program go on.
    if (const int status = parse(argc, argv, o); status >= 0)
        return status;

    // Asked before LibraryNoise exists, as afterwards descriptor 2 would be the memory file and
    // not a terminal.
    const bool terminal = ::isatty(STDERR_FILENO);
    const LibraryNoise noise;
    messages = noise.out();
    // Guards messages, barShown and made, which the batch's callbacks and the end of main() share.
    std::mutex printing;
    bool barShown = false;
    std::atomic<bool> anyFailed{false};
    QByteArrayList targets;
    QList<bool> made;
    // Call with printing held. Goes back to the line's start and erases it, so that a message
    // doesn't mix with the remains of the bar.
    auto clearBar = [&] {
        if (barShown)
            std::fputs("\r\033[K", messages);
        barShown = false;
    };
    Render::Batch batch(
        [&](const Render::Progress &p) {
            if (!terminal)
                return;
            std::lock_guard lock(printing);
            std::fprintf(messages, "\r%s", progressLine(p, 30).constData());
            std::fflush(messages);
            barShown = true;
        },
        [&](int job, const Render::Failure &f) {
            if (f.ok()) {
                std::lock_guard lock(printing);
                made[job] = true;
            }
            // A cancelled job counts as failed but prints nothing, as the closing message covers
            // it; an earlier failure isn't reset by a later success.
            if (f.ok() || f.problem == Render::Problem::Cancelled) {
                anyFailed = anyFailed || !f.ok();
                return;
            }
            std::lock_guard lock(printing);
            clearBar();
            complain(f);
            anyFailed = true;
        });
    const bool allAdded = addJobs(o, batch, targets);
    // Sized before start(), since the callback writes made[job] by index and doesn't grow the
    // list.
    made = QList<bool>(targets.size(), false);

    // Installed before the start, so that once jobs run these signals cancel the batch instead of
    // ending the process by default.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    batch.start();
    while (!batch.wait(50)) {
        // The handler can't cancel by itself, so the flag is polled between waits; cancelAll() is
        // repeated each round until the batch is done.
        if (caughtSignal)
            batch.cancelAll();
    }
    std::lock_guard lock(printing);
    clearBar();
    if (noise.heard())
        std::fprintf(messages, "%s: warning: damaged audio data was passed over while decoding\n",
                     Program);
    if (const int signal = caughtSignal.load()) {
        QByteArrayList kept;
        for (qsizetype i = 0; i < targets.size(); ++i)
            if (made.at(i))
                kept << targets.at(i);
        if (kept.isEmpty())
            std::fprintf(messages, "%s: cancelled; no file left behind\n", Program);
        else
            std::fprintf(messages,
                         "%s: cancelled; made before that: %s; no other file left behind\n",
                         Program, kept.join(", ").constData());
        // The shell's convention for death by signal: SIGINT, 2, gives 130 and SIGTERM, 15, gives
        // 143. It is returned even if every file was made.
        return 128 + signal;
    }
    // allAdded covers targets refused before the start, which have no job to report through
    // anyFailed.
    return allAdded && !anyFailed ? 0 : ExitFailure;
}
