/*
 * Builds a heading over a grid of four buttons and turns their clicks into two signals, leaving
 * the reaction to whoever listens. Adding a member has a signal of its own, while the other three
 * share one that carries a tab index. The column count is not worked out here: the owner calls
 * setFourAcross() when the width changes.
 */
#include "dashboard/quick_actions.h"

#include <QLabel>
#include <QVBoxLayout>

#include "dashboard/quick_action_button.h"
#include "kit/app_theme.h"
#include "kit/cell_grid.h"

namespace {
constexpr int kWideColumns = 4;
constexpr double kWideRatio = 3.0;
constexpr int kNarrowColumns = 2;
constexpr double kNarrowRatio = 2.5;

// These indexes go out in tabRequested(), so they must match the order of the receiver's tabs.
constexpr int kAttendanceTab = 3;
constexpr int kFeeCollectionTab = 4;
constexpr int kReportsTab = 5;
} // namespace

QuickActions::QuickActions(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("quickActions"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(AppMetrics::kSpaceM);

    auto *heading = new QLabel(tr("Quick Actions"), this);
    heading->setObjectName(QStringLiteral("quickActionsHeading"));
    AppTheme::applyTextStyle(heading, TextStyle::TitleLarge);
    layout->addWidget(heading);

    m_grid = new CellGrid(this);
    layout->addWidget(m_grid);

    // The order of these calls is the order of the cells in the grid. The object name gives each
    // button a stable handle apart from its translated label.
    const auto button = [this](const QString &emoji, const QString &label, const char *name) {
        auto *result = new QuickActionButton(emoji, label);
        result->setObjectName(QLatin1String(name));
        m_grid->addCell(result);
        return result;
    };
    m_addMember = button(QStringLiteral("👤"), tr("Add Member"), "addMemberAction");
    m_attendance = button(QStringLiteral("✅"), tr("Attendance"), "attendanceAction");
    m_collectFee = button(QStringLiteral("💳"), tr("Collect Fee"), "collectFeeAction");
    m_reports = button(QStringLiteral("📊"), tr("Reports"), "reportsAction");
    m_addMember->setToolTip(tr("Add Member (Ctrl+N)"));

    connect(m_addMember, &QAbstractButton::clicked, this, &QuickActions::addMemberClicked);
    connect(m_attendance, &QAbstractButton::clicked, this, [this] { emit tabRequested(kAttendanceTab); });
    connect(m_collectFee, &QAbstractButton::clicked, this, [this] { emit tabRequested(kFeeCollectionTab); });
    connect(m_reports, &QAbstractButton::clicked, this, [this] { emit tabRequested(kReportsTab); });
    // Starts narrow, so the grid has a shape before the owner first chooses one.
    setFourAcross(false);
}

void QuickActions::setFourAcross(bool fourAcross)
{
    if (fourAcross)
        m_grid->setShape(kWideColumns, kWideRatio);
    else
        m_grid->setShape(kNarrowColumns, kNarrowRatio);
}
