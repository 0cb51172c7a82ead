#pragma once

#include <QList>

#include <array>

#include "kit/background_reader.h"
#include "reports/report_figures.h"
#include "reports/report_period.h"
#include "shell/screen_scaffold.h"

class CellGridLayout;
class EmptyState;
class LoadPages;
class InsightCard;
class QLabel;
class QScrollArea;
class QStackedWidget;
class QVBoxLayout;
class RevenueChart;
class SegmentedControl;
class StatCard;

// Main screen of the shell: the takings of this week, month or year, the
// member counts, a chart of takings per month, six key figures and the data
// export. Wide windows show two columns that scroll on their own, narrow
// ones a single column. Every figure is read again on each load; a failed
// load keeps the figures shown and says why.
class ReportsScreen final : public ScreenScaffold
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportsScreen)

public:
    enum class Insight { TopPackage, PeakMonth, NewThisMonth, AvgPerMember, Retention, TodayCheckIns, Count };
    enum class Stat { Total, Active, Expired, Expiring, Count };

    static constexpr int kLeftColumnWidth = 380;
    static constexpr int kWideChartHeight = 450;
    static constexpr int kNarrowChartHeight = 200;
    static constexpr int kPackagesTab = 2;

    explicit ReportsScreen(QWidget *parent = nullptr);
    ~ReportsScreen() override;

    ReportPeriod period() const { return m_period; }
    bool isLoading() const;
    const ReportFigures &figures() const { return m_figures; }
    bool isWideLayout() const { return m_wide; }

    // The caption under the total for the chosen period.
    QString periodLabel() const;

    SegmentedControl *periodSelector() const { return m_periodSelector; }
    QLabel *revenueValue() const { return m_revenueValue; }
    QLabel *revenueCaption() const { return m_revenueCaption; }
    StatCard *statCard(Stat stat) const;
    QWidget *chartSection() const { return m_chartSection; }
    RevenueChart *chart() const { return m_chart; }
    InsightCard *insightCard(Insight insight) const;
    QWidget *exportSection() const { return m_exportSection; }
    QWidget *shownPage() const;

public slots:
    // As choosing a segment of the period selector: takes the period and loads.
    void setPeriod(ReportPeriod period);

protected:
    void load() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    SegmentedControl *buildPeriodSelector();
    QWidget *buildRevenueCard();
    QWidget *buildStatsGrid();
    QWidget *buildRevenueChart();
    QWidget *buildInsightsSection();
    QWidget *buildDataExportCard();
    QWidget *buildDesktopLayout();
    QWidget *buildMobileLayout();
    QLabel *heading(const QString &text, QWidget *parent);

    void showFigures(const ReportFigures &figures);
    void showFailedLoad(const QString &error);
    void arrangeForWidth();

    ReportPeriod m_period = ReportPeriod::Month;
    BackgroundReader m_reader{this};
    ReportFigures m_figures;

    bool m_wide = false;
    bool m_arranged = false;

    LoadPages *m_pages = nullptr;
    QStackedWidget *m_layouts = nullptr;
    QWidget *m_desktop = nullptr;
    QVBoxLayout *m_leftColumn = nullptr;
    QVBoxLayout *m_rightColumn = nullptr;
    QWidget *m_mobile = nullptr;
    QVBoxLayout *m_mobileColumn = nullptr;

    SegmentedControl *m_periodSelector = nullptr;
    QWidget *m_revenueCard = nullptr;
    QLabel *m_revenueValue = nullptr;
    QLabel *m_revenueCaption = nullptr;
    QWidget *m_statsGrid = nullptr;
    CellGridLayout *m_statsLayout = nullptr;
    std::array<StatCard *, static_cast<std::size_t>(Stat::Count)> m_stats{};
    QWidget *m_chartSection = nullptr;
    RevenueChart *m_chart = nullptr;
    QWidget *m_insightsSection = nullptr;
    CellGridLayout *m_insightsLayout = nullptr;
    std::array<InsightCard *, static_cast<std::size_t>(Insight::Count)> m_insights{};
    QWidget *m_exportSection = nullptr;
};
