// SPDX-License-Identifier: GPL-3.0-or-later
#include "phonewindow.h"

#include "phoneremote.h"
#include "qrimage.h"

#include <toolkit/guard.h>

#include <algorithm>

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

namespace {
// With the margin qrImage() adds, a code of 29 modules a side is drawn (29 + 8) * 6 = 222 pixels
// wide.
constexpr int ModulePixels = 6;
// Beside a window's title: its icon and the frame's buttons.
constexpr int TitleRoom = 160;
constexpr int Gap = 8;
// Height set aside for the frame in placeBeside().
constexpr int FrameRoom = 32;
} // namespace

PhoneWindow::PhoneWindow(PhoneRemote &remote, QWidget *owner)
    : QWidget(owner, Qt::Window)
    , m_remote(remote)
{
    setObjectName(QStringLiteral("PhoneWindow"));
    setWindowTitle(tr("Télécommande par téléphone"));
    // Closing only hides the window: PhoneRemote keeps it and shows the same one again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto *layout = new QVBoxLayout(this);
    // As large as what it shows, whatever it shows: the code is never squeezed or covered.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_switch = new QCheckBox(tr("Activer la télécommande par téléphone"), this);
    layout->addWidget(m_switch);
    auto *help = new QLabel(tr("Scannez ce code avec l'appareil photo du téléphone, sur le même "
                               "réseau Wi-Fi que cet ordinateur. Chaque code ne sert qu'une fois."),
                            this);
    help->setWordWrap(true);
    layout->addWidget(help);
    m_code = new QLabel(this);
    m_code->setAccessibleName(tr("Code à scanner"));
    m_code->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_code);
    m_address = new QLabel(this);
    m_address->setAccessibleName(tr("Adresse"));
    m_address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_address->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_address);
    // The code carries a secret the address above lacks.
    m_codeNeeded = new QLabel(tr("Cette adresse seule n'appaire pas un téléphone : il faut "
                                 "scanner le code."),
                              this);
    m_codeNeeded->setWordWrap(true);
    m_codeNeeded->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_codeNeeded);
    m_message = new QLabel(this);
    m_message->setAccessibleName(tr("État de la télécommande"));
    m_message->setWordWrap(true);
    layout->addWidget(m_message);
    m_phonesTitle = new QLabel(this);
    layout->addWidget(m_phonesTitle);
    // The rows have a layout of their own, so refresh() can empty and refill it without touching
    // the widgets around it.
    m_phones = new QVBoxLayout;
    layout->addLayout(m_phones);
    m_forgetAll = new QPushButton(tr("Oublier tous les téléphones"), this);
    layout->addWidget(m_forgetAll);
    m_close = new QPushButton(tr("Fermer"), this);
    layout->addWidget(m_close, 0, Qt::AlignRight);
    // Wide enough for the whole title in the frame, beside the frame's own buttons.
    QFont titleFont = font();
    titleFont.setBold(true);
    // The window takes its size from its content, so this label's minimum width sets the least
    // width of the whole window. Bold is measured in case the frame draws its title that way.
    help->setMinimumWidth(QFontMetrics(titleFont).horizontalAdvance(windowTitle()) + TitleRoom);

    connect(m_switch, &QCheckBox::toggled, this,
            Toolkit::guarded([this](bool on) { m_remote.setOn(on); }));
    connect(m_forgetAll, &QPushButton::clicked, this,
            Toolkit::guarded([this] { m_remote.forgetAll(); }));
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(&m_remote, &PhoneRemote::changed, this, &PhoneWindow::refresh);
    // Fills the labels left empty above. It uses every widget, so it can only run once all of them
    // exist.
    refresh();
}

void PhoneWindow::refresh()
{
    const bool on = m_remote.isOn();
    {
        // Unblocked, setChecked() would emit toggled() and call setOn() from here. After a failed
        // start that would be setOn(false), whose stop() clears the very problem this refresh is
        // about to show.
        const QSignalBlocker quiet(m_switch);
        m_switch->setChecked(on);
    }
    const QString url = m_remote.pairingUrl();
    // changed() also comes for phones and messages, so the code is drawn again only for a new
    // address. Switched off, the address is empty and the null pixmap brings the minimum size back
    // to zero.
    if (url != m_shownUrl) {
        m_shownUrl = url;
        const QPixmap code =
            url.isEmpty() ? QPixmap() : QPixmap::fromImage(qrImage(url, ModulePixels));
        m_code->setPixmap(code);
        // Whole, or a phone cannot read it.
        m_code->setMinimumSize(code.size());
    }
    // A hidden widget takes no room in the layout, so the window shrinks while the remote is off.
    m_code->setVisible(on);
    m_codeNeeded->setVisible(on);
    m_address->setText(on ? m_remote.address() : tr("La télécommande par téléphone est arrêtée."));
    const QString message = m_remote.message();
    m_message->setText(message);
    m_message->setVisible(!message.isEmpty());

    // takeAt() hands over ownership, so each item is deleted here. Deleting a layout does not
    // delete its widgets, hence the inner loop.
    while (QLayoutItem *item = m_phones->takeAt(0)) {
        if (QLayout *row = item->layout()) {
            // Later: the row's own button may be the one being pressed.
            while (QLayoutItem *inner = row->takeAt(0)) {
                if (QWidget *widget = inner->widget()) {
                    // Hidden at once, since deleteLater() leaves the widget alive until control is
                    // back in the event loop and it would show among the new rows.
                    widget->hide();
                    widget->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
    QWidget *previous = m_switch; // Tab: the switch, each phone's "Oublier", then the rest
    const QList<Phone::SessionInfo> phones = m_remote.phones();
    m_phonesTitle->setText(phones.isEmpty() ? tr("Aucun téléphone appairé.")
                                            : tr("Téléphones appairés :"));
    for (const Phone::SessionInfo &phone : phones) {
        QString name = tr("Téléphone %1").arg(phone.number);
        if (!phone.kind.isEmpty())
            name += QStringLiteral(" (%1)").arg(phone.kind);
        auto *row = new QHBoxLayout;
        auto *label = new QLabel(name, this);
        auto *forget = new QPushButton(tr("Oublier"), this);
        forget->setAccessibleName(tr("Oublier %1").arg(name));
        // Copied for the lambda, which outlives the list. The id is what forget() takes; the
        // number is only shown.
        const int id = phone.id;
        connect(forget, &QPushButton::clicked, this,
                Toolkit::guarded([this, id] { m_remote.forget(id); }));
        row->addWidget(label, 1);
        row->addWidget(forget);
        m_phones->addLayout(row);
        // New buttons join the end of the Tab chain, so it is relinked at each refresh. Two phones
        // give switch, first, second, forget all, close.
        setTabOrder(previous, forget);
        previous = forget;
    }
    setTabOrder(previous, m_forgetAll);
    setTabOrder(m_forgetAll, m_close);
    m_forgetAll->setEnabled(!phones.isEmpty());
}

void PhoneWindow::placeBeside(const QRect &mainWindow, const QRect &planLine, const QRect &screen)
{
    // Before it is first shown the window has not been laid out, and size() would not yet match
    // its content.
    adjustSize();
    // The frame the window manager adds is not known before the window is shown.
    const QSize size = this->size() + QSize(0, FrameRoom);
    // QRect's right() and bottom() are the last pixel inside, hence the + 1. With right() at 899
    // and a width of 300, x is 900 - 8 - 300 = 592.
    QPoint at(mainWindow.right() + 1 - Gap - size.width(), planLine.bottom() + 1 + Gap);
    // Whole on the screen comes first.
    at.setX(std::clamp(at.x(), screen.left(),
                       std::max(screen.left(), screen.right() + 1 - size.width())));
    // In both directions the inner max() keeps the upper limit from falling below the lower one,
    // which std::clamp does not allow. A window 1200 high on a screen of 1080 from 0 would have
    // -120 as its limit; it gets 0, so its top stays visible.
    at.setY(std::clamp(at.y(), screen.top(),
                       std::max(screen.top(), screen.bottom() + 1 - size.height())));
    move(at);
}
