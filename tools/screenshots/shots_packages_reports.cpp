// The packages screen with varied packages and with none, its form (new,
// edit, with errors), the card menu and the delete question; the reports
// screen for each period and with a bar hovered; and the revenue chart on
// its own with one, seven and thirteen bars.

#include "database/database_helper.h"
#include "database/sql.h"
#include "kit/app_theme.h"
#include "kit/bottom_sheet.h"
#include "kit/dialog_frame.h"
#include "kit/revenue_chart.h"
#include "kit/segmented_control.h"
#include "kit/text_field.h"
#include "kit/tone_menu.h"
#include "packages/package_card.h"
#include "packages/package_form_sheet.h"
#include "packages/packages_screen.h"
#include "packages/plan_repository.h"
#include "reports/reports_screen.h"
#include "shell/main_nav.h"
#include "shell/travik_app.h"
#include "shot_support.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The window with the sheets and dialogs open over it, which are windows of
// their own and so not part of its grab.
void saveWithOverlays(ShotContext &c, const QString &name)
{
    // Lays each visible ModalOverlay over a grab of the window, at its own place on the screen.
    // Because it draws every one that is open, a shot has to close its overlays before opening the
    // next, or both end up in the picture.
    QPixmap picture = c.app.grab();
    QPainter painter(&picture);
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (qobject_cast<ModalOverlay *>(top) == nullptr || !top->isVisible())
            continue;
        // The overlay paints its scrim as it is, for the window under it to
        // show through: it is drawn apart, then laid over the window.
        QImage layer(top->size() * picture.devicePixelRatio(), QImage::Format_ARGB32_Premultiplied);
        // The image is made in device pixels, so a 1280x800 overlay at ratio 2 needs 2560x1600.
        // Setting the ratio lets the rendering and the drawing below go on in logical coordinates.
        layer.setDevicePixelRatio(picture.devicePixelRatio());
        // A new QImage holds undefined pixels, and whatever the overlay leaves unpainted or half
        // transparent would let them show.
        layer.fill(Qt::transparent);
        // Passing DrawChildren alone leaves out DrawWindowBackground, which the default flags
        // include. With it the window's background would be filled in behind the scrim.
        top->render(&layer, QPoint(), QRegion(), QWidget::DrawChildren);
        // Both positions are screen coordinates without the window frame, so their difference is
        // the place inside the picture. A window at (100, 50) and an overlay at (140, 90) give
        // (40, 40).
        painter.drawImage(top->geometry().topLeft() - c.app.geometry().topLeft(), layer);
    }
    painter.end();
    QLabel frame;
    frame.setPixmap(picture);
    frame.resize(picture.size() / picture.devicePixelRatio());
    c.shooter.save(frame, name, c.size);
}

// Rejects every visible ModalOverlay, then settles so that they are gone before the next picture.
// topLevelWidgets() returns a list of its own, so closing windows doesn't disturb the loop over
// it.
void closeOverlays()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *overlay = qobject_cast<ModalOverlay *>(top); overlay != nullptr && overlay->isVisible())
            overlay->reject();
    }
    settle();
}

// Brings up tab 2 and returns its screen, or null if another type sits there. Tabs are found by
// index, so a change of their order has to be followed here.
PackagesScreen *showPackages(ShotContext &c)
{
    c.nav.setTab(2);
    settle();
    return qobject_cast<PackagesScreen *>(c.nav.screen(2));
}

ReportsScreen *showReports(ShotContext &c)
{
    c.nav.setTab(5);
    settle();
    return qobject_cast<ReportsScreen *>(c.nav.screen(5));
}

// Packages of every kind, removed again when the shot is done.
class VariedPackages final
{
public:
    // Adds three packages through the repository and keeps the id of each, which is all the
    // destructor needs to take them out again. A screen that is already showing has to be reloaded
    // to pick them up.
    VariedPackages()
    {
        Plan student;
        student.name = QStringLiteral("Student Saver");
        student.price = 1800;
        student.joiningFee = 500;
        student.description = QStringLiteral("Weekdays before 4 pm, with a valid student card");
        // No duration was set on this one, so it goes in with the default that Plan gives.
        add(student);
        Plan couple;
        couple.name = QStringLiteral("Couple Premium with Personal Trainer and Sauna Access All Year");
        couple.durationMonths = 6;
        couple.price = 22000;
        couple.joiningFee = 2000;
        couple.description = QStringLiteral("Two members on one plan. Includes cardio & weights access, two "
                                            "personal training sessions a month, sauna and steam, locker and "
                                            "towel service, and a diet plan reviewed every month.");
        add(couple);
        Plan winter;
        winter.name = QStringLiteral("Winter Offer");
        winter.durationMonths = 2;
        winter.price = 4500;
        winter.description = QStringLiteral("Seasonal; switched off until next winter");
        m_ids.append(PlanRepository().addPlan(winter));
        // Switching off works by id, so the package has to be stored first; last() is the id just
        // appended.
        PlanRepository().setActive(m_ids.last(), false);
    }
    // Deletes by the remembered ids only, so packages that were there before stay untouched.
    ~VariedPackages()
    {
        for (const qint64 id : m_ids)
            PlanRepository().deletePlan(id);
    }
    // A copy would hold the same ids, and both destructors would then delete them.
    Q_DISABLE_COPY_MOVE(VariedPackages)

private:
    void add(const Plan &plan) { m_ids.append(PlanRepository().addPlan(plan)); }
    QList<qint64> m_ids;
};

// Every package gone for the empty state, and back afterwards.
class NoPackages final
{
public:
    // The rows are read in the initialiser list, which runs before the body deletes them. The
    // other way round there would be nothing left to put back.
    NoPackages()
        : m_rows(readMaps(DatabaseHelper::instance().exec(QStringLiteral("SELECT * FROM plans"))))
    {
        DatabaseHelper::instance().exec(QStringLiteral("DELETE FROM plans"));
    }
    ~NoPackages()
    {
        // Each row was read with SELECT *, so it goes back with every column, its id included, and
        // whatever refers to a package by id still finds it.
        for (const Row &row : m_rows)
            DatabaseHelper::instance().exec(Sql::insertOrReplace(QStringLiteral("plans"), row));
    }
    Q_DISABLE_COPY_MOVE(NoPackages)

private:
    // Holds the only copy of the packages that this class keeps while the table is empty.
    Rows m_rows;
};

const ShotRegistration packagesVaried{
    QStringLiteral("packages_varied"), [](ShotContext &c) {
        PackagesScreen *screen = showPackages(c);
        if (screen == nullptr)
            return;
        // Held by pointer so that the packages can be removed at a chosen point, before the last
        // reload, and not only when the lambda ends. An early exit would still remove them.
        auto packages = std::make_unique<VariedPackages>();
        // The packages went in through the repository and not through the screen, which has to
        // read them again.
        screen->reload();
        settle();
        c.shooter.save(c.app, QStringLiteral("packages_varied"), c.size);
        // The card menu, as it drops from the first card.
        PackageCard *card = screen->cards().value(0);
        if (card != nullptr) {
            QMenu *menu = card->menu();
            // popup() returns at once, where exec() would wait for a choice and the picture would
            // never be taken. The point is the lower left corner of the menu button: for a button
            // 32 high, (0, 32) turned into screen coordinates.
            menu->popup(card->menuButton()->mapToGlobal(QPoint(0, card->menuButton()->height())));
            settle();
            // The menu is saved by itself, so its own size is passed and not that of the window.
            c.shooter.save(*menu, QStringLiteral("packages_card_menu"), {menu->width(), menu->height()});
            menu->hide();
        }
        const QList<PackageCard *> cards = screen->cards();
        if (!cards.isEmpty()) {
            screen->confirmDelete(cards.at(1)->plan());
            settle();
            saveWithOverlays(c, QStringLiteral("packages_delete_dialog"));
            closeOverlays();
        }
        // The demo's own packages again, for the shots after this one.
        packages.reset();
        // Has to follow reset(), whose destructor deletes the three rows; reloading first would
        // leave cards for packages that no longer exist.
        screen->reload();
    }};

const ShotRegistration packagesEmpty{QStringLiteral("packages_empty"), [](ShotContext &c) {
                                         PackagesScreen *screen = showPackages(c);
                                         if (screen == nullptr)
                                             return;
                                         {
                                             // Lives to the end of this block only. The picture
                                             // has to be taken inside it, and the reload after it
                                             // reads the restored rows.
                                             const NoPackages none;
                                             screen->reload();
                                             settle();
                                             c.shooter.save(c.app, QStringLiteral("packages_empty"), c.size);
                                         }
                                         screen->reload();
                                     }};

const ShotRegistration packagesForm{QStringLiteral("packages_form"), [](ShotContext &c) {
                                        PackagesScreen *screen = showPackages(c);
                                        if (screen == nullptr)
                                            return;
                                        screen->openForm();
                                        settle();
                                        saveWithOverlays(c, QStringLiteral("packages_form_new"));
                                        // The duration tiles with the keyboard on "3".
                                        for (QWidget *top : QApplication::topLevelWidgets()) {
                                            // findChild() searches the whole tree below each
                                            // top-level widget, so the sheet turns up wherever it
                                            // is nested, without a pointer to it from the screen.
                                            if (auto *form = top->findChild<PackageFormSheet *>()) {
                                                // The key events below are sent straight to the
                                                // tiles and would arrive without focus. Focus makes
                                                // the tiles look as they do in use, and the Tab
                                                // reason marks it as coming from the keyboard.
                                                form->durationTiles()->setFocus(Qt::TabFocusReason);
                                                // Two presses of Right for one sheet. Should the
                                                // loop over the windows reach the same sheet a
                                                // second time, it would get four presses and end on
                                                // another tile, hence the break below.
                                                for (int i = 0; i < 2; ++i) {
                                                    // sendEvent() delivers at once and does not take
                                                    // ownership, so the event can live on the stack.
                                                    // Each press gets a fresh one, with no accepted
                                                    // state left from the last.
                                                    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
                                                    QApplication::sendEvent(form->durationTiles(), &right);
                                                }
                                                break; // the sheet is found again inside the window
                                            }
                                        }
                                        settle();
                                        saveWithOverlays(c, QStringLiteral("packages_form_keyboard"));
                                        // Blank name and a grouped fee, then Create.
                                        for (QWidget *top : QApplication::topLevelWidgets()) {
                                            if (auto *form = top->findChild<PackageFormSheet *>()) {
                                                // Spaces rather than an empty string, so the name
                                                // counts as missing only if the form ignores white
                                                // space.
                                                form->nameField()->setText(QStringLiteral("   "));
                                                form->feeField()->setText(QStringLiteral("1,500"));
                                                form->save();
                                                break;
                                            }
                                        }
                                        settle();
                                        saveWithOverlays(c, QStringLiteral("packages_form_errors"));
                                        // The new-package form has to go before the edit form
                                        // opens, since the next picture would otherwise show both.
                                        closeOverlays();

                                        // A stored duration the tiles do not offer.
                                        Plan fourMonths = screen->plans().value(0);
                                        // Changes a copy of the first package, and nothing here
                                        // saves it. With no packages, value(0) gives a default
                                        // Plan and the form still opens.
                                        fourMonths.durationMonths = 4;
                                        fourMonths.price = 2499.5;
                                        fourMonths.description = QStringLiteral("Morning batch, 6 to 10 am");
                                        screen->openForm(fourMonths);
                                        settle();
                                        saveWithOverlays(c, QStringLiteral("packages_form_edit"));
                                        closeOverlays();
                                    }};

const ShotRegistration reportsPeriods{
    QStringLiteral("reports_periods"), [](ShotContext &c) {
        ReportsScreen *screen = showReports(c);
        if (screen == nullptr)
            return;
        screen->setPeriod(ReportPeriod::Week);
        settle();
        c.shooter.save(c.app, QStringLiteral("reports_week"), c.size);
        screen->setPeriod(ReportPeriod::Year);
        settle();
        // A bar hovered, with its total above it.
        RevenueChart *chart = screen->chart();
        // The last bar but one: with twelve months, index 10. The chart needs at least two months
        // here, and the rectangle is right only after the settle() above has laid out the new
        // period.
        const QPointF centre = chart->barRect(chart->months().size() - 2).center();
        // A move with no button held is a hover. It goes directly to the chart, so the real
        // pointer stays where it is and doesn't matter to the picture.
        QMouseEvent move(QEvent::MouseMove, centre, chart->mapToGlobal(centre), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(chart, &move);
        settle();
        c.shooter.save(c.app, QStringLiteral("reports_year_hover"), c.size);
        screen->setPeriod(ReportPeriod::Month);
        settle();
        // The lower half: Key Insights and the export card's place.
        for (QWidget *at = screen->exportSection(); at != nullptr; at = at->parentWidget()) {
            // The loop climbs from the export section through its parents, typically the content
            // and the viewport, until it meets the scroll area, so the screen needs no accessor
            // for it. A null section ends it at once.
            if (auto *scroll = qobject_cast<QScrollArea *>(at)) {
                scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
                break;
            }
        }
        // The page is scrolled in both layouts, but only the narrow one gets a picture of it.
        if (!c.nav.isWide()) {
            settle();
            c.shooter.save(c.app, QStringLiteral("reports_scrolled"), c.size);
        }
    }};

// The chart alone, at the reports' heights for the size: 450 wide, 200 narrow.
const ShotRegistration chartAlone{QStringLiteral("revenue_chart"), [](ShotContext &c) {
                                      const bool wide = AppTheme::isWide(c.size.width);
                                      // Gives 660x490 for wide and 768x240 for narrow, so the
                                      // narrow picture is the broader of the two. Of the extra 40
                                      // pixels, the card's inner margins take 16 + 12 = 28.
                                      const Size size{wide ? 660 : 768, (wide ? 450 : 200) + 40};
                                      // On the stack, with the card, the layouts and the chart as
                                      // its descendants, so all of them go when the lambda ends.
                                      QWidget page;
                                      page.setAutoFillBackground(true);
                                      QPalette palette = page.palette();
                                      palette.setColor(QPalette::Window, AppColors::background());
                                      page.setPalette(palette);
                                      auto *layout = new QVBoxLayout(&page);
                                      layout->setContentsMargins(0, 0, 0, 0);
                                      auto *card = new QFrame(&page);
                                      // A dynamic property that a style sheet can select on. It is
                                      // set before the page is first shown, because changing it
                                      // later would not restyle the card by itself.
                                      card->setProperty("card", true);
                                      auto *inner = new QVBoxLayout(card);
                                      inner->setContentsMargins(16, 16, 16, 12);
                                      auto *chart = new RevenueChart(card);
                                      inner->addWidget(chart);
                                      layout->addWidget(card);
                                      page.resize(size.width, size.height);
                                      const QList<int> counts{1, 7, 13};
                                      for (const int count : counts) {
                                          QList<RevenueChart::Month> months;
                                          for (int i = 0; i < count; ++i) {
                                              // Counts back so that the last bar is always March
                                              // 2025. Seven bars run from September 2024, where i
                                              // is 0 and the offset -6; thirteen start in March
                                              // 2024, so that month appears twice and only the
                                              // year tells them apart.
                                              const QDate month = QDate(2025, 3, 1).addMonths(i - count + 1);
                                              // Uneven but repeatable heights. The remainder runs
                                              // 0, 2, 4, 1, 3 and starts over, so the first totals
                                              // are 180000, 375000, 570000, 315000 and 510000,
                                              // while the last term adds a slow rise.
                                              const double total = 180000 + 90000 * ((i * 7) % 5) + 15000 * i;
                                              months.append({month.toString(QStringLiteral("yyyy-MM")), total});
                                          }
                                          chart->setMonths(months);
                                          // Matters on the first pass only, as the page stays
                                          // visible for the others. The bar's rectangle is asked
                                          // for after this and settle(), once the chart has its
                                          // real size.
                                          page.show();
                                          settle();
                                          // Whole-number division picks the middle bar: index 0 of
                                          // 1, 3 of 7 and 6 of 13.
                                          const QPointF centre = chart->barRect(count / 2).center();
                                          QMouseEvent move(QEvent::MouseMove, centre, chart->mapToGlobal(centre),
                                                           Qt::NoButton, Qt::NoButton, Qt::NoModifier);
                                          QApplication::sendEvent(chart, &move);
                                          settle();
                                          c.shooter.save(
                                              page,
                                              QStringLiteral("revenue_chart_%1_bars_%2")
                                                  .arg(count)
                                                  .arg(wide ? QStringLiteral("wide") : QStringLiteral("narrow")),
                                              size);
                                      }
                                  }};

} // namespace

namespace {

// Between the breakpoints, where the wide layouts have the least room: a
// 1000-pixel window, sidebar shown.
const ShotRegistration between{QStringLiteral("packages_reports_1000"), [](ShotContext &c) {
                                   // Narrow sizes are skipped, as the picture is about the wide
                                   // layout and would only be repeated for them.
                                   if (!c.nav.isWide())
                                       return;
                                   const Size size{1000, 800};
                                   c.app.resize(size.width, size.height);
                                   settle();
                                   // Called for the change of tab and the settling; the returned
                                   // screen isn't needed.
                                   showPackages(c);
                                   c.shooter.save(c.app, QStringLiteral("packages"), size);
                                   showReports(c);
                                   c.shooter.save(c.app, QStringLiteral("reports"), size);
                                   // The window is shared with other shots through the context, so
                                   // it gets its regular size back before this one ends.
                                   c.app.resize(c.size.width, c.size.height);
                                   settle();
                               }};

} // namespace
