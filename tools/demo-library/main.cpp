// SPDX-License-Identifier: GPL-3.0-or-later
// velmaro-demo-library OUTPUT_FOLDER: writes a small demo music library for the player.

#include "demolibrary.h"

#include <QByteArray>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2 || argv[1][0] == '\0') {
        std::fprintf(stderr, "usage: velmaro-demo-library OUTPUT_FOLDER\n");
        return 2;
    }
    QByteArray error;
    if (!writeDemoLibrary(argv[1], error)) {
        std::fprintf(stderr, "velmaro-demo-library: %s\n", error.constData());
        return 1;
    }
    std::printf("Demo library written into %s\n", argv[1]);
    return 0;
}
