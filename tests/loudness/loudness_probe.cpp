// SPDX-License-Identifier: GPL-3.0-or-later
// The loudness of a recording, for the end-to-end tests that judge levels at the audio
// server's monitor: measured by the program's own meter (libebur128), not by the test.
//
//   loudness_probe FILE    prints "LUFS <integrated> DBTP <true peak>" (two decimals; "-inf"
//                          for silence), or "ERROR <message>" and exits with 1
#include <loudness/failure.h>
#include <loudness/measure.h>

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: loudness_probe FILE\n");
        return 2;
    }
    Loudness::Measurement measured;
    const Loudness::Failure failed =
        Loudness::measureFile(QFile::encodeName(QString::fromLocal8Bit(argv[1])), measured);
    if (!failed.ok()) {
        std::printf("ERROR %s\n", qPrintable(Loudness::frenchMessage(failed)));
        return 1;
    }
    std::printf("LUFS %.2f DBTP %.2f\n", measured.integratedLufs, measured.truePeakDbtp);
    return 0;
}
