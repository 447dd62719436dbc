// SPDX-License-Identifier: GPL-3.0-or-later
#include "installeddesktop.h"

#include <QProcess>

// Runs `cmake --install` for the one component as soon as the object is built, and reports a
// failure as text in m_whyNot instead of throwing, so a caller has to look at whyNot() before it
// uses a path.
InstalledDesktop::InstalledDesktop()
{
    if (!m_dir.isValid()) {
        m_whyNot = QStringLiteral("no temporary folder");
        return;
    }
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    // A DESTDIR left in the caller's environment would send the files elsewhere.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DESTDIR"));
    install.setProcessEnvironment(env);
    install.start(QStringLiteral(VELMARO_CMAKE_COMMAND),
                  {QStringLiteral("--install"), QStringLiteral(VELMARO_BUILD_DIR),
                   QStringLiteral("--component"), QStringLiteral("velmaro-desktop"),
                   QStringLiteral("--prefix"), m_dir.path()});
    // The fixed text in front keeps m_whyNot non-empty even when cmake never started or printed
    // nothing.
    if (!install.waitForFinished(60000) || install.exitStatus() != QProcess::NormalExit
        || install.exitCode() != 0)
        m_whyNot =
            QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(install.readAll());
}
