/*
 * Reads the membership plans and shows them as cards in a grid that floats an add button over its
 * lower right corner. LoadPages switches between loading, failure, the empty state and the card
 * grid. Changing, adding or deleting a plan never patches the shown list: the write goes to the
 * repository, or through the form, and a reload then reads the list afresh. m_plans holds the
 * order shown and m_cards the widgets by plan id, and showPlans() brings both in step. Guarded
 * calls hold the screen through a QPointer, so a screen deleted meanwhile is not touched.
 */
#include "packages/packages_screen.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/cell_grid_layout.h"
#include "kit/confirm_dialog.h"
#include "kit/empty_state.h"
#include "kit/load_pages.h"
#include "kit/message_bar.h"
#include "packages/package_card.h"
#include "packages/package_form_sheet.h"
#include "packages/plan_repository.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kAddButtonHeight = 52;
constexpr int kAddButtonMargin = 24;
// Room under the last card so that "Add Package" never hides it.
constexpr int kBottomRoom = kAddButtonHeight + 2 * kAddButtonMargin;
// In pixels: the widest a single word may be, and also the width a cut name is shortened to.
constexpr int kLongestDialogWord = 360;

// A word too long for the dialog's line cannot wrap: such a name is cut in
// its middle. Every other name stays whole.
QString wrappableName(const QString &name, const QFont &font)
{
    const QFontMetrics metrics(font);
    // An empty or blank name yields no words, so the test below passes and the name comes back
    // unchanged.
    const QStringList words = name.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    const bool fits = std::all_of(words.cbegin(), words.cend(), [&](const QString &word) {
        return metrics.horizontalAdvance(word) <= kLongestDialogWord;
    });
    // The cut applies to the name as a whole, not to its long word: one 400-pixel word beside two
    // short ones gives a single string of at most 360 pixels.
    return fits ? name : metrics.elidedText(name, Qt::ElideMiddle, kLongestDialogWord);
}

} // namespace

PackagesScreen::PackagesScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Membership Packages"), Options{}, parent)
{
    setObjectName(QStringLiteral("packagesScreen"));

    m_pages = new LoadPages(QStringLiteral("Packages could not be loaded"), body());
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    bodyLayout()->addWidget(m_pages);

    m_empty = new EmptyState(m_pages);
    m_empty->setEmoji(QStringLiteral("📦"));
    m_empty->setTitle(tr("No packages yet"));
    m_empty->setMessage(tr("Create custom membership packages\nwith joining + monthly fees"));
    m_empty->setAction(tr("Create First Package"));
    connect(m_empty, &EmptyState::actionTriggered, this, [this] { openForm(); });
    m_pages->addWidget(m_empty);

    m_scroll = new QScrollArea(m_pages);
    // The content widget follows the viewport's width, which lets the grid share it out among the
    // columns; nothing scrolls sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    m_grid = new CellGridLayout(content);
    m_grid->setSpacing(kCellGap);
    m_grid->setMaximumContentWidth(AppMetrics::kContentMaxWidth);
    m_grid->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl, kBottomRoom);
    m_scroll->setWidget(content);
    m_pages->addWidget(m_scroll);

    // A child of the body but not part of its layout: placeAddButton() sets its geometry by hand,
    // so it stays put while the cards scroll beneath it.
    m_addButton = new QPushButton(tr("Add Package"), body());
    m_addButton->setObjectName(QStringLiteral("addPackageButton"));
    m_addButton->setIcon(AppIcons::icon(QStringLiteral("add"), AppColors::onAccent(), AppIcons::Style::Filled));
    m_addButton->setFixedHeight(kAddButtonHeight);
    m_addButton->setCursor(Qt::PointingHandCursor);
    m_addButton->setToolTip(tr("Add a membership package"));
    auto *shadow = new QGraphicsDropShadowEffect(m_addButton);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(AppColors::scrim());
    m_addButton->setGraphicsEffect(shadow);
    connect(m_addButton, &QPushButton::clicked, this, [this] { openForm(); });
    // The button hangs on the body's size, not the screen's, so the body's own resize events are
    // watched.
    body()->installEventFilter(this);

    // Last, because loading uses the pages, the grid and the empty state built above.
    reload();
}

PackagesScreen::~PackagesScreen() = default;

// Walks m_plans because the map is sorted by id and not in the order shown. A plan without an id
// has no card and is left out.
QList<PackageCard *> PackagesScreen::cards() const
{
    QList<PackageCard *> shown;
    for (const Plan &plan : m_plans) {
        if (plan.id)
            shown.append(cardFor(*plan.id));
    }
    return shown;
}

PackageCard *PackagesScreen::cardFor(qint64 planId) const
{
    return m_cards.value(planId, nullptr);
}

int PackagesScreen::columns() const
{
    return m_grid->columns();
}

QWidget *PackagesScreen::shownPage() const
{
    return m_pages->currentWidget();
}

bool PackagesScreen::isLoading() const
{
    return m_pages->isLoading();
}

// The read fills a local list, so a failed one leaves m_plans and the existing cards as they were.
void PackagesScreen::load()
{
    m_pages->startLoading();
    const QPointer<PackagesScreen> self(this);
    QList<Plan> plans;
    const bool read = Guard::guarded(
        QStringLiteral("Error loading packages: "), [&] { plans = PlanRepository().getAllPlans(); },
        [&](const QString &error) {
            if (self)
                showFailedLoad(error);
        });
    if (read && self)
        showPlans(plans);
}

void PackagesScreen::showFailedLoad(const QString &error)
{
    m_pages->showFailed(error, tr("Could not load the packages: %1").arg(error));
}

void PackagesScreen::showPlans(const QList<Plan> &plans)
{
    // Set before the grid is refilled: cards() below takes its order from here.
    m_plans = plans;

    // Cards are kept by package, so a change of state animates on the card
    // the user was looking at and the keyboard focus stays on it.
    QMap<qint64, PackageCard *> kept;
    for (const Plan &plan : plans) {
        if (!plan.id)
            continue;
        // Taking the card out of m_cards means that whatever remains after the loop belongs to
        // plans that are gone. With cards 1, 2, 3 and plans 3, 1, 4, cards 3 and 1 are updated, 4
        // is made and 2 is left over.
        PackageCard *card = m_cards.take(*plan.id);
        if (card != nullptr)
            card->setPlan(plan);
        else
            card = makeCard(plan);
        kept.insert(*plan.id, card);
    }
    // A card may be in the middle of its own signal: it goes from view now
    // and is deleted once that is over.
    for (PackageCard *gone : std::as_const(m_cards)) {
        gone->hide();
        gone->deleteLater();
    }
    m_cards = kept;

    // Deleting a layout item does not delete its widget, so the kept cards survive and are added
    // again in the new order. Cards on their way out lose their place here too.
    while (QLayoutItem *item = m_grid->takeAt(0))
        delete item;
    for (PackageCard *card : cards())
        m_grid->addWidget(card);
    // Needed even at an unchanged width, since new cards have not yet been told whether to be
    // compact.
    arrangeForWidth();
    m_pages->showLoaded(plans.isEmpty() ? static_cast<QWidget *>(m_empty) : m_scroll);
}

// The plan must have an id. The handlers ask the card for its plan when the signal arrives,
// because showPlans() may have given the card a newer one since.
PackageCard *PackagesScreen::makeCard(const Plan &plan)
{
    auto *card = new PackageCard(plan, m_scroll->widget());
    const qint64 id = *plan.id;
    connect(card, &PackageCard::editRequested, this, [this, card] { openForm(card->plan()); });
    connect(card, &PackageCard::toggleActiveRequested, this, [this, card] { toggleActive(card->plan()); });
    connect(card, &PackageCard::deleteRequested, this, [this, card] { confirmDelete(card->plan()); });
    card->setObjectName(QStringLiteral("packageCard%1").arg(id));
    return card;
}

void PackagesScreen::arrangeForWidth()
{
    // The window's width decides, not the screen's own: 719 gives a list without a fixed cell
    // ratio, 720 and 1100 give two columns, 1101 gives three.
    const int windowWidth = window()->width();
    int columns = 1;
    std::optional<double> ratio;
    if (windowWidth >= kGridFrom) {
        columns = windowWidth > kThreeColumnsAbove ? 3 : 2;
        ratio = columns == 3 ? kThreeColumnRatio : kTwoColumnRatio;
    }
    // A resize that stays within the same range leaves the grid's settings alone.
    if (columns != m_grid->columns() || ratio != m_grid->cellRatio()) {
        m_grid->setColumns(columns);
        m_grid->setCellRatio(ratio);
    }
    for (PackageCard *card : std::as_const(m_cards))
        card->setCompact(columns > 1);
}

void PackagesScreen::placeAddButton()
{
    m_addButton->adjustSize();
    const QSize size(m_addButton->sizeHint().width(), kAddButtonHeight);
    // Bottom right, one margin from both edges: in a body of 1000 x 700, a button 150 wide lands
    // at x 826, y 624.
    m_addButton->setGeometry(body()->width() - size.width() - kAddButtonMargin,
                             body()->height() - size.height() - kAddButtonMargin, size.width(), size.height());
    m_addButton->raise();
}

void PackagesScreen::resizeEvent(QResizeEvent *event)
{
    ScreenScaffold::resizeEvent(event);
    arrangeForWidth();
}

// The column count chosen during construction may rest on a window width that no longer holds once
// the screen is shown, so both placements are done again.
void PackagesScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    arrangeForWidth();
    placeAddButton();
}

bool PackagesScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == body() && event->type() == QEvent::Resize)
        placeAddButton();
    return ScreenScaffold::eventFilter(watched, event);
}

void PackagesScreen::openForm(const std::optional<Plan> &plan)
{
    PackageFormSheet::open(this, plan, reloader());
}

// Writes the opposite of the state in the plan passed in, so that plan must be current. The card
// changes only through the reload; after a failed write it stays as it is.
void PackagesScreen::toggleActive(const Plan &plan)
{
    if (!plan.id)
        return;
    const QPointer<PackagesScreen> self(this);
    const bool written = Guard::guarded(
        QStringLiteral("Error updating package: "), [&] { PlanRepository().setActive(*plan.id, !plan.isActive); },
        [&](const QString &error) {
            if (self)
                MessageBar::showError(this, tr("Could not update the package: %1").arg(error));
        });
    if (written && self)
        reload();
}

void PackagesScreen::confirmDelete(const Plan &plan)
{
    if (!plan.id)
        return;
    auto *dialog = new ConfirmDialog(
        this, tr("Delete Package?"),
        tr("Delete \"%1\"? Members using this package are not affected.")
            .arg(TextFormat::isolate(wrappableName(plan.name, AppTheme::current().font(TextStyle::BodyMedium)))),
        tr("Delete"), QStringLiteral("dangerText"));
    dialog->setObjectName(QStringLiteral("deletePackageDialog"));
    AppTheme::setStyleProperty(dialog->messageLabel(), "tone", QStringLiteral("muted"));
    dialog->confirmButton()->setObjectName(QStringLiteral("confirmDeleteButton"));

    const QPointer<PackagesScreen> self(this);
    // Copied because open() returns at once: by the time the user answers, the plan behind the
    // reference may have changed or gone.
    const qint64 id = *plan.id;
    connect(dialog, &QDialog::accepted, this, [self, id] {
        if (!self)
            return;
        const bool deleted = Guard::guarded(
            QStringLiteral("Error deleting package: "), [id] { PlanRepository().deletePlan(id); },
            [self](const QString &error) {
                if (self)
                    MessageBar::showError(self, tr("Could not delete the package: %1").arg(error));
            });
        if (deleted && self)
            self->reload();
    });
    dialog->open();
}
