// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// Makes a file unreadable to the calling thread while it lives: its permission bits go to 000
// and, for root (whom the bits do not stop), the thread gives up the two capabilities that
// pass over them. Other threads, and the capabilities themselves, are as before afterwards.
// isUnreadable() is false when the file still opens for reading; the test then skips.
class UnreadableFile
{
public:
    explicit UnreadableFile(const QByteArray &path);
    ~UnreadableFile();
    UnreadableFile(const UnreadableFile &) = delete;
    UnreadableFile &operator=(const UnreadableFile &) = delete;

    bool isUnreadable() const { return m_unreadable; }

private:
    QByteArray m_path;
    unsigned m_mode = 0;
    bool m_modeSet = false;
    bool m_capsDropped = false;
    bool m_unreadable = false;
};
