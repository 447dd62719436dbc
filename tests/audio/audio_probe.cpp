// A player in a process of its own, for what a test cannot do inside its own process: play
// against another audio server (or none: the server connection is made once per process), and
// end the process while a music plays.
//
//   audio_probe open FILE          prints "OPENED" or "ERROR <message>"
//   audio_probe play FILE MS       plays MS ms, printing "POS <position> <playing>" every 20 ms,
//                                  then "LAST <recorded error>"
//   audio_probe exit FILE          plays 150 ms, then ends the way the program does
#include "audio/mediaplayer.h"
#include "audio/shutdown.h"
#include "toolkit/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

namespace {

void runFor(int ms, const std::function<void()> &step)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        step();
        QThread::msleep(20);
    }
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QByteArray scenario = argv[1];
    int result = 0;
    {
        Audio::TMediaPlayer player;
        player.setFileName(argv[2]);
        try {
            player.Open();
        } catch (const Toolkit::Error &e) {
            std::printf("ERROR %s\n", qPrintable(QString(e.message()).replace(u'\n', u' ')));
            std::fflush(stdout);
            Audio::shutdownAudio();
            return 0;
        }
        std::printf("OPENED\n");
        std::fflush(stdout);
        if (scenario == "play") {
            player.Play();
            runFor(argc > 3 ? atoi(argv[3]) : 1000, [&] {
                player.poll();
                std::printf("POS %d %d\n", player.Position(),
                            player.Mode() == Audio::MediaMode::Playing ? 1 : 0);
                std::fflush(stdout);
            });
            std::printf("LAST %s\n", qPrintable(player.lastError()));
        } else if (scenario == "exit") {
            player.Play();
            runFor(150, [] {});
        } else if (scenario != "open") {
            result = 2;
        }
        Audio::shutdownAudio();
    }
    return result;
}
