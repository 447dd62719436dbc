// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

// The first existing file wins, the program's own folder before the modules' one; an empty result
// means neither has it.
QString moduleFile(const QString &programFolder, const QString &name)
{
    const QDir program(programFolder);
    const QString file = name + QStringLiteral(".so");
    for (const QString &candidate :
         {program.filePath(file),
          program.filePath(QStringLiteral(VELMARO_MODULE_DIR "/") + file)}) {
        if (QFileInfo::exists(candidate))
            return QDir::cleanPath(candidate);
    }
    return {};
}

} // namespace

QObject *loadModule(const QString &name, QString *why)
{
    return loadModuleFor(QCoreApplication::applicationDirPath(), name, why);
}

QObject *loadModuleFor(const QString &programFolder, const QString &name, QString *why)
{
    const QString file = moduleFile(programFolder, name);
    // *why is written only on failure, so callers must pass a valid pointer and test the returned
    // object, not the text.
    if (file.isEmpty()) {
        *why = QStringLiteral("le module %1 est introuvable").arg(name);
        return nullptr;
    }
    // Destroying the loader does not unload the module, so the root object outlives this function.
    QPluginLoader loader(file);
    // A symbol missing from the program fails here, not at its first call.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    // Loads the library if needed, which is why the hints are set before.
    QObject *root = loader.instance();
    if (!root)
        *why = QStringLiteral("le module %1 ne se charge pas (%2)").arg(file, loader.errorString());
    return root;
}
