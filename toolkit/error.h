// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace Toolkit {

// An error raised by the program or its controls inside a handler. It leaves the handler where
// it was raised and is shown by the top-level error display; the event loop then goes on.
class Error : public std::exception
{
public:
    explicit Error(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) { }
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

// A list index outside the items.
class ListIndexError : public Error
{
public:
    explicit ListIndexError(int index);
};

// A character position outside a text.
class RangeError : public Error
{
public:
    RangeError();
};

// The message box text of an error: a "." is appended when the message is not empty and its
// last character comes after "." in code order.
QString errorDisplayText(const QString &message);

// The application's title: the program file's name without its folder, cut before its first
// ".", every letter after the first in lower case.
QString applicationTitle(const QString &programPath);

// Shows an error modally: its text, the application's title, one OK button, the error icon.
void showError(const QString &message);

} // namespace Toolkit
