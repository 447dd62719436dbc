// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>

#include <optional>

// What a file holds; nothing when it cannot be opened.
std::optional<QByteArray> fileContents(const QByteArray &path);

// Every entry below a folder ("x/", or empty for the working directory), keyed by its path
// relative to that folder, names as the kernel spells them: a file as "file:" + its contents,
// a folder as "folder", a symbolic link as "link:" + where it points.
QMap<QByteArray, QByteArray> entriesBelow(const QByteArray &folder);

// Removes a folder and all it holds, whatever bytes its names are made of (Qt's own removal
// goes through QString and can miss names that are not UTF-8).
void removeTree(const QByteArray &folder);
