// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

class PhoneRemote;
class QCheckBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

// "Télécommande par téléphone": a small window beside the main one (never modal) with the
// switch, the code a phone scans, its address as text and the phones paired so far.
class PhoneWindow : public QWidget
{
    Q_OBJECT
public:
    PhoneWindow(PhoneRemote &remote, QWidget *owner);

    // Beside the main window rather than over its lines: below the plan's line (planLine, on
    // the screen), at the window's right edge, inside the screen.
    void placeBeside(const QRect &mainWindow, const QRect &planLine, const QRect &screen);

private:
    void refresh();

    PhoneRemote &m_remote;
    QCheckBox *m_switch;
    QLabel *m_code;
    QLabel *m_address;
    QLabel *m_codeNeeded;
    QLabel *m_message;
    QLabel *m_phonesTitle;
    QVBoxLayout *m_phones;
    QPushButton *m_forgetAll;
    QPushButton *m_close;
    QString m_shownUrl;
};
