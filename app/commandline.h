// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

// What the command line asks of the program: velmaro [PROGRAMME], with --help and --version,
// and Qt's own options (-platform, -display, -style...) let through to the application object.
struct CommandLine
{
    QByteArray plan; // the plan to open, as given (bytes); empty: none
    std::optional<int> exitCode; // set: the program ends now with it (help, version, an error)
};

// Reads argv before any window or display: --help and --version print to standard output,
// an unknown option or a second file prints a French usage error to standard error (exit 2).
CommandLine readCommandLine(int argc, char **argv);
