// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QTemporaryDir>

// The desktop files as `cmake --install` lays them out, installed alone (component
// velmaro-desktop) from this build into a temporary prefix.
class InstalledDesktop
{
public:
    InstalledDesktop();

    // Empty when the install went through, else what went wrong.
    QString whyNot() const { return m_whyNot; }
    QString prefix() const { return m_dir.path(); }
    // A path below the prefix, such as "share/applications/x.desktop".
    QString path(const QString &relative) const { return m_dir.filePath(relative); }

private:
    QTemporaryDir m_dir;
    QString m_whyNot;
};
