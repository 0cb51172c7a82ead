/*
 * Shows one month's revenue, expenses and net as three tiles under a dated heading. setSummary()
 * fills them and resizeEvent() reacts to the width; both end in arrange(), which measures the
 * amounts and puts the tiles in a row or a stack.
 */
#include "expenses/runrate_card.h"

#include <algorithm>

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "expenses/financial_summary.h"
#include "kit/app_theme.h"
#include "kit/stat_card.h"
#include "utils/formatters.h"

namespace {

// What a tile needs around its amount: its padding, the icon box and the gap.
constexpr int kTileChrome = 2 * 16 + 40 + 12 + 8;

// The value starts empty and is set by setSummary(). Setting the minimum width to 0 removes any
// fixed minimum, so the tile does not hold the card wide.
StatCard *tile(const QString &caption, const QString &icon, const QColor &color, QWidget *parent)
{
    auto *card = new StatCard(caption, {}, color, parent);
    card->setIconName(icon);
    card->setArrangement(StatCard::Arrangement::ValueAbove);
    card->setMinimumWidth(0);
    return card;
}

} // namespace

RunrateCard::RunrateCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("runrateCard"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceM);
    m_heading = new QLabel(this);
    AppTheme::applyTextStyle(m_heading, TextStyle::LabelSmall);
    column->addWidget(m_heading);

    auto *row = new QBoxLayout(QBoxLayout::LeftToRight);
    m_row = row;
    row->setSpacing(AppMetrics::kSpaceM);
    m_revenue = tile(QStringLiteral("Revenue"), QStringLiteral("trending_up"), AppColors::accent(), this);
    m_expenses = tile(QStringLiteral("Expenses"), QStringLiteral("trending_down"), AppColors::error(), this);
    m_net = tile(QStringLiteral("Net Runrate"), QStringLiteral("account_balance_wallet"), AppColors::accent(), this);
    row->addWidget(m_revenue, 1);
    row->addWidget(m_expenses, 1);
    row->addWidget(m_net, 1);
    column->addLayout(row);
}

QString RunrateCard::heading(const QDate &today)
{
    // The English locale is fixed so that the month's name matches the English captions on any
    // system.
    return QStringLiteral("RUNRATE IN ") +
           QLocale(QLocale::English).toString(today, QStringLiteral("MMMM yyyy")).toUpper();
}

void RunrateCard::setSummary(const FinancialSummary &summary, const QDate &today)
{
    m_heading->setText(heading(today));
    m_revenue->setValue(CurrencyFormatter::format(summary.monthRevenue));
    m_expenses->setValue(CurrencyFormatter::format(summary.monthExpenses));
    m_net->setValue(CurrencyFormatter::format(summary.monthNet()));
    // A net of exactly 0 counts as good and takes the accent colour.
    m_net->setColor(summary.monthNet() >= 0 ? AppColors::accent() : AppColors::error());
    // Longer amounts can need more width without any resize event, so the arrangement is checked
    // here too.
    arrange();
}

void RunrateCard::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    arrange();
}

void RunrateCard::arrange()
{
    const QFontMetrics metrics(AppTheme::current().font(TextStyle::HeadlineMedium));
    // The widest tile counts for all three, because equal stretch gives them equal widths. If the
    // widest amount measures 100 pixels, a tile needs 100 + 92 = 192 and the row 3 * 192 = 576
    // plus two gaps.
    int widest = 0;
    for (const StatCard *tile : {m_revenue, m_expenses, m_net})
        widest = std::max(widest, metrics.horizontalAdvance(tile->value()) + kTileChrome);
    const int needed = 3 * widest + 2 * m_row->spacing();
    // The column's left and right margins come off the width first, as the tiles cannot use them.
    // An exact fit still counts as side by side.
    const QBoxLayout::Direction direction =
        contentsRect().width() - 2 * AppMetrics::kSpaceL >= needed ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (m_row->direction() != direction)
        m_row->setDirection(direction);
}

QString RunrateCard::headingText() const
{
    return m_heading->text();
}
