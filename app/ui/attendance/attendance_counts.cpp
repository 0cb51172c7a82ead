/*
 * Builds a row of four cards that start at "0" and writes each new set of counts into them. The
 * set is also kept whole, so counts() returns what was last passed in without reading the cards
 * back.
 */
#include "attendance/attendance_counts.h"

#include <QHBoxLayout>

#include "kit/app_theme.h"
#include "kit/stat_card.h"

AttendanceCounts::AttendanceCounts(QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceM);
    const auto card = [this, row](const QString &caption, const QColor &color, const char *name) {
        auto *stat = new StatCard(caption, QStringLiteral("0"), color, this);
        stat->setObjectName(QLatin1String(name));
        stat->setArrangement(StatCard::Arrangement::ValueAbove);
        // The same stretch for each card shares the spare width out equally.
        row->addWidget(stat, 1);
        return stat;
    };
    m_in = card(QStringLiteral("✅ In"), AppColors::accent(), "countIn");
    m_out = card(QStringLiteral("🚪 Out"), AppColors::secondary(), "countOut");
    m_absent = card(QStringLiteral("❌ Absent"), AppColors::error(), "countAbsent");
    m_total = card(QStringLiteral("👥 Total"), AppColors::textPrimary(), "countTotal");
}

void AttendanceCounts::setCounts(const Counts &counts)
{
    m_counts = counts;
    m_in->setValue(QString::number(counts.in));
    m_out->setValue(QString::number(counts.out));
    m_absent->setValue(QString::number(counts.absent));
    m_total->setValue(QString::number(counts.total));
    // The accessible name carries caption and number without the emoji, as in "In: 7". It holds a
    // copy of the number, so it must be set along with the value.
    m_in->setAccessibleName(QStringLiteral("In: %1").arg(counts.in));
    m_out->setAccessibleName(QStringLiteral("Out: %1").arg(counts.out));
    m_absent->setAccessibleName(QStringLiteral("Absent: %1").arg(counts.absent));
    m_total->setAccessibleName(QStringLiteral("Total: %1").arg(counts.total));
}
