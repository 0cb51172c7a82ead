// A void from the payment history (the dialog, then the struck-through
// row), the daily cash close and its 80 mm and A5 slips, the member
// profile's payments and visits, and Settings → Activity Log.

#include "shot_support.h"

#include "database/database_helper.h"
#include "database/settings.h"
#include "fees/cash_close_dialog.h"
#include "fees/cash_close_slip.h"
#include "fees/fee_collection_screen.h"
#include "fees/payment_history_model.h"
#include "kit/text_field.h"
#include "members/member_profile_screen.h"
#include "members/profile_history_card.h"
#include "members/void_payment_dialog.h"
#include "settings/activity_log_page.h"
#include "shell/main_nav.h"
#include "shell/page_stack.h"
#include "shell/travik_app.h"
#include "utils/clock.h"
#include "utils/formatters.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>

namespace {

// Used both to select the tab and to fetch its screen, so it must follow the order of the
// navigation's tabs.
constexpr int kFeesIndex = 4;

// Paints the overlay onto a grab of the application at its place within its own window: one that
// sits at (40, 60) there is drawn at (40, 60) in the picture.
void saveOver(ShotContext &c, QWidget &overlay, const QString &name)
{
    settle();
    QPixmap picture = c.app.grab();
    {
        // The painter must be gone before the label takes the pixmap, hence the block.
        QPainter painter(&picture);
        painter.drawPixmap(overlay.mapTo(overlay.window(), QPoint()), overlay.grab());
    }
    QLabel frame;
    frame.setPixmap(picture);
    // Converts device pixels to widget units, so that the label fits the picture on a scaled
    // display too.
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
}

// Settles twice: once after the tab change, before the screen is fetched, and once after the
// switch to the history, so that callers find its model ready. Gives null if the tab holds another
// kind of screen.
FeeCollectionScreen *showHistory(ShotContext &c)
{
    c.nav.setTab(kFeesIndex);
    settle();
    auto *screen = qobject_cast<FeeCollectionScreen *>(c.nav.screen(kFeesIndex));
    if (screen != nullptr) {
        screen->tabBar()->setCurrentIndex(FeeCollectionScreen::HistoryTab);
        settle();
    }
    return screen;
}

const ShotRegistration voidShots{
    QStringLiteral("fees_void"), [](ShotContext &c) {
        FeeCollectionScreen *screen = showHistory(c);
        if (screen == nullptr)
            return;
        PaymentHistoryModel *model = screen->historyModel();
        // Looks for the first payment that may still be voided. With three rows of which only the
        // last qualifies, row stops at 2; if none does, it reaches 3, the row count, and the shot
        // ends without a picture.
        int row = 0;
        while (row < model->rowCount() && !model->paymentAt(row).canBeVoided())
            ++row;
        if (row == model->rowCount())
            return;
        screen->openVoidDialog(model->paymentAt(row));
        settle();
        // The dialog isn't handed back by the screen, so it is looked up among the application's
        // descendants.
        auto *dialog = c.app.findChild<VoidPaymentDialog *>();
        if (dialog == nullptr)
            return;
        dialog->reasonField()->setText(QStringLiteral("Wrong amount typed"));
        saveOver(c, *dialog, QStringLiteral("90_void_dialog"));
        // The dialog stays open after submitting, and its second picture is taken in that state.
        // Only the click on its done button below ends it, which clears the view for the history.
        dialog->submit();
        settle();
        saveOver(c, *dialog, QStringLiteral("91_void_done"));
        dialog->doneButton()->click();
        settle();
        c.shooter.save(c.app, QStringLiteral("92_history_after_void"), c.size);

        // Opened after the void, so the day is closed with that payment already voided.
        CashCloseDialog *close = screen->showCashClose();
        settle();
        saveOver(c, *close, QStringLiteral("93_cash_close"));
        // An unset variable reads as an empty string, so an ordinary run writes no PDF files.
        const QString folder = qEnvironmentVariable("TRAVIK_SHOT_PDF_FOLDER");
        if (!folder.isEmpty()) {
            // The hour is fixed and one text serves both slips, so they carry the same print time.
            const QString printed = DateHelper::toDisplay(DateHelper::nowIso()) + QStringLiteral(" 10:00");
            // Both slips take their figures from the open dialog, so they are written before it is
            // accepted.
            CashCloseSlip::writePdf(folder + QStringLiteral("/cash_close_80mm.pdf"), close->cashClose(),
                                    CashCloseSlip::Size::Roll80mm, Settings::gymName.read(), printed);
            CashCloseSlip::writePdf(folder + QStringLiteral("/cash_close_a5.pdf"), close->cashClose(),
                                    CashCloseSlip::Size::A5, Settings::gymName.read(), printed);
        }
        close->accept();
        settle();

        // The profile of the member whose payment was voided.
        const qint64 memberId = model->rowCount() > 0 ? model->paymentAt(0).memberId : 0;
        auto *profile = new MemberProfileScreen(memberId);
        c.app.pageStack()->push(profile);
        settle();
        // Scrolling to the card needs the layout from the settle above. Without a card the profile
        // is shown from its top.
        if (auto *card = profile->paymentsCard())
            profile->content()->ensureWidgetVisible(card);
        settle();
        c.shooter.save(c.app, QStringLiteral("94_profile_payments"), c.size);
        // Leaves the fees screen on its due tab rather than on the history that these shots
        // opened.
        screen->tabBar()->setCurrentIndex(FeeCollectionScreen::DueTab);
    }};

const ShotRegistration activityShots{QStringLiteral("settings_activity"), [](ShotContext &c) {
                                         auto *page = new ActivityLogPage(false);
                                         c.app.pageStack()->push(page);
                                         settle();
                                         c.shooter.save(c.app, QStringLiteral("95_activity_log"), c.size);
                                         // The full log is saved first, because the search stays
                                         // on the page; the settle after it lets the list catch up
                                         // before the second picture.
                                         page->setSearch(QStringLiteral("void"));
                                         settle();
                                         c.shooter.save(c.app, QStringLiteral("96_activity_log_search"), c.size);
                                     }};

} // namespace
