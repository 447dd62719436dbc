// SPDX-License-Identifier: GPL-3.0-or-later
#include "qrimage.h"

#include <qrencode.h>

#include <memory>

QImage qrImage(const QString &text, int moduleSize)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits. It returns null for text
    // that is empty or too long, and unique_ptr then skips the free.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code || moduleSize <= 0)
        return {};
    constexpr int Margin = 4;
    // 21 modules become 29 with a margin on both sides.
    const int modules = code->width + 2 * Margin;
    QImage image(modules * moduleSize, modules * moduleSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit tells black from white; the others describe the module's role.
            if (!(code->data[y * code->width + x] & 1))
                continue;
            for (int dy = 0; dy < moduleSize; ++dy) {
                auto *line =
                    reinterpret_cast<QRgb *>(image.scanLine((y + Margin) * moduleSize + dy));
                for (int dx = 0; dx < moduleSize; ++dx)
                    line[(x + Margin) * moduleSize + dx] = qRgb(0, 0, 0);
            }
        }
    }
    return image;
}
