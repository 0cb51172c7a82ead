// The member profile and what opens from it: the reminder dialog, the expiry
// adjustment sheet and the profile's collect-fee sheet, and the quick collect
// sheet of the fee collection screen, on members of the demo gym.

#include "shot_support.h"

#include "database/database_helper.h"
#include "kit/toggle_switch.h"
#include "members/collect_fee_form.h"
#include "members/member_profile_screen.h"
#include "members/member_repository.h"
#include "members/quick_collect_sheet.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVariant>

#include <optional>

namespace {

// The id of the first member the condition picks, for a repeatable shot.
std::optional<qint64> pickMember(const QString &where)
{
    // The condition goes into the statement as it stands, so it must be a complete SQL expression;
    // the shots below pass fixed text. Ordering by roll number makes the lowest one win whenever
    // several members match.
    const Rows rows = readMaps(DatabaseHelper::instance().exec(
        QStringLiteral("SELECT id FROM members WHERE %1 ORDER BY roll_no LIMIT 1").arg(where)));
    // No match is an ordinary result: each caller then returns without a picture.
    if (rows.isEmpty())
        return std::nullopt;
    return rows.first().value(QStringLiteral("id")).toLongLong();
}

// The window with the sheet or dialog over it, as the user sees them.
void saveWithOverlay(ShotContext &c, QDialog &overlay, const QString &name)
{
    // Saves the window with the overlay over it and then closes the overlay, so a caller must not
    // expect it to be open afterwards. Settling first gives a dialog that has only just opened
    // time to be laid out.
    settle();
    QPixmap picture = c.app.grab();
    {
        QPainter painter(&picture);
        // Drawn at the corner without any offset, which fits an overlay that starts at the
        // window's own top left.
        painter.drawPixmap(QPoint(0, 0), overlay.grab());
    }
    QLabel frame;
    frame.setPixmap(picture);
    // Back from device pixels to logical ones: a 2400x1600 picture at ratio 2 makes a 1200x800
    // label.
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
    // Closing it here also keeps topOverlay() from finding this dialog again in a later shot.
    overlay.reject();
    settle();
}

// Puts a new profile page for the member on the stack and returns it once it has settled. Callers
// use the pointer to open dialogs from the page, which holds for as long as the page stays on the
// stack.
MemberProfileScreen *openProfile(ShotContext &c, qint64 id)
{
    auto *profile = new MemberProfileScreen(id);
    c.app.pageStack()->push(profile);
    settle();
    return profile;
}

// Finds the dialog that a page has just opened, without needing a pointer from the page. It
// returns the first visible one in Qt's list, so only one may be open at a time; null means none
// opened, and the caller then saves nothing.
QDialog *topOverlay()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// A member with a CNIC, an emergency contact and a note, still paid up.
const ShotRegistration profile{QStringLiteral("profile"), [](ShotContext &c) {
                                   // The dates are ISO text, which sorts in date order, so
                                   // 2025-04-01 passes and 2025-03-10 does not. A member with no
                                   // expiry date drops out too, because a comparison with NULL is
                                   // never true. The fixed date ties the choice to the demo data
                                   // and not to today.
                                   const auto id = pickMember(QStringLiteral(
                                       "status = 'active' AND cnic IS NOT NULL AND emergency_contact IS NOT NULL "
                                       "AND notes IS NOT NULL AND expiry_date > '2025-03-15'"));
                                   if (!id)
                                       return;
                                   openProfile(c, *id);
                                   c.shooter.save(c.app, QStringLiteral("30_profile"), c.size);
                               }};

// An inactive member: the dialog with all four kinds of card.
const ShotRegistration reminder{QStringLiteral("profile_reminder"), [](ShotContext &c) {
                                    const auto id = pickMember(QStringLiteral("status = 'inactive'"));
                                    if (!id)
                                        return;
                                    MemberProfileScreen *page = openProfile(c, *id);
                                    // The page is saved before the dialog opens, so one member
                                    // gives two pictures: the plain profile and the reminder over
                                    // it.
                                    c.shooter.save(c.app, QStringLiteral("31_profile_inactive"), c.size);
                                    // This has to return with the dialog still open, as the next
                                    // line looks for it among the visible windows.
                                    page->showReminderDialog();
                                    if (QDialog *dialog = topOverlay())
                                        saveWithOverlay(c, *dialog, QStringLiteral("32_profile_reminder"));
                                }};

// A member whose expiry passed weeks ago: "Expired" over "N days ago".
const ShotRegistration overdue{QStringLiteral("profile_overdue"), [](ShotContext &c) {
                                   // Asks for the stored status and for an old date together,
                                   // because the status alone would also match someone whose
                                   // expiry has only just passed.
                                   const auto id = pickMember(QStringLiteral("status = 'expired' AND expiry_date < "
                                                                             "'2025-02-20'"));
                                   if (!id)
                                       return;
                                   openProfile(c, *id);
                                   c.shooter.save(c.app, QStringLiteral("37_profile_overdue"), c.size);
                               }};

// Deactivating asks first.
const ShotRegistration deactivate{QStringLiteral("profile_deactivate"), [](ShotContext &c) {
                                      const auto id = pickMember(QStringLiteral("status = 'active'"));
                                      if (!id)
                                          return;
                                      MemberProfileScreen *page = openProfile(c, *id);
                                      page->deactivateMember();
                                      // The question is only shown: saveWithOverlay() ends it with
                                      // reject(), never with accept().
                                      if (QDialog *dialog = topOverlay())
                                          saveWithOverlay(c, *dialog, QStringLiteral("38_profile_deactivate"));
                                  }};

const ShotRegistration adjust{QStringLiteral("profile_adjust"), [](ShotContext &c) {
                                  // BETWEEN includes both ends, so the expiry may fall on any of
                                  // the seven days from 6 to 12 March.
                                  const auto id = pickMember(QStringLiteral("status = 'active' AND expiry_date "
                                                                            "BETWEEN '2025-03-06' AND '2025-03-12'"));
                                  if (!id)
                                      return;
                                  MemberProfileScreen *page = openProfile(c, *id);
                                  page->adjustExpiry();
                                  if (QDialog *sheet = topOverlay())
                                      saveWithOverlay(c, *sheet, QStringLiteral("33_profile_adjust_expiry"));
                              }};

const ShotRegistration collect{QStringLiteral("profile_collect"), [](ShotContext &c) {
                                   // The plan is matched by its exact name, so after a change of
                                   // that name in the demo data no member would match and the shot
                                   // would be skipped.
                                   const auto id =
                                       pickMember(QStringLiteral("status = 'expired' AND plan = 'Quarterly Plan'"));
                                   if (!id)
                                       return;
                                   MemberProfileScreen *page = openProfile(c, *id);
                                   page->collectFee();
                                   if (QDialog *sheet = topOverlay())
                                       saveWithOverlay(c, *sheet, QStringLiteral("34_profile_collect_fee"));
                               }};

// As the fee collection screen opens it for a member of its due list.
const ShotRegistration quick{QStringLiteral("quick_collect"), [](ShotContext &c) {
                                 const auto id = pickMember(QStringLiteral("status = 'expired'"));
                                 if (!id)
                                     return;
                                 // pickMember() gives only an id, while the sheet needs the whole
                                 // member, and this lookup can come back empty too.
                                 const auto member = MemberRepository().getMemberById(*id);
                                 if (!member)
                                     return;
                                 // Puts the fee collection tab behind the sheet before it opens,
                                 // since the grab of the window is the picture's background.
                                 c.nav.setTab(4);
                                 settle();
                                 // The window is the parent and so owns the sheet, which needs no
                                 // delete here.
                                 auto *sheet = new QuickCollectSheet(*member, &c.app);
                                 // open() returns at once, unlike exec(), so the code goes on to
                                 // take the picture while the sheet is showing.
                                 sheet->open();
                                 saveWithOverlay(c, *sheet, QStringLiteral("35_quick_collect"));
                                 // The green bar that confirms the payment; no receipt leaves the machine.
                                 auto *again = new QuickCollectSheet(*member, &c.app);
                                 // The first sheet was rejected by saveWithOverlay(), so
                                 // confirming needs a second one, made from the same copy of the
                                 // member.
                                 again->open();
                                 settle();
                                 // Has to come before confirm(), so that the switch is already off
                                 // when the payment goes through.
                                 again->form()->receiptSwitch()->setChecked(false);
                                 again->form()->confirm();
                                 settle();
                                 // Grabs the window alone: what counts now is the bar inside it,
                                 // and no overlay has to be drawn over it.
                                 c.shooter.save(c.app, QStringLiteral("36_quick_collect_confirmed"), c.size);
                             }};

} // namespace
