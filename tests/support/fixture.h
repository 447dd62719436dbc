// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QTemporaryDir>

// A temporary folder tree for one test, made current while it lives so that the program's
// relative paths resolve inside it. Paths are byte strings ("/" separated); a path that ends
// in "/" is a folder, anything else a file (its parent folders are made as needed).
class TreeFixture
{
public:
    explicit TreeFixture(const QByteArrayList &paths = {});
    ~TreeFixture();
    TreeFixture(const TreeFixture &) = delete;
    TreeFixture &operator=(const TreeFixture &) = delete;

    bool isValid() const { return m_valid; }
    QByteArray root() const { return m_root; }

    void add(const QByteArray &path, const QByteArray &contents = QByteArray());
    void addFolder(const QByteArray &path);
    void remove(const QByteArray &path);
    // Every regular file below the root, relative and sorted byte for byte.
    QByteArrayList files() const;
    // The same but the beat files (and their temporaries), which the window writes in the
    // background for each piece it is given.
    QByteArrayList filesButBeats() const;
    QByteArray contents(const QByteArray &path) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_root;
    QByteArray m_previous;
    bool m_valid = false;
};
