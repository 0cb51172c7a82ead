// The members list's pages and sheets: the registration form (empty, with a
// package chosen, refused with its messages), the edit form and the photo
// sheet.

#include "shot_support.h"

#include "kit/app_theme.h"
#include "kit/text_field.h"
#include "members/add_member_screen.h"
#include "members/member_repository.h"
#include "members/members_screen.h"
#include "members/plan_card.h"
#include "members/plan_picker.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// Shows tab 1 and returns its screen. The result is null when nav has no screen there or one of
// another type, because qobject_cast gives null in both cases, so callers test it before use.
MembersScreen *membersScreen(ShotContext &c)
{
    c.nav.setTab(1);
    settle();
    return qobject_cast<MembersScreen *>(c.nav.screen(1));
}

// Goes through the members screen's own openAddMember() instead of pushing a form itself, then
// takes whatever page is on top of the stack. settle() runs in between so that the new page is in
// place before top() is read. If the top page is not the form, the caller gets null and skips its
// picture.
AddMemberScreen *openForm(ShotContext &c)
{
    MembersScreen *members = membersScreen(c);
    if (members == nullptr)
        return nullptr;
    members->openAddMember();
    settle();
    return qobject_cast<AddMemberScreen *>(c.app.pageStack()->top());
}

// A sheet is a window of its own over the application's: both in one picture.
void saveOverlay(ShotContext &c, QWidget &overlay, const QString &name)
{
    // grab() returns device pixels and carries the ratio with it. At ratio 2 an 800x600 window
    // gives a 1600x1200 pixmap, and dividing by the ratio below brings the label back to 800x600.
    QPixmap picture = c.app.grab();
    {
        QPainter painter(&picture);
        // The target point is the overlay's place inside its own window, (0, 0) when it is that
        // window itself. This lines up only while that window starts at the same corner as the
        // application's. The enclosing block ends the painter before the picture goes to the
        // label.
        painter.drawPixmap(overlay.mapTo(overlay.window(), QPoint()), overlay.grab());
    }
    QLabel frame;
    frame.setPixmap(picture);
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
}

// Being an object at namespace scope, it is constructed during static initialisation, with no call
// needed in this code. Its lambda captures nothing and gets all it works on through the context.
const ShotRegistration memberForm{QStringLiteral("member_form"), [](ShotContext &c) {
                                      if (openForm(c) != nullptr)
                                          c.shooter.save(c.app, QStringLiteral("20_member_form_add"), c.size);
                                  }};

const ShotRegistration memberFormPlan{QStringLiteral("member_form_plan"), [](ShotContext &c) {
                                          AddMemberScreen *form = openForm(c);
                                          // Two cards are the least this shot can work with, since
                                          // it clicks index 1 below and at() must not go past the
                                          // end.
                                          if (form == nullptr || form->planPicker()->cards().size() < 2)
                                              return;
                                          form->nameField()->lineEdit()->setText(QStringLiteral("Ayesha Siddiqui"));
                                          form->phoneField()->lineEdit()->setText(QStringLiteral("0312-3456789"));
                                          form->planPicker()->cards().at(1)->click();
                                          settle();
                                          // Down to the cards and the summary under them.
                                          if (auto *scroll = form->findChild<QScrollArea *>()) {
                                              // The picker's position is taken in the coordinates
                                              // of the scrolled content, so it doesn't change with
                                              // the current scroll value and can be used as one. A
                                              // picker at y 500 gives 440, leaving 60 pixels of
                                              // the form above it. The scroll bar clamps the
                                              // value, so a picker nearer the top than 60 simply
                                              // gives 0. The settle() before this lets the layout
                                              // and the bar's range catch up with the chosen card.
                                              const int top = form->planPicker()->mapTo(scroll->widget(), QPoint()).y();
                                              scroll->verticalScrollBar()->setValue(top - 60);
                                          }
                                          settle();
                                          c.shooter.save(c.app, QStringLiteral("21_member_form_plan"), c.size);
                                      }};

const ShotRegistration memberFormRefused{QStringLiteral("member_form_refused"), [](ShotContext &c) {
                                             AddMemberScreen *form = openForm(c);
                                             if (form == nullptr)
                                                 return;
                                             // Only the phone is filled in; the name and the plan
                                             // stay as the form opened with them when save() is
                                             // called.
                                             form->phoneField()->lineEdit()->setText(QStringLiteral("12345"));
                                             form->save();
                                             settle();
                                             c.shooter.save(c.app, QStringLiteral("22_member_form_refused"), c.size);
                                         }};

const ShotRegistration memberFormEdit{QStringLiteral("member_form_edit"), [](ShotContext &c) {
                                          const QList<Member> members = MemberRepository().getAllMembers();
                                          if (members.isEmpty())
                                              return;
                                          // The remainder keeps the index inside the list: ten
                                          // members give index 3, three give 0 and two give 1. The
                                          // empty check above also keeps the divisor from being
                                          // zero.
                                          c.app.pageStack()->push(new AddMemberScreen(members.at(3 % members.size())));
                                          settle();
                                          c.shooter.save(c.app, QStringLiteral("23_member_form_edit"), c.size);
                                      }};

// A picture to stand for a member's photo.
QString samplePhoto(const QTemporaryDir &folder)
{
    QImage image(400, 400, QImage::Format_RGB32);
    QPainter painter(&image);
    // The radius of 260 reaches past the top corners, which are 250 from the centre, but not the
    // bottom ones, which are about 320 away. Beyond the radius the gradient goes on with its last
    // colour, so the fill covers every pixel of an image that starts uninitialised.
    QRadialGradient glow(QPointF(200, 150), 260);
    glow.setColorAt(0, AppColors::secondary());
    glow.setColorAt(1, AppColors::background());
    painter.fillRect(image.rect(), glow);
    painter.end();
    const QString path = folder.filePath(QStringLiteral("member.png"));
    image.save(path);
    return path;
}

const ShotRegistration photoSheet{QStringLiteral("member_photo_sheet"), [](ShotContext &c) {
                                      // Deletes the folder and the picture in it when the lambda
                                      // returns, so it has to outlive every step that may read the
                                      // photo.
                                      const QTemporaryDir folder;
                                      QList<Member> members = MemberRepository().getAllMembers();
                                      if (members.isEmpty())
                                          return;
                                      Member member = members.first();
                                      // Only this copy of the member points at the sample picture;
                                      // the shot never calls save() on the form.
                                      member.photoPath = samplePhoto(folder);
                                      auto *form = new AddMemberScreen(member);
                                      c.app.pageStack()->push(form);
                                      settle();
                                      // The shot depends on this call returning while the sheet is
                                      // still open; a call that waited for an answer would stop
                                      // here.
                                      form->pickPhoto();
                                      settle();
                                      if (BottomSheet *sheet = form->photoSheet()) {
                                          saveOverlay(c, *sheet, QStringLiteral("24_member_photo_sheet"));
                                          sheet->reject();
                                          settle();
                                      }
                                  }};

} // namespace
