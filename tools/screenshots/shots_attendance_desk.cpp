// The attendance desk's answers: a scanned member who may not check in, a
// repeat scan of a finished visit, and the two questions (removing a visit,
// Mark All Present).

#include "shot_support.h"

#include "attendance/attendance_screen.h"
#include "attendance/member_attendance_model.h"
#include "attendance/roll_number_field.h"
#include "kit/confirm_dialog.h"
#include "kit/tile_list_view.h"
#include "members/member_repository.h"
#include "shell/main_nav.h"
#include "shell/travik_app.h"

#include <QLabel>
#include <QPainter>

namespace {

constexpr int kAttendanceIndex = 3;

// Returns null when the screen at that index is not an AttendanceScreen; each shot then ends
// without a picture.
AttendanceScreen *showAttendance(ShotContext &c)
{
    c.nav.setTab(kAttendanceIndex);
    settle();
    return qobject_cast<AttendanceScreen *>(c.nav.screen(kAttendanceIndex));
}

void scan(AttendanceScreen *screen, int roll)
{
    // Setting the text does not submit it, so returnPressed is emitted by hand, as the Enter key
    // would do.
    screen->rollField()->setText(QString::number(roll));
    emit screen->rollField()->returnPressed();
    settle();
}

// A question is a window of its own over the application's: both in one picture.
void saveWithQuestion(ShotContext &c, const QString &name)
{
    // The search starts at the application's window, so the question has to be among its
    // descendants. Without one, no picture is written.
    auto *question = c.app.findChild<ConfirmDialog *>();
    if (question == nullptr)
        return;
    QPixmap picture = c.app.grab();
    {
        // The inner scope ends the painter before the picture is handed to the label.
        QPainter painter(&picture);
        painter.drawPixmap(question->mapTo(question->window(), QPoint()), question->grab());
    }
    QLabel frame;
    frame.setPixmap(picture);
    // The pixmap's size is in device pixels and the label's in logical ones: at a ratio of 2, 2560
    // x 1600 becomes 1280 x 800.
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
    // Rejected, so the action asked about is not confirmed and the question does not stay over the
    // next shot.
    question->reject();
    settle();
}

const ShotRegistration refused{QStringLiteral("attendance_scan_refused"), [](ShotContext &c) {
                                   auto *screen = showAttendance(c);
                                   if (screen == nullptr)
                                       return;
                                   QList<Member> lapsed = MemberRepository().getAllMembers(QStringLiteral("expired"));
                                   // Inactive members stand in when nobody has expired; with
                                   // neither, the shot is skipped.
                                   if (lapsed.isEmpty())
                                       lapsed = MemberRepository().getAllMembers(QStringLiteral("inactive"));
                                   if (lapsed.isEmpty())
                                       return;
                                   scan(screen, lapsed.first().rollNo);
                                   c.shooter.save(c.app, QStringLiteral("46_attendance_scan_refused"), c.size);
                                   screen->refusalBox()->hide();
                               }};

const ShotRegistration alreadyOut{
    QStringLiteral("attendance_already_out"), [](ShotContext &c) {
        auto *screen = showAttendance(c);
        if (screen == nullptr)
            return;
        MemberAttendanceModel *model = screen->memberModel();
        int row = 0;
        // Passes over visits already finished, to find a member whose visit this shot can complete
        // itself.
        while (row < model->rowCount() && model->stateAt(row) == MemberAttendanceModel::State::Out)
            ++row;
        if (row >= model->rowCount())
            return;
        const Member member = model->memberAt(row);
        // Scans until the visit is finished, however many scans that takes from the member's
        // present state. The row is looked up by id each time, so the loop does not rely on the
        // member keeping the same position.
        while (model->stateAt(model->rowOf(*member.id)) != MemberAttendanceModel::State::Out)
            scan(screen, member.rollNo);
        // One scan more than the visit needed: its answer is the one in the picture.
        scan(screen, member.rollNo);
        c.shooter.save(c.app, QStringLiteral("47_attendance_already_out"), c.size);
        screen->handleTap(model->memberAt(model->rowOf(*member.id)));
        settle();
        saveWithQuestion(c, QStringLiteral("48_attendance_remove_visit"));
        // With an empty condition the event loop runs for the full 4.5 s, so timers up to that
        // length can fire before the next shot.
        settle({}, 4500);
    }};

const ShotRegistration markAll{QStringLiteral("attendance_mark_all_question"), [](ShotContext &c) {
                                   auto *screen = showAttendance(c);
                                   if (screen == nullptr)
                                       return;
                                   // Has to return while the question is still open, since the
                                   // lines after it find and photograph it.
                                   screen->askMarkAllPresent();
                                   settle();
                                   saveWithQuestion(c, QStringLiteral("49_attendance_mark_all_question"));
                               }};

} // namespace
