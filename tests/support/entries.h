// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <linux/capability.h>

// Entries that are neither plain files nor folders, made on demand by the tests.
bool makeFifo(const QByteArray &path);
// A Unix socket bound to path; the socket file stays after the socket is closed.
bool makeSocket(const QByteArray &path);
bool makeSymlink(const QByteArray &target, const QByteArray &path);

// Makes a folder unreadable while it lives. Root reads every folder whatever its mode, so this
// thread also gives up, for as long, the privileges that let it.
class UnreadableFolder
{
public:
    explicit UnreadableFolder(const QByteArray &path);
    ~UnreadableFolder();
    UnreadableFolder(const UnreadableFolder &) = delete;
    UnreadableFolder &operator=(const UnreadableFolder &) = delete;

    // Whether opening the folder now fails.
    bool isValid() const;

private:
    QByteArray m_path;
    bool m_capsSaved = false;
    __user_cap_data_struct m_caps[_LINUX_CAPABILITY_U32S_3] = {};
};
