/*
 * Shows how spending divides among categories, with one row of icon, name, amount and bar for each
 * share. The constructor builds the fixed parts, and setSummary() throws away the old rows and
 * builds new ones, or shows a message when nothing was spent. The row texts are also kept as plain
 * strings beside the widgets, and the two must be filled and cleared together.
 */
#include "expenses/category_breakdown_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "expenses/expense_category_style.h"
#include "expenses/financial_summary.h"
#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/progress.h"
#include "utils/formatters.h"

namespace {

constexpr int kIconSize = 18;
constexpr int kBarHeight = 6;

// Builds one row as a child of parent. The amount comes ready formatted so that the caller can
// record the same text it displays.
QWidget *shareRow(const FinancialSummary::Share &share, const QString &amount, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *line = new QHBoxLayout;
    line->setSpacing(AppMetrics::kSpaceS);
    const QColor color = ExpenseCategoryStyle::color(share.category);
    auto *icon = new QLabel(row);
    // Rendered for the screen's pixel ratio, so the icon stays sharp on scaled displays.
    icon->setPixmap(AppIcons::pixmap(ExpenseCategoryStyle::icon(share.category), color, kIconSize,
                                     AppIcons::Style::Outlined, row->devicePixelRatioF()));
    line->addWidget(icon);
    auto *name = new QLabel(ExpenseCategories::breakdownLabel(share.category), row);
    AppTheme::applyTextStyle(name, TextStyle::TitleSmall);
    line->addWidget(name, 1);
    auto *value = new QLabel(amount, row);
    AppTheme::applyTextStyle(value, TextStyle::LabelLarge);
    line->addWidget(value);
    column->addLayout(line);
    auto *bar = new LinearProgress(row);
    bar->setBarSize(QSize(120, kBarHeight));
    // Lets the bar grow with the card; only its height stays fixed.
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setColor(color);
    bar->setTrackColor(AppColors::border());
    // The share is in percent while the bar is given a fraction: 25 becomes 0.25.
    bar->setValue(share.percent / 100.0);
    column->addWidget(bar);
    return row;
}

} // namespace

CategoryBreakdownCard::CategoryBreakdownCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("categoryBreakdownCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceM);
    auto *top = new QHBoxLayout;
    auto *heading = new QLabel(QStringLiteral("SPENDING BY CATEGORY"), this);
    AppTheme::applyTextStyle(heading, TextStyle::LabelSmall);
    top->addWidget(heading, 1);
    m_total = new QLabel(this);
    AppTheme::applyTextStyle(m_total, TextStyle::BodySmall);
    top->addWidget(m_total);
    column->addLayout(top);

    // Visible from the start, so the card reads as empty until the first setSummary().
    m_empty =
        new QLabel(QStringLiteral("No spending recorded yet. Spend distribution analysis will appear here."), this);
    m_empty->setWordWrap(true);
    AppTheme::applyTextStyle(m_empty, TextStyle::BodySmall);
    column->addWidget(m_empty);
    m_rows = new QWidget(this);
    m_rowLayout = new QVBoxLayout(m_rows);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(AppMetrics::kSpaceM);
    column->addWidget(m_rows);
}

void CategoryBreakdownCard::setSummary(const FinancialSummary &summary)
{
    // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
    // both are deleted. Skipping the widget would leave old rows on the card.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rowTexts.clear();
    // Zero and negative totals both count as nothing spent. The old rows are already gone at this
    // point, so the early return below leaves none behind.
    const bool spent = summary.lifetimeExpenses > 0;
    m_total->setVisible(spent);
    m_total->setText(spent ? QStringLiteral("Total Outflow: ") + CurrencyFormatter::format(summary.lifetimeExpenses)
                           : QString());
    m_empty->setVisible(!spent);
    m_rows->setVisible(spent);
    if (!spent)
        return;
    for (const FinancialSummary::Share &share : summary.breakdown()) {
        // The percentage is rounded to one decimal, so a share of 33.333 reads "(33.3%)" and the
        // shown figures need not add up to exactly 100.
        const QString amount = CurrencyFormatter::format(share.total) + QStringLiteral(" (") +
                               QString::number(share.percent, 'f', 1) + QStringLiteral("%)");
        m_rowLayout->addWidget(shareRow(share, amount, m_rows));
        // Label and amount are joined by a bar, in the same order as the rows.
        m_rowTexts.append(ExpenseCategories::breakdownLabel(share.category) + QLatin1Char('|') + amount);
    }
}

QString CategoryBreakdownCard::totalText() const
{
    // isVisibleTo() asks whether the label would show if the card did, so the answer is right even
    // before the window is on screen, when isVisible() would be false.
    return m_total->isVisibleTo(this) ? m_total->text() : QString();
}

QString CategoryBreakdownCard::emptyText() const
{
    // Empty once there is spending, the reverse of totalText().
    return m_empty->isVisibleTo(this) ? m_empty->text() : QString();
}
