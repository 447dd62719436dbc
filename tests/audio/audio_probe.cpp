// SPDX-License-Identifier: GPL-3.0-or-later
// A player in a process of its own, for what a test cannot do inside its own process: play
// against another audio server (or none: the server connection is made once per process), and
// end the process while a music plays.
//
//   audio_probe open FILE          prints "OPENED" or "ERROR <message>"
//   audio_probe play FILE MS       plays MS ms, printing "POS <position> <playing>" every 20 ms,
//                                  then "LAST <recorded error>"
//   audio_probe exit FILE          plays 150 ms, then ends the way the program does
//   audio_probe serve FILE         opens FILE, then follows commands from stdin, one a line, each
//                                  answered by one line: "open" (OPENED or ERROR <message>),
//                                  "play", "stop", "close" (DONE, or ERROR <message>), "state"
//                                  (STATE <position> <playing> <recorded error>), "quit"
#include "audio/mediaplayer.h"
#include "audio/shutdown.h"
#include "toolkit/error.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>
#include <iostream>
#include <string>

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

void answer(const QString &line)
{
    std::printf("%s\n", qPrintable(QString(line).replace(u'\n', u' ')));
    std::fflush(stdout);
}

// The player as the window drives it, one command at a time, so that a test can change the
// audio server between them.
void serve(Audio::TMediaPlayer &player)
{
    for (std::string command; std::getline(std::cin, command) && command != "quit";) {
        QCoreApplication::processEvents();
        try {
            if (command == "open") {
                player.Open();
                answer(QStringLiteral("OPENED"));
                continue;
            }
            if (command == "play")
                player.Play();
            else if (command == "stop")
                player.Stop();
            else if (command == "close")
                player.Close();
            if (command == "state") {
                player.poll();
                answer(QStringLiteral("STATE %1 %2 %3")
                           .arg(player.Position())
                           .arg(player.Mode() == Audio::MediaMode::Playing ? 1 : 0)
                           .arg(player.lastError()));
            } else {
                answer(QStringLiteral("DONE"));
            }
        } catch (const Toolkit::Error &e) {
            answer(QStringLiteral("ERROR ") + e.message());
        }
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
        } else if (scenario == "serve") {
            serve(player);
        } else if (scenario != "open") {
            result = 2;
        }
        Audio::shutdownAudio();
    }
    return result;
}
