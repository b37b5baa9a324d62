#include "console/dialogs/directory_dialog_host.h"

#include <QPainter>

#include <array>

#include "console/model/shared_pictures.h"

namespace console {

QPixmap TDirectoryDialogHost::Picture(const TSharedPicture* picture) const {
    return DrawnPicture(picture);
}

QPixmap DrawnPicture(const TSharedPicture* picture) {
    if (!picture)
        return {};
    static const std::array<QColor, 8> colours = {QColor(0x2E, 0x7D, 0x32), QColor(0xC6, 0x28, 0x28),
                                                  QColor(0x15, 0x65, 0xC0), QColor(0xEF, 0x6C, 0x00),
                                                  QColor(0x6A, 0x1B, 0x9A), QColor(0x00, 0x83, 0x8F),
                                                  QColor(0x5D, 0x40, 0x37), QColor(0x61, 0x61, 0x61)};
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = colours[static_cast<size_t>(picture->Index) % colours.size()];
    painter.setPen(colour.darker(140));
    painter.setBrush(colour);
    // Directory pictures are round, call and held-call pictures square.
    if (picture->List == ImageList::DirectoryImageList)
        painter.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    else
        painter.drawRoundedRect(QRectF(1.5, 1.5, 13, 13), 3, 3);
    QFont font = painter.font();
    font.setPixelSize(9);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::number(picture->Index % 100));
    return pixmap;
}

} // namespace console
