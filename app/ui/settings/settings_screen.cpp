/*
 * Shows the settings categories in two layouts held in one stack, and switches between them by
 * window width. Both are built once in the constructor from the same category data and stay alive
 * while hidden. In the wide one a click goes to selectCategory(), which swaps the embedded page;
 * in the narrow one to openCategory(), which opens a separate page. load() reads the overview on a
 * worker and stores it in members, from which showOverview() fills the name labels and the card
 * badges. Positions in m_tiles and m_cards must match the category indices.
 */
#include "settings/settings_screen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "database/database_helper.h"
#include "database/settings.h"
#include "expenses/expense_repository.h"
#include "kit/app_theme.h"
#include "kit/empty_state.h"
#include "kit/message_bar.h"
#include "kit/progress.h"
#include "settings/category_button.h"
#include "settings/icon_tile.h"
#include "settings/maker_card.h"
#include "settings/settings_categories.h"
#include "shell/page_stack.h"
#include "shell/settings_page.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kListWidth = 340;
constexpr int kNarrowWidth = 800;
const QString kHeaderEmoji = QStringLiteral("\U0001F3CB\uFE0F");

ScreenScaffold::Options hubOptions()
{
    ScreenScaffold::Options options;
    // The hub is where the settings buttons of other screens lead, so it shows none of its own.
    options.settingsButton = false;
    options.centreTitleWhenNarrow = true;
    return options;
}

QLabel *sectionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::applyTextStyle(label, TextStyle::LabelSmall);
    return label;
}

// Call this once the content has its layout, which setWidget() needs to size it. setWidget() also
// takes ownership, so the content can be created without a parent. With the horizontal bar off,
// content wider than the view is cut off, so long labels in it must wrap.
QScrollArea *scrolling(QWidget *content, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    return scroll;
}

} // namespace

SettingsScreen::SettingsScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Settings Panel"), hubOptions(), parent)
{
    setObjectName(QStringLiteral("settingsScreen"));
    // The stack comes first because both builders use it as a parent. reload() comes last because
    // showOverview() writes to labels and cards of both layouts.
    m_layouts = new QStackedWidget(body());
    m_wide = buildWide();
    m_narrow = buildNarrow();
    m_layouts->addWidget(m_wide);
    m_layouts->addWidget(m_narrow);
    bodyLayout()->addWidget(m_layouts, 1);
    updateLayout();
    reload();
}

QWidget *SettingsScreen::buildWide()
{
    auto *wide = new QWidget(m_layouts);
    auto *row = new QHBoxLayout(wide);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *list = new QWidget;
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceS);
    auto *header = new QFrame(list);
    header->setProperty("card", true);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceM, AppMetrics::kSpaceL, AppMetrics::kSpaceM);
    headerRow->setSpacing(AppMetrics::kSpaceM);
    auto *emoji = new IconTile({}, AppColors::accent(), 44, header);
    emoji->setEmoji(kHeaderEmoji);
    headerRow->addWidget(emoji);
    m_wideName = new QLabel(m_gymName, header);
    m_wideName->setObjectName(QStringLiteral("hubGymName"));
    m_wideName->setWordWrap(true);
    AppTheme::applyTextStyle(m_wideName, TextStyle::TitleLarge);
    headerRow->addWidget(m_wideName, 1);
    column->addWidget(header);
    column->addSpacing(AppMetrics::kSpaceS);
    column->addWidget(sectionLabel(QStringLiteral("CATEGORIES"), list));
    for (int index = 0; index < SettingsCategories::kCount; ++index) {
        const SettingsCategories::Category category = SettingsCategories::at(index);
        auto *tile = new CategoryButton(CategoryButton::Kind::Tile, category.icon, category.color, category.wideTitle,
                                        category.wideSubtitle, list);
        tile->setObjectName(QStringLiteral("settingsTile%1").arg(index));
        // index is captured by value, so each tile keeps its own number after the loop has moved
        // on.
        connect(tile, &CategoryButton::clicked, this, [this, index] { selectCategory(index); });
        column->addWidget(tile);
        m_tiles.append(tile);
    }
    column->addStretch(1);
    auto *listScroll = scrolling(list, wide);
    listScroll->setFixedWidth(kListWidth);
    row->addWidget(listScroll);

    auto *divider = new QFrame(wide);
    divider->setProperty("divider", QStringLiteral("vertical"));
    row->addWidget(divider);

    auto *detail = new QWidget(wide);
    m_detail = new QStackedLayout(detail);
    auto *empty = new EmptyState(detail);
    empty->setIconName(QStringLiteral("settings"));
    empty->setTitle(QStringLiteral("Select a category"));
    empty->setMessage(QStringLiteral("Choose a settings section from the left panel"));
    m_emptyDetail = empty;
    // The first widget added to a stacked layout becomes the current one, so the empty state shows
    // until selectCategory() brings in a page.
    m_detail->addWidget(empty);
    row->addWidget(detail, 1);
    return wide;
}

QWidget *SettingsScreen::buildNarrow()
{
    auto *narrow = new QWidget(m_layouts);
    m_narrowStates = new QStackedLayout(narrow);
    auto *spinnerBox = new QWidget(narrow);
    auto *spinnerColumn = new QVBoxLayout(spinnerBox);
    m_narrowSpinner = new Spinner(32, spinnerBox);
    spinnerColumn->addWidget(m_narrowSpinner, 0, Qt::AlignCenter);
    // Added first and therefore current until showOverview() switches. The stack holds the box,
    // not the spinner, so showOverview() has to go through the spinner's parent.
    m_narrowStates->addWidget(spinnerBox);

    auto *canvas = new QWidget;
    auto *outer = new QVBoxLayout(canvas);
    outer->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceXl);
    auto *centred = new QHBoxLayout;
    auto *box = new QWidget(canvas);
    box->setMaximumWidth(kNarrowWidth);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceM);
    centred->addStretch(1);
    // The box gets nearly all the width until it reaches its maximum of 800 pixels; then the two
    // side stretches share the rest. With 880 pixels available the box takes 800 and each side 40.
    centred->addWidget(box, 1000);
    centred->addStretch(1);
    outer->addLayout(centred);
    outer->addStretch(1);

    auto *header = new QFrame(box);
    header->setProperty("card", true);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    headerRow->setSpacing(AppMetrics::kSpaceL);
    auto *emoji = new IconTile({}, AppColors::accent(), 56, header);
    emoji->setEmoji(kHeaderEmoji);
    emoji->setRound(true);
    headerRow->addWidget(emoji);
    m_narrowName = new QLabel(m_gymName, header);
    m_narrowName->setObjectName(QStringLiteral("hubGymNameNarrow"));
    m_narrowName->setWordWrap(true);
    AppTheme::applyTextStyle(m_narrowName, TextStyle::HeadlineSmall);
    headerRow->addWidget(m_narrowName, 1);
    column->addWidget(header);
    column->addSpacing(AppMetrics::kSpaceXs);
    column->addWidget(sectionLabel(QStringLiteral("SYSTEM CATEGORIES"), box));
    for (int index = 0; index < SettingsCategories::kCount; ++index) {
        const SettingsCategories::Category category = SettingsCategories::at(index);
        auto *card = new CategoryButton(CategoryButton::Kind::Card, category.icon, category.color, category.narrowTitle,
                                        category.narrowSubtitle, box);
        card->setObjectName(QStringLiteral("settingsCard%1").arg(index));
        connect(card, &CategoryButton::clicked, this, [this, index] { openCategory(index); });
        column->addWidget(card);
        m_cards.append(card);
    }
    column->addSpacing(AppMetrics::kSpaceS);
    m_maker = new MakerCard(box);
    column->addWidget(m_maker);

    m_narrowContent = scrolling(canvas, narrow);
    m_narrowStates->addWidget(m_narrowContent);
    return narrow;
}

bool SettingsScreen::showsWideLayout() const
{
    return m_layouts->currentWidget() == m_wide;
}

QString SettingsScreen::headerName() const
{
    return showsWideLayout() ? m_wideName->text() : m_narrowName->text();
}

void SettingsScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    // The constructor can run before the screen sits in its window, so the layout chosen there is
    // checked again on show.
    updateLayout();
}

void SettingsScreen::resizeEvent(QResizeEvent *event)
{
    ScreenScaffold::resizeEvent(event);
    updateLayout();
}

void SettingsScreen::updateLayout()
{
    // Runs on each resize, so it must cost little when nothing changed: setting the same current
    // widget again does nothing, and a page is built only if a tile was chosen and m_page is null.
    // m_page is a QPointer and becomes null by itself when the page is destroyed.
    const bool wide = isWideWindow();
    m_layouts->setCurrentWidget(wide ? m_wide : m_narrow);
    // The choice made in the wide layout applies again when it returns.
    if (wide && m_selected >= 0 && !m_page)
        selectCategory(m_selected);
}

void SettingsScreen::selectCategory(int index)
{
    // createPage() would answer -1 or 7 with the backup page, so such an index is turned away
    // here.
    if (index < 0 || index >= SettingsCategories::kCount)
        return;
    // A click on the tile already chosen keeps its page, with whatever has been typed there. With
    // the same index but no page, the method goes on and builds one.
    if (index == m_selected && m_page)
        return;
    m_selected = index;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setSelected(i == index);
    if (m_page) {
        // The old page leaves the layout now but is deleted only from the event loop, so a page
        // still handling an event is not destroyed under its own code.
        m_detail->removeWidget(m_page);
        m_page->deleteLater();
    }
    m_page = SettingsCategories::createPage(index, true, m_detail->parentWidget());
    // The header beside an embedded page shows a new gym name at once.
    connect(m_page, &SettingsPage::saved, this, &ScreenScaffold::reload);
    m_detail->addWidget(m_page);
    m_detail->setCurrentWidget(m_page);
}

void SettingsScreen::openCategory(int index)
{
    // The choice is not stored in m_selected, so opening a card leaves the selection of the wide
    // layout as it was.
    if (index < 0 || index >= SettingsCategories::kCount)
        return;
    // Back from the page the badges and the gym name are fresh.
    openPage([index] { return SettingsCategories::createPage(index, false); },
             SettingsCategories::reloadsHubOnReturn(index));
}

void SettingsScreen::load()
{
    struct Overview
    {
        QString gymName;
        int thresholdDays = 0;
        double totalRevenue = 0.0;
        double totalExpenses = 0.0;
    };
    // Read on a worker; the hub's cards are there meanwhile.
    m_reader.start<Overview>(
        QStringLiteral("Error loading settings overview: "),
        [] {
            // This function captures nothing: it runs off the GUI thread and must not touch the
            // hub's members or widgets. Its result travels in an Overview, which the next function
            // copies into the members.
            const QString nameKey = Settings::gymName.name();
            const QString graceKey = Settings::deactivateThresholdDays.name();
            // The contains() checks below are needed because value() alone gives an empty string
            // both for a missing key and for a text saved empty.
            const QMap<QString, QString> settings = Settings::values({nameKey, graceKey});
            const ExpenseRepository expenses;
            Overview overview;
            overview.totalRevenue = expenses.totalRevenue();
            overview.totalExpenses = expenses.totalExpenses();
            // "My Gym" only for a missing key: a name saved empty shows empty.
            overview.gymName =
                settings.contains(nameKey) ? settings.value(nameKey) : QString::fromLatin1(Settings::gymName.fallback);
            overview.thresholdDays = Settings::deactivateThresholdDays.parse(
                settings.contains(graceKey) ? std::optional<QString>(settings.value(graceKey)) : std::nullopt);
            return overview;
        },
        [this](Overview &&overview) {
            m_gymName = overview.gymName;
            m_thresholdDays = overview.thresholdDays;
            m_totalRevenue = overview.totalRevenue;
            m_totalExpenses = overview.totalExpenses;
            // Cleared before showOverview(), which reads it to choose between spinner and cards.
            // It starts true and is never set back, so later reloads leave the cards on screen
            // with the old figures until the new ones arrive.
            m_loading = false;
            showOverview();
        },
        [this](const QString &error) {
            // The categories stay reachable, backup and restore above all.
            // After this turn of the event loop: the first load runs before the hub has its window.
            QTimer::singleShot(0, this, [this, error] {
                MessageBar::showError(this, QStringLiteral("Failed to load the settings overview: ") + error);
            });
            // The other members keep their values, so the earlier figures stay, or the initial
            // ones if no load has succeeded yet.
            m_loading = false;
            showOverview();
        });
}

void SettingsScreen::showOverview()
{
    // Both labels are set, the hidden one too, so a change of layout needs no reload.
    m_wideName->setText(m_gymName);
    m_narrowName->setText(m_gymName);
    m_narrowStates->setCurrentWidget(m_loading ? m_narrowSpinner->parentWidget() : m_narrowContent);
    m_cards.at(SettingsCategories::GracePeriods)->setBadge(TextFormat::days(m_thresholdDays), AppColors::amber());
    // With revenue 500 and expenses 620 the net is -120 and the badge takes the error colour; a
    // net of exactly 0 is not negative and takes the accent.
    const double net = m_totalRevenue - m_totalExpenses;
    m_cards.at(SettingsCategories::Financial)
        ->setBadge(CurrencyFormatter::format(net), net < 0 ? AppColors::error() : AppColors::accent());
}
