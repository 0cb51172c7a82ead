/*
 * Builds the reports screen once and then only moves and refills its parts. The constructor
 * creates each part a single time, along with a wide and a narrow page holding empty columns;
 * arrangeForWidth() puts the parts into the columns of the page that suits the window. Figures
 * take a separate path: setPeriod() or a retry calls reload(), load() reads them through m_reader,
 * and showFigures() or showFailedLoad() handles the outcome. Since labels, cards and chart are the
 * same objects in both pages, showFigures() need not know which one is on show. The parts and both
 * pages must exist before the first arrangement and the first load.
 */
#include "reports/reports_screen.h"

#include <algorithm>
#include <utility>

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/cell_grid_layout.h"
#include "kit/centred_column.h"
#include "kit/empty_state.h"
#include "kit/load_pages.h"
#include "kit/revenue_chart.h"
#include "kit/segmented_control.h"
#include "kit/stat_card.h"
#include "reports/export_card.h"
#include "reports/insight_card.h"
#include "reports/report_repository.h"
#include "shell/main_nav.h"
#include "utils/clock.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kColumnMargin = AppMetrics::kSpaceXl;
constexpr int kSectionGap = AppMetrics::kSpaceL;
constexpr int kGridGap = AppMetrics::kSpaceM;
constexpr double kWideStatsRatio = 1.6;
constexpr double kNarrowStatsRatio = 1.7;
constexpr double kWideInsightsRatio = 2.0;
constexpr double kNarrowInsightsRatio = 1.5;
constexpr int kChartPadding = AppMetrics::kSpaceL;
// The boxes keep their ratio while narrow, but a wide window does not make
// them taller than their figures need.
constexpr int kMaxStatHeight = 112;
constexpr int kMaxInsightHeight = 120;
// Below this a box cuts its title and value: the row takes fewer boxes.
constexpr int kMinInsightWidth = 170;

// The order has to match the labels given to setSegments() in buildPeriodSelector(), because a
// segment's index is used directly to look up the period: index 2 is "This Year" there and Year
// here.
constexpr std::array<ReportPeriod, 3> kPeriods{ReportPeriod::Week, ReportPeriod::Month, ReportPeriod::Year};

// Turns an enum value into an array index. Stat and Insight end in Count, so at(Stat::Count) is
// the number of real values before it, here 4, and serves as the array size.
template<typename E> constexpr std::size_t at(E value)
{
    return static_cast<std::size_t>(value);
}

// The content follows the width of the viewport and scrolls only vertically; with the horizontal
// bar off, content whose minimum width is larger would be cut at the side.
QScrollArea *scrollArea(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return scroll;
}

// Installs the layout on the owner, which then owns it; callers keep the pointer only to refill
// the column later.
QVBoxLayout *column(QWidget *owner, int margin)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(kSectionGap);
    return layout;
}

// Empties a column without deleting the parts it held.
void clear(QVBoxLayout *layout)
{
    // Deleting a widget's item leaves the widget, owned by its parent.
    while (QLayoutItem *item = layout->takeAt(0))
        delete item;
}

} // namespace

ReportsScreen::ReportsScreen(QWidget *parent)
    : ScreenScaffold(QStringLiteral("Reports"), Options{}, parent)
{
    setObjectName(QStringLiteral("reportsScreen"));

    m_pages = new LoadPages(QStringLiteral("Reports could not be loaded"), body());
    connect(m_pages, &LoadPages::retryRequested, this, &ScreenScaffold::reload);
    bodyLayout()->addWidget(m_pages);

    m_layouts = new QStackedWidget(m_pages);
    m_pages->addWidget(m_layouts);

    // The parts, shared by both layouts: each layout only places them.
    m_periodSelector = buildPeriodSelector();
    m_revenueCard = buildRevenueCard();
    m_statsGrid = buildStatsGrid();
    m_chartSection = buildRevenueChart();
    m_insightsSection = buildInsightsSection();
    m_exportSection = new QWidget(this);
    auto *exportLayout = new QVBoxLayout(m_exportSection);
    exportLayout->setContentsMargins(0, 0, 0, 0);
    exportLayout->setSpacing(AppMetrics::kSpaceM);
    exportLayout->addWidget(heading(tr("Data & Export"), m_exportSection));
    exportLayout->addWidget(buildDataExportCard());

    m_desktop = buildDesktopLayout();
    m_mobile = buildMobileLayout();
    m_layouts->addWidget(m_desktop);
    m_layouts->addWidget(m_mobile);

    // Fills the columns for the first time, which needs every part and both pages from above. The
    // load comes last because its results are written into those parts.
    arrangeForWidth();
    reload();
}

ReportsScreen::~ReportsScreen() = default;

QLabel *ReportsScreen::heading(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    AppTheme::applyTextStyle(label, TextStyle::TitleLarge);
    return label;
}

SegmentedControl *ReportsScreen::buildPeriodSelector()
{
    auto *selector = new SegmentedControl(this);
    selector->setObjectName(QStringLiteral("periodSelector"));
    selector->setAccessibleName(tr("Period"));
    selector->setSegments({{tr("This Week"), {}}, {tr("This Month"), {}}, {tr("This Year"), {}}});
    // Segment 1 is Month, the initial value of m_period. It is selected before the signal is
    // connected, so this cannot start a load while the constructor is still building.
    selector->setCurrentIndex(1);
    connect(selector, &SegmentedControl::activated, this,
            [this](int index) { setPeriod(kPeriods.at(static_cast<std::size_t>(index))); });
    return selector;
}

QWidget *ReportsScreen::buildRevenueCard()
{
    auto *card = new QFrame(this);
    card->setProperty("card", true);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL + 4, AppMetrics::kSpaceXl,
                               AppMetrics::kSpaceL + 4);
    layout->setSpacing(AppMetrics::kSpaceXs);
    auto *title = new QLabel(tr("Total Revenue"), card);
    AppTheme::applyTextStyle(title, TextStyle::TitleSmall);
    layout->addWidget(title);
    m_revenueValue = new QLabel(CurrencyFormatter::format(0), card);
    m_revenueValue->setObjectName(QStringLiteral("revenueValue"));
    AppTheme::applyTextStyle(m_revenueValue, TextStyle::HeadlineLarge);
    AppTheme::setStyleProperty(m_revenueValue, "tone", QStringLiteral("accent"));
    layout->addWidget(m_revenueValue);
    // m_period has its default from the header by now, so the caption is right even before the
    // first figures arrive.
    m_revenueCaption = new QLabel(periodLabel(), card);
    AppTheme::applyTextStyle(m_revenueCaption, TextStyle::BodySmall);
    layout->addWidget(m_revenueCaption);
    return card;
}

QWidget *ReportsScreen::buildStatsGrid()
{
    auto *grid = new QWidget(this);
    m_statsLayout = new CellGridLayout(grid);
    m_statsLayout->setColumns(2);
    m_statsLayout->setSpacing(kGridGap);
    // Listed in the order of Stat, since the loop stores card i under index i and statCard() finds
    // it by enum value. A swapped row would put a count under the wrong title.
    const std::array<std::pair<QString, QColor>, at(Stat::Count)> stats{{
        {tr("Total Members"), AppColors::secondary()},
        {tr("Active"), AppColors::accent()},
        {tr("Expired"), AppColors::error()},
        {tr("Expiring"), AppColors::amber()},
    }};
    for (std::size_t i = 0; i < stats.size(); ++i) {
        auto *card = new StatCard(stats.at(i).first, QStringLiteral("0"), stats.at(i).second, grid);
        m_stats.at(i) = card;
        m_statsLayout->addWidget(card);
    }
    // One card's size hint stands for all four, as they differ only in title and colour.
    m_statsLayout->setMinimumCellHeight(m_stats.front()->sizeHint().height());
    m_statsLayout->setMaximumCellHeight(kMaxStatHeight);
    return grid;
}

QWidget *ReportsScreen::buildRevenueChart()
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppMetrics::kSpaceM);
    layout->addWidget(heading(tr("Revenue Trend"), section));
    auto *card = new QFrame(section);
    card->setProperty("card", true);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(kChartPadding, kChartPadding, kChartPadding, kChartPadding - 4);
    m_chart = new RevenueChart(card);
    m_chart->setAccessibleName(tr("Revenue per month"));
    cardLayout->addWidget(m_chart);
    layout->addWidget(card);
    // Hidden until showFigures() has at least one month to draw, so no heading stands above an
    // empty chart.
    section->setVisible(false);
    return section;
}

QWidget *ReportsScreen::buildInsightsSection()
{
    auto *section = new QWidget(this);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppMetrics::kSpaceM);
    layout->addWidget(heading(QStringLiteral("📊  ") + tr("Key Insights"), section));

    auto *grid = new QWidget(section);
    m_insightsLayout = new CellGridLayout(grid);
    m_insightsLayout->setSpacing(kGridGap);
    struct Face
    {
        const char *icon;
        QString title;
        QColor color;
    };
    // Same rule as for the stats: rows follow the order of Insight. A missing row would still
    // compile and leave a card with a null icon name and no title, so a new enum value needs its
    // row here.
    const std::array<Face, at(Insight::Count)> faces{{
        {"emoji_events", tr("Top Package"), AppColors::gold()},
        {"trending_up", tr("Peak Month"), AppColors::accent()},
        {"person_add", tr("New This Month"), AppColors::cyan()},
        {"payments", tr("Avg Rev / Member"), AppColors::purple()},
        {"loop", tr("Retention Rate"), AppColors::accent()},
        {"how_to_reg", tr("Today's Check-ins"), AppColors::accent()},
    }};
    for (std::size_t i = 0; i < faces.size(); ++i) {
        auto *card = new InsightCard(QString::fromLatin1(faces.at(i).icon), faces.at(i).title, faces.at(i).color, grid);
        m_insights.at(i) = card;
        m_insightsLayout->addWidget(card);
    }
    InsightCard *top = insightCard(Insight::TopPackage);
    top->setLeadsSomewhere(true);
    top->setToolTip(tr("Open Packages"));
    // The navigation is looked up at the click, not while building, when the screen may not have
    // its final parent yet. Without one the click does nothing.
    connect(top, &InsightCard::clicked, this, [this] {
        if (MainNav *nav = MainNav::of(this))
            nav->setTab(kPackagesTab);
    });
    // These four subtitles are fixed. Those of TopPackage and PeakMonth depend on the data and are
    // set with each load in showFigures().
    insightCard(Insight::NewThisMonth)->setSubtitle(tr("joined recently"));
    insightCard(Insight::AvgPerMember)->setSubtitle(tr("lifetime average"));
    insightCard(Insight::Retention)->setSubtitle(tr("active / total"));
    insightCard(Insight::TodayCheckIns)->setSubtitle(tr("attendance today"));
    // The card's minimum height comes from the theme's fonts and not from its text, so it can be
    // taken before any value is set and holds for the other cards too.
    m_insightsLayout->setMinimumCellHeight(top->minimumSizeHint().height());
    m_insightsLayout->setMaximumCellHeight(kMaxInsightHeight);
    m_insightsLayout->setMinimumCellWidth(kMinInsightWidth);
    layout->addWidget(grid);
    return section;
}

QWidget *ReportsScreen::buildDataExportCard()
{
    return new ExportCard(this);
}

// Builds only the frame: a left column of fixed width, a one pixel divider and a right column that
// takes all remaining width through its stretch of 1. Each side has its own scroll area, and the
// columns stay empty until arrangeForWidth() fills them.
QWidget *ReportsScreen::buildDesktopLayout()
{
    auto *page = new QWidget(m_layouts);
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    QScrollArea *left = scrollArea(page);
    left->setFixedWidth(kLeftColumnWidth);
    auto *leftContent = new QWidget(left);
    m_leftColumn = column(leftContent, kColumnMargin);
    left->setWidget(leftContent);
    row->addWidget(left);

    auto *divider = new QWidget(page);
    divider->setFixedWidth(1);
    // A plain QWidget does not paint its own background by default; without this the palette
    // colour set below would not show and the line would be invisible.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, AppColors::border());
    divider->setPalette(line);
    row->addWidget(divider);

    QScrollArea *right = scrollArea(page);
    auto *rightContent = new QWidget(right);
    m_rightColumn = column(rightContent, kColumnMargin);
    right->setWidget(rightContent);
    row->addWidget(right, 1);
    return page;
}

QWidget *ReportsScreen::buildMobileLayout()
{
    QScrollArea *scroll = scrollArea(m_layouts);
    auto *content = new QWidget(scroll);
    m_mobileColumn = addCentredColumn(content);
    m_mobileColumn->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL,
                                       AppMetrics::kSpaceL);
    m_mobileColumn->setSpacing(kSectionGap);
    scroll->setWidget(content);
    return scroll;
}

// Moves the shared parts when the window crosses between narrow and wide. It runs on every resize,
// so it returns early while the mode is unchanged. m_arranged covers the first call: m_wide starts
// as false, and without the flag a narrow window would look already arranged and stay empty.
void ReportsScreen::arrangeForWidth()
{
    const bool wide = isWideWindow();
    if (m_arranged && wide == m_wide)
        return;
    m_arranged = true;
    m_wide = wide;
    // All three columns are emptied, which also removes the old stretches; otherwise each switch
    // would add another one. The parts survive, and addWidget() below gives them the content
    // widget of the new column as parent.
    clear(m_leftColumn);
    clear(m_rightColumn);
    clear(m_mobileColumn);
    if (wide) {
        for (QWidget *part :
             std::initializer_list<QWidget *>{m_periodSelector, m_revenueCard, m_statsGrid, m_exportSection})
            m_leftColumn->addWidget(part);
        m_leftColumn->addStretch(1);
        m_rightColumn->addWidget(m_chartSection);
        m_rightColumn->addWidget(m_insightsSection);
        m_rightColumn->addStretch(1);
    } else {
        for (QWidget *part : std::initializer_list<QWidget *>{m_periodSelector, m_revenueCard, m_statsGrid,
                                                              m_chartSection, m_insightsSection, m_exportSection})
            m_mobileColumn->addWidget(part);
        // The stretch takes up spare height at the bottom, so the parts stay together at the top
        // of a tall window.
        m_mobileColumn->addStretch(1);
    }
    m_statsLayout->setCellRatio(wide ? kWideStatsRatio : kNarrowStatsRatio);
    m_insightsLayout->setColumns(wide ? 3 : 2);
    m_insightsLayout->setCellRatio(wide ? kWideInsightsRatio : kNarrowInsightsRatio);
    m_chart->setFixedHeight(wide ? kWideChartHeight : kNarrowChartHeight);
    // The page is switched once it holds the parts, since the page being left has just lost them.
    m_layouts->setCurrentWidget(wide ? m_desktop : m_mobile);
}

void ReportsScreen::resizeEvent(QResizeEvent *event)
{
    ScreenScaffold::resizeEvent(event);
    arrangeForWidth();
}

// Checks the width again on showing, because the constructor's answer may date from before the
// screen was placed in its window.
void ReportsScreen::showEvent(QShowEvent *event)
{
    ScreenScaffold::showEvent(event);
    arrangeForWidth();
}

StatCard *ReportsScreen::statCard(Stat stat) const
{
    return m_stats.at(at(stat));
}

InsightCard *ReportsScreen::insightCard(Insight insight) const
{
    return m_insights.at(at(insight));
}

QWidget *ReportsScreen::shownPage() const
{
    return m_pages->currentWidget();
}

QString ReportsScreen::periodLabel() const
{
    // The leading :: picks the free function. Without it the member of the same name hides that
    // function and the call does not compile.
    return ::periodLabel(m_period, Clock::today());
}

// Serves both the selector and callers in code. Setting the index again changes nothing after a
// click but brings the selector into line after a call from code: Week gives index 0, Year index
// 2.
void ReportsScreen::setPeriod(ReportPeriod period)
{
    m_period = period;
    const auto index = std::find(kPeriods.begin(), kPeriods.end(), period) - kPeriods.begin();
    m_periodSelector->setCurrentIndex(static_cast<int>(index));
    reload();
}

bool ReportsScreen::isLoading() const
{
    return m_pages->isLoading();
}

void ReportsScreen::load()
{
    m_pages->startLoading();
    // Read on a worker; the figures shown stay until the new ones are in.
    m_reader.start<ReportFigures>(
        QStringLiteral("Error loading reports: "), [period = m_period] { return ReportRepository().load(period); },
        [this](ReportFigures &&figures) { showFigures(figures); },
        [this](const QString &error) { showFailedLoad(error); });
}

// Leaves m_figures and the parts untouched and passes on both the bare error and a full sentence
// containing it.
void ReportsScreen::showFailedLoad(const QString &error)
{
    m_pages->showFailed(error, tr("Could not load the reports: %1").arg(error));
}

void ReportsScreen::showFigures(const ReportFigures &figures)
{
    m_figures = figures;
    m_revenueValue->setText(CurrencyFormatter::format(figures.revenue));
    // The caption changes here together with the total and not in setPeriod(), so while a new
    // period loads, the old total keeps its old caption.
    m_revenueCaption->setText(periodLabel());

    const MemberStats &stats = figures.memberStats;
    statCard(Stat::Total)->setValue(QString::number(stats.total));
    statCard(Stat::Active)->setValue(QString::number(stats.active));
    statCard(Stat::Expired)->setValue(QString::number(stats.expired));
    statCard(Stat::Expiring)->setValue(QString::number(stats.expiring));

    QList<RevenueChart::Month> months;
    months.reserve(figures.monthlyRevenue.size());
    for (const Row &row : figures.monthlyRevenue)
        months.append({row.value(QStringLiteral("month")).toString(), row.value(QStringLiteral("total")).toDouble()});
    m_chartSection->setVisible(!months.isEmpty());
    // Every month the chart reaches back to has its slot, empty without takings.
    const QDate today = Clock::today();
    // The reach depends on the period. With a reach of 6 and today in June, the start handed over
    // lies in December of the year before; addMonths() moves to the last valid day where the
    // target month is shorter.
    const int reach = ReportRange::of(m_period, Clock::now()).chartMonths;
    m_chart->setMonths(RevenueChart::everyMonth(months, today.addMonths(-reach), today));

    insightCard(Insight::TopPackage)->setValue(figures.topPlan);
    insightCard(Insight::TopPackage)->setSubtitle(TextFormat::plural(figures.topPlanCount, tr("member")));
    insightCard(Insight::PeakMonth)->setValue(figures.bestMonth);
    insightCard(Insight::PeakMonth)->setSubtitle(CurrencyFormatter::format(figures.bestMonthTotal));
    insightCard(Insight::NewThisMonth)->setValue(QString::number(figures.newThisMonth));
    insightCard(Insight::AvgPerMember)->setValue(CurrencyFormatter::format(figures.avgPerMember));
    // Retention arrives as a percentage and is only rounded to one decimal here: 87.46 is shown as
    // "87.5%".
    insightCard(Insight::Retention)->setValue(QString::number(figures.retention, 'f', 1) + QLatin1Char('%'));
    insightCard(Insight::TodayCheckIns)->setValue(QString::number(figures.todayCheckIns));

    // Comes last, so the loading state ends only when every figure has been replaced.
    m_pages->showLoaded(m_layouts);
}
