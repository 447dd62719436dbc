// SPDX-License-Identifier: GPL-3.0-or-later
#include "tapnotice.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

// Builds a one-row notice that sits outside any layout and follows the widget given as m_above.
// offer() writes the count, places the notice and shows it; after that the event filter places it
// again when m_above moves or changes size. Closing deletes the object, so a pointer to it must
// not be kept past that.
TapNotice::TapNotice(QWidget *window, QWidget *above)
    : QFrame(window)
    , m_above(above)
{
    setObjectName(QStringLiteral("TapNotice"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    setAttribute(Qt::WA_NoMousePropagation);
    // Gone once read: the window is again what it was before any press of Temps.
    setAttribute(Qt::WA_DeleteOnClose);
    text = new QLabel(this);
    text->setTextFormat(Qt::PlainText);
    openButton = new QPushButton(QStringLiteral("Textes de la musique…"), this);
    closeButton = new QPushButton(QStringLiteral("Fermer"), this);
    for (QPushButton *b : {openButton, closeButton})
        b->setAutoDefault(false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 2, 6, 2);
    row->addWidget(text);
    row->addWidget(openButton);
    row->addWidget(closeButton);
    connect(openButton, &QPushButton::clicked, this, [this] {
        // Deletion on close is deferred to the event loop, so the object still exists when the
        // signal is emitted on the next line.
        close();
        Q_EMIT openRequested();
    });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
    m_above->installEventFilter(this);
    hide();
}

void TapNotice::offer(int taps)
{
    text->setText(taps == 1 ? QStringLiteral("1 temps noté pendant l'écoute.")
                            : QStringLiteral("%1 temps notés pendant l'écoute.").arg(taps));
    place();
    show();
    raise();
}

void TapNotice::place()
{
    const QSize size = sizeHint();
    const int width = qMin(size.width(), m_above->width());
    // m_above's x and y are relative to its own parent, so it must be a direct child of the same
    // window. With m_above at y 400 and a height of 30, the notice starts at 368 and leaves a gap
    // of 2 pixels.
    setGeometry(m_above->x(), m_above->y() - size.height() - 2, width, size.height());
}

bool TapNotice::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_above && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        place();
    return QFrame::eventFilter(watched, event);
}
