// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>

// The texts of a list, first to last: the rows of a list box (Items) or the texts of a string
// list (Strings), as bytes.
template<typename List> QByteArrayList rows(const List &list)
{
    QByteArrayList out;
    for (int i = 0; i < list.Count(); ++i) {
        if constexpr (requires { list.Items(i); })
            out << list.Items(i);
        else
            out << list.Strings(i);
    }
    return out;
}
