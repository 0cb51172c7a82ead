/*
 * Shows the lifetime result as a headline amount, a margin line, a badge and two totals. The
 * constructor lays out empty labels and setSummary() fills them; until it is called the amounts
 * are blank. One loss flag, taken from the summary, decides wording and colour together, so the
 * badge, net and margin cannot disagree. The text getters read the labels back and so report
 * exactly what is on show.
 */
#include "expenses/pnl_card.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "expenses/financial_summary.h"
#include "kit/app_theme.h"
#include "kit/badge.h"
#include "utils/formatters.h"

namespace {

QLabel *label(const QString &text, TextStyle style, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    AppTheme::applyTextStyle(l, style);
    return l;
}

} // namespace

PnlCard::PnlCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("pnlCard"));
    AppTheme::setStyleProperty(this, "tinted", QStringLiteral("accent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceXl, AppMetrics::kSpaceL, AppMetrics::kSpaceXl, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceS);

    auto *top = new QHBoxLayout;
    // The stretch of 1 gives the caption all spare width and pushes the badge to the right edge.
    top->addWidget(label(QStringLiteral("NET FINANCIAL BALANCE (P&L)"), TextStyle::LabelSmall, this), 1);
    m_badge = new Badge({}, AppColors::accent(), this);
    top->addWidget(m_badge);
    column->addLayout(top);

    m_net = label({}, TextStyle::HeadlineLarge, this);
    m_net->setObjectName(QStringLiteral("pnlNet"));
    column->addWidget(m_net);
    m_margin = label({}, TextStyle::BodySmall, this);
    m_margin->setObjectName(QStringLiteral("pnlMargin"));
    column->addWidget(m_margin);

    auto *divider = new QFrame(this);
    divider->setProperty("divider", true);
    column->addSpacing(AppMetrics::kSpaceXs);
    column->addWidget(divider);
    column->addSpacing(AppMetrics::kSpaceXs);

    auto *totals = new QGridLayout;
    totals->setHorizontalSpacing(AppMetrics::kSpaceL);
    totals->setVerticalSpacing(2);
    // Captions take row 0 and amounts row 1 of the same columns, so each amount stays lined up
    // under its caption whatever its width.
    totals->addWidget(label(QStringLiteral("LIFETIME EARNINGS"), TextStyle::LabelSmall, this), 0, 0);
    totals->addWidget(label(QStringLiteral("TOTAL EXPENSES"), TextStyle::LabelSmall, this), 0, 1);
    m_earnings = label({}, TextStyle::TitleLarge, this);
    m_earnings->setObjectName(QStringLiteral("pnlEarnings"));
    // The tones of these two totals are set once here; setSummary() changes only their text.
    AppTheme::setStyleProperty(m_earnings, "tone", QStringLiteral("amber"));
    m_expenses = label({}, TextStyle::TitleLarge, this);
    m_expenses->setObjectName(QStringLiteral("pnlExpenses"));
    AppTheme::setStyleProperty(m_expenses, "tone", QStringLiteral("error"));
    totals->addWidget(m_earnings, 1, 0);
    totals->addWidget(m_expenses, 1, 1);
    column->addLayout(totals);
}

QString PnlCard::marginLine(const FinancialSummary &summary)
{
    // Rounded to one decimal with the sign kept: a margin of 12.54 reads "12.5%" and one of -25
    // reads "-25.0%", so a loss shows both its own caption and the minus.
    const QString margin = QString::number(summary.margin(), 'f', 1) + QLatin1Char('%');
    return (summary.isLoss() ? QStringLiteral("Lifetime Loss Margin: ") : QStringLiteral("Lifetime Profit Margin: ")) +
           margin;
}

void PnlCard::setSummary(const FinancialSummary &summary)
{
    // Kept in a member because showsLoss() answers from it; before the first summary it is false.
    m_loss = summary.isLoss();
    const QString tone = m_loss ? QStringLiteral("error") : QStringLiteral("accent");
    // Resets the tint on every call, since a card that showed a loss may now show a profit, and
    // the reverse.
    AppTheme::setStyleProperty(this, "tinted", tone);
    m_badge->setText(m_loss ? QStringLiteral("\U0001F4C9 High Overhead") : QStringLiteral("\U0001F4C8 Profitable"));
    m_badge->setColor(m_loss ? AppColors::error() : AppColors::accent());
    m_net->setText(CurrencyFormatter::format(summary.net()));
    AppTheme::setStyleProperty(m_net, "tone", tone);
    m_margin->setText(marginLine(summary));
    AppTheme::setStyleProperty(m_margin, "tone", tone);
    m_earnings->setText(CurrencyFormatter::format(summary.lifetimeRevenue));
    m_expenses->setText(CurrencyFormatter::format(summary.lifetimeExpenses));
}

QString PnlCard::netText() const
{
    return m_net->text();
}

QString PnlCard::marginText() const
{
    return m_margin->text();
}

QString PnlCard::badgeText() const
{
    return m_badge->text();
}
