// The attendance and fee collection screens in their other states: the log,
// a past day, the roll field's answers, empty searches, the date picker; the
// payment history plain and filtered, the Advanced Filters dialog and its
// date range picker.

#include "shot_support.h"

#include "attendance/attendance_screen.h"
#include "attendance/roll_number_field.h"
#include "fees/advanced_filter_dialog.h"
#include "fees/fee_collection_screen.h"
#include "fees/history_filter_bar.h"
#include "kit/date_picker.h"
#include "kit/date_range_picker.h"
#include "kit/modal_overlay.h"
#include "members/member_repository.h"
#include "shell/main_nav.h"
#include "shell/travik_app.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTabBar>

namespace {

// Positions in the main navigation, counted from zero. They have to follow its order, or the cast
// in show gives null and the shots are skipped.
constexpr int kAttendanceIndex = 3;
constexpr int kFeesIndex = 4;

// Switches to the screen at index and lets it settle before handing it over. The result is null
// when the screen there is of another type, so each caller checks it.
template<typename Screen> Screen *show(ShotContext &c, int index)
{
    c.nav.setTab(index);
    settle();
    return qobject_cast<Screen *>(c.nav.screen(index));
}

// Sheets and dialogs are windows of their own over the application's: all in one picture.
void saveOverlays(ShotContext &c, const QList<QWidget *> &overlays, const QString &name)
{
    // The overlays are painted in list order, so a later one covers an earlier one. Unlike
    // grabWithOverlays, nothing here checks for null or hidden entries: callers pass only widgets
    // they have found.
    QPixmap picture = c.app.grab();
    {
        // The painter has to be finished before the picture is used by the label, hence the inner
        // scope.
        QPainter painter(&picture);
        for (QWidget *overlay : overlays)
            painter.drawPixmap(overlay->mapTo(overlay->window(), QPoint()), overlay->grab());
    }
    QLabel frame;
    frame.setPixmap(picture);
    // Converts device pixels to logical ones, so the frame keeps the window's size on a scaled
    // display as well.
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
}

// Takes text rather than a number, so a shot can enter a formatted roll label as well as bare
// digits. The signal is emitted by hand because setText alone does not submit the field.
void enterRoll(AttendanceScreen *screen, const QString &text)
{
    screen->rollField()->setText(text);
    emit screen->rollField()->returnPressed();
    settle();
}

const ShotRegistration attendanceLog{QStringLiteral("attendance_log"), [](ShotContext &c) {
                                         auto *screen = show<AttendanceScreen>(c, kAttendanceIndex);
                                         if (screen == nullptr)
                                             return;
                                         screen->tabBar()->setCurrentIndex(AttendanceScreen::LogTab);
                                         settle();
                                         c.shooter.save(c.app, QStringLiteral("40_attendance_log"), c.size);
                                         // The shots share one application, and between them the
                                         // runner only changes the main tab and closes pages. A
                                         // tab chosen inside a screen therefore has to be put back
                                         // here.
                                         screen->tabBar()->setCurrentIndex(AttendanceScreen::MembersTab);
                                     }};

const ShotRegistration attendancePastDay{QStringLiteral("attendance_past_day"), [](ShotContext &c) {
                                             auto *screen = show<AttendanceScreen>(c, kAttendanceIndex);
                                             if (screen == nullptr)
                                                 return;
                                             // The day found on arrival is taken as today, which
                                             // holds as long as each shot that changes the day
                                             // restores it. With the clock pinned to 5 March 2025,
                                             // the picture shows 4 March.
                                             const QDate today = screen->selectedDay();
                                             screen->setSelectedDay(today.addDays(-1));
                                             settle();
                                             c.shooter.save(c.app, QStringLiteral("41_attendance_yesterday"), c.size);
                                             screen->setSelectedDay(today);
                                         }};

const ShotRegistration attendanceRoll{QStringLiteral("attendance_roll"), [](ShotContext &c) {
                                          auto *screen = show<AttendanceScreen>(c, kAttendanceIndex);
                                          if (screen == nullptr)
                                              return;
                                          const QList<Member> active =
                                              MemberRepository().getAllMembers(QStringLiteral("active"));
                                          // Without an active member there is nobody to check in,
                                          // and both roll pictures are skipped.
                                          if (active.isEmpty())
                                              return;
                                          // The first entry uses the formatted label and the next
                                          // one the plain number, so both ways of writing a roll
                                          // number are exercised on the same member.
                                          enterRoll(screen, Member::rollLabel(active.first().rollNo));
                                          c.shooter.save(c.app, QStringLiteral("42_attendance_roll_checked"), c.size);
                                          // Out again; a third scan changes nothing.
                                          enterRoll(screen, QString::number(active.first().rollNo));
                                          // The demo gym is generated with 240 members, and the
                                          // picture counts on none of them having this roll
                                          // number.
                                          enterRoll(screen, QStringLiteral("99999"));
                                          c.shooter.save(c.app, QStringLiteral("43_attendance_roll_unknown"), c.size);
                                          // No condition is given, so this waits the whole 4.5 s
                                          // instead of the default 150 ms, giving timers started
                                          // by the entries above time to run out.
                                          settle({}, 4500);
                                      }};

const ShotRegistration attendanceNoMatch{QStringLiteral("attendance_no_match"), [](ShotContext &c) {
                                             auto *screen = show<AttendanceScreen>(c, kAttendanceIndex);
                                             if (screen == nullptr)
                                                 return;
                                             // A text chosen to match no member, so that the list
                                             // shows its empty state.
                                             screen->searchField()->setText(QStringLiteral("zzzz"));
                                             settle();
                                             c.shooter.save(c.app, QStringLiteral("44_attendance_no_match"), c.size);
                                             // Emptied again, or the attendance shots that follow
                                             // would still be searching for it.
                                             screen->searchField()->clear();
                                         }};

const ShotRegistration attendancePicker{QStringLiteral("attendance_date_picker"), [](ShotContext &c) {
                                            auto *screen = show<AttendanceScreen>(c, kAttendanceIndex);
                                            if (screen == nullptr)
                                                return;
                                            screen->pickDate();
                                            settle();
                                            // The picker is looked up after the loop has settled;
                                            // if none is open, the shot ends without a picture.
                                            if (auto *picker = c.app.findChild<DatePickerDialog *>()) {
                                                saveOverlays(c, {picker}, QStringLiteral("45_attendance_date_picker"));
                                                // Rejected, so no other day is chosen and the screen
                                                // keeps the one it had.
                                                picker->reject();
                                                settle();
                                            }
                                        }};

// Leaves the screen on its history tab, so a caller that gets a screen back has to return it to
// the due tab when done.
FeeCollectionScreen *showHistory(ShotContext &c)
{
    auto *screen = show<FeeCollectionScreen>(c, kFeesIndex);
    if (screen != nullptr) {
        screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
        settle();
    }
    return screen;
}

const ShotRegistration feesHistory{QStringLiteral("fees_history"), [](ShotContext &c) {
                                       if (FeeCollectionScreen *screen = showHistory(c)) {
                                           c.shooter.save(c.app, QStringLiteral("46_fees_history"), c.size);
                                           screen->tabBar()->setCurrentIndex(FeeCollectionScreen::DueTab);
                                       }
                                   }};

const ShotRegistration feesFiltered{
    QStringLiteral("fees_history_filtered"), [](ShotContext &c) {
        FeeCollectionScreen *screen = showHistory(c);
        if (screen == nullptr)
            return;
        // Has to return while the dialog is still open, because the shot goes on to find it, fill
        // it in and photograph it.
        screen->showAdvancedFilterDialog();
        settle();
        auto *dialog = c.app.findChild<AdvancedFilterDialog *>();
        if (dialog == nullptr)
            return;
        dialog->methodBox()->setCurrentIndex(2);
        dialog->minField()->setText(QStringLiteral("2000"));
        // The range ends on the pinned day and covers 33 days: 28 in February and 5 in March.
        dialog->setRange(PaymentFilter::DateRange{QDate(2025, 2, 1), QDate(2025, 3, 5)});
        settle();
        // Saved before the picker opens, so this picture has the filled-in dialog alone.
        saveOverlays(c, {dialog}, QStringLiteral("47_fees_filters_dialog"));
        dialog->pickRange();
        settle();
        if (auto *picker = c.app.findChild<DateRangePickerDialog *>()) {
            // The picker comes after the dialog in the list and is therefore painted over it.
            saveOverlays(c, {dialog, picker}, QStringLiteral("48_fees_range_picker"));
            // Rejected, so the picker confirms no range of its own before the filters are applied.
            picker->reject();
            settle();
        }
        // Clicking the button takes the same path as a user applying the filters. The picture
        // after it is of the application's window, with the history behind the dialog now
        // filtered.
        dialog->applyButton()->click();
        settle();
        c.shooter.save(c.app, QStringLiteral("49_fees_history_filtered"), c.size);
        // Filters first, then the tab: both would otherwise carry over into the shots that come
        // later.
        screen->clearFilters();
        screen->tabBar()->setCurrentIndex(FeeCollectionScreen::DueTab);
    }};

const ShotRegistration feesNoMatch{QStringLiteral("fees_no_match"), [](ShotContext &c) {
                                       auto *screen = show<FeeCollectionScreen>(c, kFeesIndex);
                                       if (screen == nullptr)
                                           return;
                                       screen->searchField()->setText(QStringLiteral("zzzz"));
                                       // QLineEdit emits textEdited for typing but not for
                                       // setText, so the signal is raised by hand to make the
                                       // screen take up the search.
                                       emit screen->searchField()->textEdited(screen->searchField()->text());
                                       settle();
                                       c.shooter.save(c.app, QStringLiteral("50_fees_due_no_match"), c.size);
                                       // Undone through the screen's own reset, since clearing the
                                       // field directly would not emit textEdited either.
                                       screen->clearFilters();
                                   }};

} // namespace
