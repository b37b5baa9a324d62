/*
 * Paints the console's small pictures in code and keeps each one after its first use. Picture
 * turns a shared picture into a key of list and index; on a miss, lookOf chooses colour, shape and
 * mark, draw paints them, and the map stores the bitmap. The map is filled from const methods
 * without a lock, so calls must stay on one thread. Qt needs its GUI application object before a
 * pixmap is made, so the first request must come after that.
 */
#include "console/pictures/console_pictures.h"

#include <QPainter>

#include <iterator>

#include "console/model/display_objects.h"

namespace console {

namespace {

// The switch in draw has no default, so a new shape needs its own case there; without one only the
// mark, if any, would be painted.
enum class Shape { Lamp, Envelope, Note, Badge, SortMarker };

// The colour is the fill; draw derives the outline from it.
struct Look {
    QColor colour;
    Shape shape;
    char mark; // drawn on the shape; 0 for none
};

// The directory image list, in the order of DirectoryPicture.
const Look kDirectoryLooks[] = {
    {QColor(0x9e, 0x9e, 0x9e), Shape::Lamp, 0},     // Idle
    {QColor(0xc6, 0x28, 0x28), Shape::Lamp, '-'},   // DoNotDisturb
    {QColor(0x15, 0x65, 0xc0), Shape::Lamp, '>'},   // Forwarded
    {QColor(0x0d, 0x47, 0xa1), Shape::Lamp, '>'},   // ForwardedActive
    {QColor(0xf9, 0xa8, 0x25), Shape::Lamp, 0},     // OffHook
    {QColor(0xef, 0x6c, 0x00), Shape::Lamp, 'o'},   // RingingOut
    {QColor(0xef, 0x6c, 0x00), Shape::Lamp, 'i'},   // RingingIn
    {QColor(0x2e, 0x7d, 0x32), Shape::Lamp, 0},     // Connected
    {QColor(0x21, 0x21, 0x21), Shape::Lamp, 'x'},   // DeviceFailed
    {QColor(0xc6, 0x28, 0x28), Shape::Lamp, 'x'},   // Failed
    {QColor(0x6a, 0x1b, 0x9a), Shape::Lamp, 'h'},   // OnHold
    {QColor(0xc6, 0x28, 0x28), Shape::Lamp, 0},     // Busy
    {QColor(0xf9, 0xa8, 0x25), Shape::Envelope, 0}, // MessageWaiting
    {QColor(0xbd, 0xbd, 0xbd), Shape::Envelope, 0}, // MessageNone
    {QColor(0xef, 0x6c, 0x00), Shape::Envelope, 0}, // MessageWaiting2
    {QColor(0x2e, 0x7d, 0x32), Shape::Envelope, 0}, // MessageActive
    {QColor(0xff, 0xee, 0x58), Shape::Note, 0},     // Notes
    {QColor(0xff, 0xb3, 0x00), Shape::Note, '!'},   // NotesKeyword
    {QColor(0x00, 0x83, 0x8f), Shape::Badge, 'A'},  // Alternates
    {QColor(0xc6, 0x28, 0x28), Shape::Badge, 'M'},  // MeetingBusy
    {QColor(0x2e, 0x7d, 0x32), Shape::Badge, 'M'},  // MeetingFree
    {QColor(0x5d, 0x40, 0x37), Shape::Badge, 'H'},  // Home
    {QColor(0x37, 0x47, 0x4f), Shape::Badge, 'M'},  // Mobile
    {QColor(0x15, 0x65, 0xc0), Shape::Badge, 'B'},  // Business
    {QColor(0x54, 0x6e, 0x7a), Shape::Badge, 'F'},  // Fax
    {QColor(0x78, 0x90, 0x9c), Shape::Badge, 'P'},  // Pager
    {QColor(0xc6, 0x28, 0x28), Shape::Lamp, '>'},   // PresenceUnavailableRedirect
    {QColor(0x2e, 0x7d, 0x32), Shape::Lamp, '>'},   // PresenceAvailableRedirect
    {QColor(0xc6, 0x28, 0x28), Shape::Lamp, 'p'},   // PresenceUnavailable
    {QColor(0x2e, 0x7d, 0x32), Shape::Lamp, 'p'},   // PresenceAvailable
    {QColor(0x6a, 0x1b, 0x9a), Shape::Badge, 'S'},  // AssistantLink
    {QColor(0x00, 0x83, 0x8f), Shape::Badge, 'A'},  // AlternateLink
    {QColor(0x15, 0x65, 0xc0), Shape::Badge, 'R'},  // RedirectLink
};

// Chooses the look for an entry. A directory index past the end of the table does not read beyond
// it but falls through to the numbered badge at the end. There, index 12 gives hue 12 * 47 = 564,
// less 360 = 204, and the mark '2'; since only the last digit is shown, 2 and 12 differ by hue
// alone.
Look lookOf(ImageList list, int index) {
    if (list == ImageList::DirectoryImageList && index >= 0 &&
        index < static_cast<int>(std::size(kDirectoryLooks)))
        return kDirectoryLooks[index];
    // This test must come before the general badge, which would otherwise show entry 9 of this
    // list as a '9'.
    if (list == ImageList::IntCallStateImageList && index == kSortMarkerPicture)
        return {QColor(0x42, 0x42, 0x42), Shape::SortMarker, 0};
    // The call lists' indicators: one hue per entry.
    return {QColor::fromHsv((index * 47) % 360, 160, 200), Shape::Badge, static_cast<char>('0' + index % 10)};
}

QPixmap draw(const Look& look) {
    const int s = TConsolePictures::kSize;
    QPixmap pixmap(s, s);
    // A new pixmap's content is undefined until filled, and it must be filled before the painter
    // opens on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is the fill at two thirds of its brightness, which sets pale shapes off from a
    // pale background.
    p.setPen(look.colour.darker(150));
    p.setBrush(look.colour);
    switch (look.shape) {
    case Shape::Lamp:
        // With s = 16 the circle spans 2.5 to 13.5. The half-pixel coordinates put a one-pixel
        // outline on whole pixels, so antialiasing does not smear straight edges.
        p.drawEllipse(QRectF(2.5, 2.5, s - 5, s - 5));
        break;
    case Shape::Envelope:
        p.drawRect(QRectF(1.5, 3.5, s - 3, s - 7));
        // The two flap lines start at the upper corners and meet at (8, 9), just below the middle.
        p.drawLine(QPointF(1.5, 3.5), QPointF(s / 2.0, s / 2.0 + 1));
        p.drawLine(QPointF(s - 1.5, 3.5), QPointF(s / 2.0, s / 2.0 + 1));
        break;
    case Shape::Note:
        p.drawRect(QRectF(3.5, 1.5, s - 7, s - 3));
        p.setPen(look.colour.darker(200));
        // For s = 16, y takes 5, 8 and 11, which gives three ruled lines inside the sheet.
        for (int y = 5; y < s - 3; y += 3)
            p.drawLine(QPointF(5.5, y + 0.5), QPointF(s - 5.5, y + 0.5));
        break;
    case Shape::Badge:
        p.drawRoundedRect(QRectF(1.5, 1.5, s - 3, s - 3), 3, 3);
        break;
    case Shape::SortMarker: {
        // A small triangle pointing down, as a header's marker of the sorted column.
        const QPointF corners[] = {{4.5, 6.5}, {s - 4.5, 6.5}, {s / 2.0, s - 5.5}};
        p.drawPolygon(corners, 3);
        break;
    }
    }
    // The test is against the value 0, not the character '0', so a badge for index 10 still gets
    // its digit.
    if (look.mark != 0) {
        QFont font = p.font();
        // A size in pixels rather than points keeps the letter fitting the 16-pixel square
        // whatever the screen's resolution.
        font.setPixelSize(10);
        font.setBold(true);
        p.setFont(font);
        // Notes are filled in light yellows, on which white would hardly show.
        p.setPen(look.shape == Shape::Note ? Qt::black : Qt::white);
        p.drawText(QRect(0, 0, s, s), Qt::AlignCenter, QString(QChar(look.mark)));
    }
    return pixmap;
}

} // namespace

// The returned reference stays good while this object lives, because a std::map does not move its
// entries when others are added.
const QPixmap& TConsolePictures::Picture(const TSharedPicture* picture) const {
    if (picture == nullptr)
        return none_;
    // The key holds the values, not the pointer, so separate objects with equal list and index
    // share one bitmap.
    const auto key = std::make_pair(picture->List, picture->Index);
    auto it = made_.find(key);
    if (it == made_.end())
        it = made_.emplace(key, draw(lookOf(picture->List, picture->Index))).first;
    return it->second;
}

const QPixmap& TConsolePictures::DefaultLinePicture() const {
    return Picture(DirectoryImage(DirectoryPicture::Idle));
}

} // namespace console
