/*
 * Shows one contact's meetings as a two-level tree, day lines with meeting lines under them,
 * beside read-only fields that describe the selected line. SetEnvironment takes the contact and
 * UpdateTreeView builds the tree. Each meeting line carries its TProfileMeeting pointer, which is
 * how later removals and updates find it again. Selection changes end in MeetingsTreeViewChange,
 * which fills or blanks the fields. The remove, update and add calls do nothing while contact_ or
 * its Profile is null.
 */
#include "console/dialogs/meetings_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

#include "common/lists/search_list.h"
#include "console/model/console_log.h"
#include "console/model/directory_contacts.h"
#include "console/model/presence_calendar.h"
#include "console/texts/message_text_globals.h"
#include "platform/clock.h"
#include "platform/ui_controls.h"
#include "platform/ui_text.h"

namespace console {

namespace {

using platform::ui::toQt;

// Positions in the image list the constructor hands to setImages, so the two icons there must stay
// in this order.
constexpr int kDayPicture = 0;
constexpr int kMeetingPicture = 1;

// The button colour replaces Base so that the field looks like part of the dialog rather than a
// place to type.
QLineEdit* readOnlyEdit(const char* name, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setReadOnly(true);
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    edit->setPalette(palette);
    return edit;
}

QIcon drawnIcon(QColor colour, bool day) {
    QPixmap pixmap(16, 16);
    // A new QPixmap starts with undefined content, so it has to be cleared before painting.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(colour.darker(150));
    painter.setBrush(colour);
    if (day) {
        painter.drawRect(2, 3, 11, 10);
        // Width 12 against the 11 given to drawRect, because a one-pixel outline covers width plus
        // one: both span columns 2 to 13.
        painter.fillRect(2, 3, 12, 3, colour.darker(150));
    } else {
        painter.drawEllipse(2, 2, 11, 11);
        painter.drawLine(7, 4, 7, 8);
        painter.drawLine(7, 8, 10, 8);
    }
    return QIcon(pixmap);
}

// Callers must be ready for null: day lines are added with null data.
TProfileMeeting* lineMeeting(const QTreeWidgetItem* node) {
    return node ? platform::ui::TreeView::nodeDataAs<TProfileMeeting>(node) : nullptr;
}

// False for null too, so a negated isDay proves a meeting line only when the node is known to
// exist.
bool isDay(const QTreeWidgetItem* node) {
    return node && !node->parent();
}

// The line before and after a line in tree order, collapsed days' lines included.
QTreeWidgetItem* before(QTreeWidgetItem* node) {
    QTreeWidget* tree = node->treeWidget();
    if (QTreeWidgetItem* parent = node->parent()) {
        const int at = parent->indexOfChild(node);
        return at > 0 ? parent->child(at - 1) : parent;
    }
    const int at = tree->indexOfTopLevelItem(node);
    // Covers the first day (0) and a node that is not found at top level (-1).
    if (at <= 0)
        return nullptr;
    QTreeWidgetItem* previous = tree->topLevelItem(at - 1);
    return previous->childCount() > 0 ? previous->child(previous->childCount() - 1) : previous;
}

QTreeWidgetItem* nextDay(QTreeWidgetItem* day) {
    QTreeWidget* tree = day->treeWidget();
    const int at = tree->indexOfTopLevelItem(day);
    return at >= 0 && at + 1 < tree->topLevelItemCount() ? tree->topLevelItem(at + 1) : nullptr;
}

QTreeWidgetItem* previousDay(QTreeWidgetItem* day) {
    QTreeWidget* tree = day->treeWidget();
    const int at = tree->indexOfTopLevelItem(day);
    return at > 0 ? tree->topLevelItem(at - 1) : nullptr;
}

// Walks down in the order that before walks up. For day A with meetings a1 and a2, then an empty
// day B, the steps are A, a1, a2, B, null.
QTreeWidgetItem* after(QTreeWidgetItem* node) {
    if (isDay(node))
        return node->childCount() > 0 ? node->child(0) : nextDay(node);
    QTreeWidgetItem* parent = node->parent();
    const int at = parent->indexOfChild(node);
    return at + 1 < parent->childCount() ? parent->child(at + 1) : nextDay(parent);
}

} // namespace

// The two group boxes are passed as parents to other controls. Members are initialised in the
// order the class declares them, so each box must be declared ahead of the controls placed in it.
// The Qt parents own the widgets and delete them.
TMeetingsForm::TMeetingsForm(TDirectoryDialogHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                          Qt::WindowContextHelpButtonHint | Qt::WindowCloseButtonHint),
      MeetingDetailsGroupBox(new QGroupBox(QStringLiteral(" Meeting Details "), this)),
      MeetingsLabel(new QLabel(QStringLiteral("Meetings:"), MeetingDetailsGroupBox)),
      MeetingsTreeView(new platform::ui::TreeView("MeetingsTreeView", MeetingDetailsGroupBox)),
      SubjectEdit(readOnlyEdit("SubjectEdit", MeetingDetailsGroupBox)),
      LocationEdit(readOnlyEdit("LocationEdit", MeetingDetailsGroupBox)),
      AttendanceEdit(readOnlyEdit("AttendanceEdit", MeetingDetailsGroupBox)),
      StatusEdit(readOnlyEdit("StatusEdit", MeetingDetailsGroupBox)),
      RecurringCheckBox(new QCheckBox(QStringLiteral("Recurring"), MeetingDetailsGroupBox)),
      RecurringGroupBox(new QGroupBox(MeetingDetailsGroupBox)),
      RecurrencePatternEdit(readOnlyEdit("RecurrencePatternEdit", RecurringGroupBox)),
      CloseButton(new QPushButton(QStringLiteral("&Close"), this)),
      HelpButton(new QPushButton(QStringLiteral("&Help"), this)), host_(host) {
    setObjectName(QStringLiteral("MeetingsForm"));
    setWindowTitle(toQt(strMEETING_DETAILS_TEXT));
    MeetingDetailsGroupBox->setObjectName(QStringLiteral("MeetingDetailsGroupBox"));
    MeetingsLabel->setObjectName(QStringLiteral("MeetingsLabel"));
    RecurringCheckBox->setObjectName(QStringLiteral("RecurringCheckBox"));
    // Display only: a disabled box ignores the user, while setChecked still works.
    RecurringCheckBox->setEnabled(false);
    RecurringGroupBox->setObjectName(QStringLiteral("RecurringGroupBox"));
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    CloseButton->setDefault(true);

    MeetingsTreeView->setHeaderHidden(true);
    MeetingsTreeView->setIndentation(19);
    MeetingsTreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MeetingsTreeView->setImages(
        {drawnIcon(QColor(0x15, 0x65, 0xC0), true), drawnIcon(QColor(0xEF, 0x6C, 0x00), false)});
    QPalette palette = MeetingsTreeView->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::ToolTipBase));
    MeetingsTreeView->setPalette(palette);
    MeetingsTreeView->onChange = [this](QTreeWidgetItem* node) { MeetingsTreeViewChange(node); };
    // Only keys without modifiers reach the handler. KeypadModifier is let through because Qt sets
    // it for keypad keys and, on macOS, for the arrow keys as well.
    MeetingsTreeView->onKeyDown = [this](QKeyEvent& key) {
        return key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::KeypadModifier
                   ? NewTreeViewWndProc(key.key())
                   : false;
    };

    auto* details = new QGridLayout(MeetingDetailsGroupBox);
    details->addWidget(MeetingsLabel, 0, 0);
    // The tree spans rows 1 to 6. The four caption and field pairs fill rows 1 to 4, which leaves
    // row at 5 for the recurrence group.
    details->addWidget(MeetingsTreeView, 1, 0, 6, 1);
    int row = 1;
    for (auto [caption, edit] :
         {std::pair{"Subject:", SubjectEdit}, std::pair{"Location:", LocationEdit},
          std::pair{"Attendance:", AttendanceEdit}, std::pair{"Meeting Status:", StatusEdit}}) {
        details->addWidget(new QLabel(QLatin1String(caption), MeetingDetailsGroupBox), row, 1);
        details->addWidget(edit, row++, 2);
    }
    auto* recurring = new QVBoxLayout(RecurringGroupBox);
    recurring->addWidget(RecurringCheckBox);
    recurring->addWidget(RecurrencePatternEdit);
    details->addWidget(RecurringGroupBox, row, 1, 1, 2);
    details->setColumnStretch(0, 5);
    details->setColumnStretch(2, 4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    buttons->addWidget(HelpButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(MeetingDetailsGroupBox);
    layout->addLayout(buttons);
    resize(700, 360);

    connect(CloseButton, &QPushButton::clicked, this, [this] { CloseWith(ModalResult::mrCancel); });
    connect(HelpButton, &QPushButton::clicked, this, [this] { HelpButtonClick(); });
}

// The form, its buttons and the outer box share 328, the number HelpButtonClick passes to
// ShowHelp, so change them together.
void TMeetingsForm::SetHelpJumps() {
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(HelpButton),
                       static_cast<QWidget*>(CloseButton), static_cast<QWidget*>(MeetingDetailsGroupBox)})
        w->setProperty("HelpContext", 328);
    MeetingsTreeView->setProperty("HelpContext", 329);
    SubjectEdit->setProperty("HelpContext", 330);
    LocationEdit->setProperty("HelpContext", 331);
    AttendanceEdit->setProperty("HelpContext", 332);
    StatusEdit->setProperty("HelpContext", 333);
    for (QWidget* w : {static_cast<QWidget*>(RecurringCheckBox), static_cast<QWidget*>(RecurringGroupBox),
                       static_cast<QWidget*>(RecurrencePatternEdit)})
        w->setProperty("HelpContext", 334);
}

// Blanks the tree and the fields before looking at the contact, so a null contact, one without a
// Profile or one without meetings shows an empty dialog instead of the previous contact's lines.
void TMeetingsForm::SetEnvironment(TContactDetails* contact) {
    try {
        SetHelpJumps();
        MeetingsTreeView->clear();
        MeetingsTreeViewChange(nullptr);
        if (!contact || !contact->Profile || contact->Profile->Meetings.Count() == 0)
            return;
        contact_ = contact;
        setWindowTitle(toQt(strMEETING_DETAILS_TEXT + " [" + contact->GetFullName() + "]"));
        UpdateTreeView();
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.SetEnvironment", e.what());
    }
}

// Rebuilds the tree in one pass and picks the line to select on the way. It relies on the list
// being sorted by start time: a day line is opened whenever the day changes, so unsorted entries
// would give one day several lines.
void TMeetingsForm::UpdateTreeView() {
    try {
        if (!contact_ || !contact_->Profile)
            return;
        // Holds back repainting during the rebuild. The catch block must switch it on again, or an
        // exception would leave the tree frozen on screen.
        MeetingsTreeView->setUpdatesEnabled(false);
        const platform::TDateTime now = platform::nowDateTime();
        // The whole part of a TDateTime is the day and the fraction the time: 45000.25 and
        // 45000.75 both floor to 45000.
        const double today = std::floor(now);
        MeetingsTreeView->clear();
        const TProfileMeeting* day = nullptr;
        QTreeWidgetItem* dayLine = nullptr;
        QTreeWidgetItem* lastLine = nullptr;
        QTreeWidgetItem* selected = nullptr;
        const TProfileMeetingsList& meetings = contact_->Profile->Meetings;
        for (int i = 0; i < meetings.Count(); ++i) {
            TProfileMeeting* pm = meetings.ObjectAs<TProfileMeeting>(i);
            if (!pm)
                continue;
            const platform::TDateTime start = pm->GetStartTime();
            if (!day || std::floor(day->GetStartTime()) != std::floor(start)) {
                day = pm;
                const QDate date = platform::ui::toQDateTime(start).date();
                dayLine = MeetingsTreeView->addNode(
                    nullptr, platform::ui::fromQt(QLocale().toString(date, QLocale::LongFormat)), nullptr,
                    kDayPicture);
            }
            QTreeWidgetItem* added = nullptr;
            if (pm->Meeting)
                added = MeetingsTreeView->addNode(dayLine, pm->Meeting->GetTimeText(), pm, kMeetingPicture);
            if (std::floor(start) == today)
                dayLine->setExpanded(true);
            // Looks for the first meeting that is running or still to come, testing the line kept
            // from an earlier pass. At 10:30, with meetings 9 to 10, 10 to 11 and 14 to 15, the
            // second pass rejects the first meeting and the third selects the second.
            if (!selected) {
                // lastLine is only ever a line added with a non-null entry, so lineMeeting cannot
                // give null here.
                const TMeeting* last = lastLine ? lineMeeting(lastLine)->Meeting : nullptr;
                // A meeting that ends now has not ended yet.
                if (last && (now < last->Start || now <= last->End))
                    selected = lastLine;
                if (added)
                    lastLine = added;
            }
        }
        // The final meeting is never tested in the loop, so it is taken here, whether it is still
        // ahead or everything is over. Without meeting lines this stays null.
        if (!selected)
            selected = lastLine;
        MeetingsTreeView->setSelectedNode(selected);
        // Called directly so that the fields are right without relying on the tree to report a
        // change.
        MeetingsTreeViewChange(selected);
        MeetingsTreeView->setUpdatesEnabled(true);
    } catch (const std::exception& e) {
        MeetingsTreeView->setUpdatesEnabled(true);
        EXCEPTION("TMeetingsForm.UpdateTreeView", e.what());
    }
}

// The profile is matched by address, and any other profile leaves the form as it is. The lines
// hold pointers to the profile's meetings, so they are dropped along with the field texts.
void TMeetingsForm::RemoveProfile(TProfile* profile) {
    try {
        if (!profile || !contact_ || contact_->Profile != profile)
            return;
        MeetingsTreeView->setUpdatesEnabled(false);
        MeetingsTreeView->clear();
        MeetingsTreeView->setUpdatesEnabled(true);
        MeetingsTreeViewChange(nullptr);
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.RemoveProfile", e.what());
    }
}

// A meeting keeps a list of TProfileMeeting entries, each pointing to a profile. This finds the
// entry of the shown contact, the same pointer the tree lines store; null means the meeting does
// not concern this contact.
TProfileMeeting* TMeetingsForm::GetProfileMeeting(TMeeting* meeting) const {
    try {
        if (!meeting || !contact_ || !contact_->Profile)
            return nullptr;
        for (int i = 0; i < meeting->ProfileMeetings.Count(); ++i) {
            TProfileMeeting* pm = meeting->ProfileMeetings.ObjectAs<TProfileMeeting>(i);
            if (pm && pm->Profile == contact_->Profile)
                return pm;
        }
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.GetProfileMeeting", e.what());
    }
    return nullptr;
}

// Compares addresses, not contents, so an equal copy of an entry is not found.
QTreeWidgetItem* TMeetingsForm::GetNodeFromProfileMeeting(const TProfileMeeting* profileMeeting) const {
    if (!profileMeeting)
        return nullptr;
    for (int d = 0; d < MeetingsTreeView->topLevelItemCount(); ++d) {
        QTreeWidgetItem* day = MeetingsTreeView->topLevelItem(d);
        if (lineMeeting(day) == profileMeeting)
            return day;
        for (int m = 0; m < day->childCount(); ++m)
            if (lineMeeting(day->child(m)) == profileMeeting)
                return day->child(m);
    }
    return nullptr;
}

// Takes out one line without a rebuild, so the other days keep their expanded state. Call it while
// the entry is still linked to its meeting and profile, because the line is found through those
// links.
void TMeetingsForm::RemoveMeeting(TMeeting* meeting) {
    try {
        TProfileMeeting* pm = GetProfileMeeting(meeting);
        QTreeWidgetItem* line = pm && pm->Meeting ? GetNodeFromProfileMeeting(pm) : nullptr;
        if (!line)
            return;
        MeetingsTreeView->setUpdatesEnabled(false);
        QTreeWidgetItem* remove = line;
        QTreeWidgetItem* selected = MeetingsTreeView->selectedNode();
        QTreeWidgetItem* day = line->parent();
        // A day's only meeting takes the day line with it, so no empty day stays behind. If it was
        // selected, the selection first moves to the last line of the day above, else to the first
        // line of the day below, else to nothing.
        if (day && day->childCount() == 1) {
            if (selected == line) {
                QTreeWidgetItem* next = nextDay(day);
                QTreeWidgetItem* to = before(day);
                if (!to && next)
                    to = next->childCount() > 0 ? next->child(0) : next;
                MeetingsTreeView->setSelectedNode(to);
                selected = to;
            }
            remove = day;
        }
        // Here the day keeps other meetings. Removing the selected last of three (index 2) moves
        // the selection to index 1.
        if (remove == selected && remove->parent()) {
            QTreeWidgetItem* parent = remove->parent();
            const int at = parent->indexOfChild(remove);
            if (at + 1 >= parent->childCount() && at > 0)
                MeetingsTreeView->setSelectedNode(parent->child(at - 1));
        }
        // Deleting a QTreeWidgetItem detaches it from the tree and deletes its children, so the
        // neighbours had to be looked up before this.
        delete remove;
        MeetingsTreeView->setUpdatesEnabled(true);
        MeetingsTreeViewChange(MeetingsTreeView->selectedNode());
    } catch (const std::exception& e) {
        MeetingsTreeView->setUpdatesEnabled(true);
        EXCEPTION("TMeetingsForm.RemoveMeeting", e.what());
    }
}

void TMeetingsForm::UpdateMeeting(TMeeting* meeting) {
    try {
        TProfileMeeting* pm = GetProfileMeeting(meeting);
        QTreeWidgetItem* line = pm && pm->Meeting ? GetNodeFromProfileMeeting(pm) : nullptr;
        if (!line)
            return;
        const std::string text = meeting->GetTimeText();
        if (AnsiCompareText(platform::ui::TreeView::nodeText(line), text) != 0)
            line->setText(0, toQt(text));
        // Done even when the caption stayed the same, since the subject, location or status may
        // have changed.
        if (MeetingsTreeView->selectedNode() == line)
            MeetingsTreeViewChange(line);
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.UpdateMeeting", e.what());
    }
}

// Adds by rebuilding the whole tree, so the entry must already be in Profile->Meetings. The
// rebuild also chooses the selection afresh.
void TMeetingsForm::AddProfileMeeting(TProfileMeeting* profileMeeting) {
    try {
        if (profileMeeting && profileMeeting->Meeting && contact_ && contact_->Profile &&
            profileMeeting->Profile == contact_->Profile)
            UpdateTreeView();
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.AddProfileMeeting", e.what());
    }
}

// A null node, a day line or an entry without a Meeting blanks the fields, so no text of an
// earlier selection lingers.
void TMeetingsForm::MeetingsTreeViewChange(QTreeWidgetItem* node) {
    try {
        const TProfileMeeting* pm = lineMeeting(node);
        const TMeeting* meeting = pm ? pm->Meeting : nullptr;
        SubjectEdit->setText(meeting ? toQt(meeting->Subject) : QString());
        LocationEdit->setText(meeting ? toQt(meeting->Location) : QString());
        AttendanceEdit->setText(meeting ? toQt(pm->GetResponseText()) : QString());
        StatusEdit->setText(meeting ? toQt(meeting->GetBusyStatusText()) : QString());
        RecurringCheckBox->setChecked(meeting && meeting->Recurring);
        RecurrencePatternEdit->setText(meeting ? toQt(meeting->RecurrencePattern) : QString());
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.MeetingsTreeViewChange", e.what());
    }
}

// Moves the selection for the arrow keys. False means the key was not used here. True is also
// returned when select gets null and nothing moves, as with Up on the first meeting of the first
// day.
bool TMeetingsForm::NewTreeViewWndProc(int key) {
    try {
        QTreeWidgetItem* s = MeetingsTreeView->selectedNode();
        if (!s)
            return false;
        auto collapsedDayWithMeetings = [](QTreeWidgetItem* n) {
            return isDay(n) && n->childCount() > 0 && !n->isExpanded();
        };
        auto expandedDay = [](QTreeWidgetItem* n) {
            return isDay(n) && n->isExpanded() && n->childCount() > 0;
        };
        auto select = [this](QTreeWidgetItem* n) {
            if (n)
                MeetingsTreeView->setSelectedNode(n);
            return true;
        };
        switch (key) {
        case Qt::Key_Left:
            if (collapsedDayWithMeetings(s))
                return select(previousDay(s));
            return false;
        case Qt::Key_Right:
            // From an expanded day or one of its meetings, Right jumps to the next day line. On a
            // collapsed day it returns false.
            if (expandedDay(s))
                return select(nextDay(s));
            if (!isDay(s))
                return select(nextDay(s->parent()));
            return false;
        case Qt::Key_Up: {
            QTreeWidgetItem* p = before(s);
            if (!p)
                return false;
            // A day with meetings comes back from before only when s is that day's first meeting.
            // Its own day line is skipped and the previous day is the target.
            if (isDay(p) && p->childCount() > 0)
                p = previousDay(p);
            else if (!isDay(p) && !p->parent()->isExpanded())
                p = p->parent();
            // An expanded day is entered from below at its last meeting.
            if (p && expandedDay(p))
                p = p->child(p->childCount() - 1);
            return select(p);
        }
        case Qt::Key_Down: {
            // after would step into the hidden meetings of a collapsed day, so such a day goes
            // straight to the next one. An expanded target is entered at its first meeting, not on
            // its day line.
            QTreeWidgetItem* n = collapsedDayWithMeetings(s) ? nextDay(s) : after(s);
            if (n && expandedDay(n))
                n = n->child(0);
            return select(n);
        }
        default:
            return false;
        }
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.NewTreeViewWndProc", e.what());
        return false;
    }
}

void TMeetingsForm::HelpButtonClick() {
    try {
        host_.ShowHelp(328);
    } catch (const std::exception& e) {
        EXCEPTION("TMeetingsForm.HelpButtonClick", e.what());
    }
}

} // namespace console
