// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace FsWorker {

// Whether a listing that failed with errno error is told: a shared folder that stalls, loses its
// connection, its server or its handle, or a read error. A folder that is missing or refused
// stays silent, as it always was.
bool isTold(int error);

// The sentence for it, naming the folder by its last part: « Le dossier partagé « Ecole » ne
// répond pas (délai dépassé). » for ETIMEDOUT. folder is a path as the tree gives it ("A/Ecole/").
QString failureText(const QByteArray &folder, int error);

} // namespace FsWorker
