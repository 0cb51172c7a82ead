/*
 * Shows four figures as cards in a grid and refreshes them in place, so the cards live as long as
 * the row does. The constructor creates the cards, then runs the same two setters that the owner
 * calls later for new numbers and for a change of width.
 */
#include "dashboard/stats_row.h"

#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/cell_grid.h"
#include "kit/stat_card.h"
#include "utils/formatters.h"

namespace {
constexpr int kWideColumns = 4;
constexpr double kWideRatio = 2.5;
constexpr int kNarrowColumns = 2;
constexpr double kNarrowRatio = 2.0;
} // namespace

StatsRow::StatsRow(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("statsRow"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new CellGrid(this);
    layout->addWidget(m_grid);

    // The caption doubles as the accessible name, which stays fixed while the value goes into the
    // description.
    const auto card = [this](const QString &caption, const QColor &color, const char *name) {
        auto *result = new StatCard(caption, QStringLiteral("0"), color);
        result->setObjectName(QLatin1String(name));
        result->setAccessibleName(caption);
        m_grid->addCell(result);
        return result;
    };
    m_total = card(tr("Total Members"), AppColors::secondary(), "totalMembersCard");
    m_active = card(tr("Active"), AppColors::accent(), "activeMembersCard");
    m_due = card(tr("Due Fees"), AppColors::error(), "dueFeesCard");
    m_revenue = card(tr("Today's Revenue"), AppColors::amber(), "todayRevenueCard");
    // Must follow the creation of all four cards, since setValues() writes to each through its
    // pointer.
    setValues({}, 0.0);
    setFourAcross(false);
}

void StatsRow::setValues(const MemberStats &stats, double todayRevenue)
{
    // Sets the drawn value and the spoken one together, so a screen reader does not announce an
    // old number.
    const auto show = [](StatCard *card, const QString &value) {
        card->setValue(value);
        card->setAccessibleDescription(value);
    };
    show(m_total, QString::number(stats.total));
    show(m_active, QString::number(stats.active));
    show(m_due, QString::number(stats.overdueTotal));
    show(m_revenue, CurrencyFormatter::format(todayRevenue));
}

void StatsRow::setFourAcross(bool fourAcross)
{
    if (fourAcross)
        m_grid->setShape(kWideColumns, kWideRatio);
    else
        m_grid->setShape(kNarrowColumns, kNarrowRatio);
}
