// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Plain, slow restatements of the program's rules, written straight from their description and
// sharing no code with the program, for the fuzz targets to hold the program against.
namespace Model {

// A cue file as text mode reads it: each carriage return right before a line feed is dropped.
QByteArray textMode(QByteArrayView bytes);

// The entries of a cue text, read by read: up to 254 characters, stopping after a line feed,
// which is then dropped.
QByteArrayList cueEntries(QByteArrayView text);

// One cue entry: blanks, tabs, the time in tenths, blanks, tabs, then the caption. A time that
// 32-bit milliseconds do not hold is 2147483647 ms.
struct Cue
{
    int time = 0;
    QByteArray caption;
};
Cue parseCue(QByteArrayView entry);

// Whether a name matches a file search pattern: "*" is any run, "*.*" every name, and the part
// of the pattern from its last "." (when no "*" follows it) ignores ASCII letter case. Nothing
// when the comparison would cost too much to be worth it.
std::optional<bool> matches(QByteArrayView pattern, QByteArrayView name);

// Whether the bytes are well-formed UTF-8: shortest forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(QByteArrayView bytes);

// The bytes read as Windows-1252, one character each (the five unassigned bytes as the C1
// controls of the same value).
QString windows1252(QByteArrayView bytes);

} // namespace Model
