// SPDX-License-Identifier: GPL-3.0-or-later
#include "modules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>

namespace {

QString moduleFile(const QString &name)
{
    const QDir program(QCoreApplication::applicationDirPath());
    // VELMARO_MODULE_DIR: the installed folder, relative to the installed program's.
    for (const QString &file : {program.filePath(name + QStringLiteral(".so")),
                                program.filePath(QStringLiteral(VELMARO_MODULE_DIR "/") + name
                                                 + QStringLiteral(".so"))}) {
        if (QFileInfo::exists(file))
            return QDir::cleanPath(file);
    }
    return {};
}

} // namespace

QObject *loadModule(const QString &name, QString *why)
{
    const QString file = moduleFile(name);
    if (file.isEmpty()) {
        *why = QStringLiteral("le module %1 est introuvable à côté du programme").arg(name);
        return nullptr;
    }
    QPluginLoader loader(file);
    // A symbol missing from the program fails here, not at its first call.
    loader.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    QObject *root = loader.instance();
    if (!root)
        *why = QStringLiteral("le module %1 ne se charge pas (%2)").arg(file, loader.errorString());
    return root;
}
