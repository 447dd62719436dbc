// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QObject;

// A part of the program built as a module of its own (its libraries loaded only with it), by
// its file's name ("velmaro-phone"): found beside the program in a build tree, else in the
// installed modules' folder (VELMARO_MODULE_DIR from the program's folder), and loaded with
// every symbol resolved at once. The module's root object (its factory), or null with the
// reason in French in *why. A module once loaded stays.
QObject *loadModule(const QString &name, QString *why);
// The same, as if the program were in programFolder.
QObject *loadModuleFor(const QString &programFolder, const QString &name, QString *why);
