/*
 * Shows today's takings as three cards in a row, built once at zero in the constructor and
 * refreshed together by setTotals. Each amount is looked up in the map by the text of its payment
 * type, and the total is the sum of the two amounts shown, not of the whole map.
 */
#include "fees/revenue_header.h"

#include <QHBoxLayout>

#include "fees/payment.h"
#include "kit/app_theme.h"
#include "kit/stat_card.h"
#include "utils/formatters.h"

namespace {

// A type with no entry counts as 0, so a day without payments needs no filled map.
double amountOf(const QMap<QString, double> &byType, PaymentType type)
{
    return byType.value(paymentTypeText(type), 0.0);
}

} // namespace

RevenueHeader::RevenueHeader(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceM);
    const auto card = [this, row](const QString &caption, const QString &icon, const QColor &color, const char *name) {
        auto *stat = new StatCard(caption, CurrencyFormatter::format(0), color, this);
        stat->setObjectName(QLatin1String(name));
        stat->setIconName(icon);
        stat->setArrangement(StatCard::Arrangement::ValueAbove);
        row->addWidget(stat, 1);
        return stat;
    };
    m_total = card(QStringLiteral("Today's Total"), QStringLiteral("trending_up"), AppColors::accent(), "todayTotal");
    m_joining = card(QStringLiteral("Joining"), QStringLiteral("person_add"), AppColors::amber(), "todayJoining");
    m_monthly = card(QStringLiteral("Monthly"), QStringLiteral("repeat"), AppColors::secondary(), "todayMonthly");
}

// With joining 500, monthly 1200 and another type at 200 in the map, this gives 1700.
double RevenueHeader::todayTotal(const QMap<QString, double> &byType)
{
    return amountOf(byType, PaymentType::Joining) + amountOf(byType, PaymentType::Monthly);
}

void RevenueHeader::setTotals(const QMap<QString, double> &byType)
{
    const auto show = [](StatCard *card, double amount) {
        card->setValue(CurrencyFormatter::format(amount));
        // The value is read back from the card, so this must follow setValue or the previous
        // amount would be announced.
        card->setAccessibleName(card->caption() + QStringLiteral(": ") + card->value());
    };
    show(m_total, todayTotal(byType));
    show(m_joining, amountOf(byType, PaymentType::Joining));
    show(m_monthly, amountOf(byType, PaymentType::Monthly));
}
