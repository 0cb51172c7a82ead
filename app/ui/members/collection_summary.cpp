/*
 * Lays out a card of caption and amount rows once, then rewrites its texts from plain numbers.
 * setAmounts() fills the rows and stores the total; setBooking() reads that stored total for the
 * sentence below them. Call setAmounts() first, and call setBooking() again after a changed
 * amount, because setAmounts() leaves the sentence as it was. The getters read the labels back.
 */
#include "members/collection_summary.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "utils/formatters.h"

namespace {

// Hands both labels back through the reference parameters, so a caller keeps the ones it has to
// rewrite later.
QWidget *row(QWidget *parent, const QString &label, QLabel *&labelOut, QLabel *&amountOut, TextStyle style)
{
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    labelOut = new QLabel(label, line);
    amountOut = new QLabel(line);
    AppTheme::applyTextStyle(labelOut, style);
    AppTheme::applyTextStyle(amountOut, style);
    amountOut->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stretch gives spare width to the caption, which lines the amounts up at the right edge.
    layout->addWidget(labelOut, 1);
    layout->addWidget(amountOut);
    return line;
}

} // namespace

CollectionSummary::CollectionSummary(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("collectionSummary"));
    setProperty("card", true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL, AppMetrics::kSpaceL);
    column->setSpacing(AppMetrics::kSpaceS);

    auto *heading = new QLabel(QStringLiteral("Today's Collection Summary"), this);
    AppTheme::applyTextStyle(heading, TextStyle::TitleMedium);
    AppTheme::setStyleProperty(heading, "tone", QStringLiteral("accent"));
    column->addWidget(heading);

    // The joining caption is fixed, so this local pointer just receives it from row().
    QLabel *joiningLabel = nullptr;
    m_joiningRow = row(this, QStringLiteral("Joining Fee (one-time)"), joiningLabel, m_joining, TextStyle::BodyMedium);
    column->addWidget(m_joiningRow);
    column->addWidget(row(this, QString(), m_monthlyLabel, m_monthly, TextStyle::BodyMedium));

    auto *divider = new QFrame(this);
    divider->setProperty("divider", true);
    column->addWidget(divider);

    QLabel *totalLabel = nullptr;
    column->addWidget(row(this, QStringLiteral("Total Today"), totalLabel, m_total, TextStyle::TitleLarge));
    m_booking = new QLabel(this);
    m_booking->setObjectName(QStringLiteral("bookingText"));
    m_booking->setWordWrap(true);
    m_booking->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(m_booking, TextStyle::BodySmall);
    column->addWidget(m_booking);
    // Gives the labels a text from the start: zero amounts, one month and no joining row.
    setAmounts(0, 0, 1);
}

void CollectionSummary::setAmounts(double joiningFee, double price, int durationMonths)
{
    // Hides caption and amount together at 0 or below; the amount's text is still updated while
    // hidden.
    m_joiningRow->setVisible(joiningFee > 0);
    m_joining->setText(CurrencyFormatter::format(joiningFee));
    m_monthlyLabel->setText(QStringLiteral("Monthly Fee (%1 mo.)").arg(durationMonths));
    m_monthly->setText(CurrencyFormatter::format(price));
    // What the registration books: the joining payment and one monthly payment of P.
    m_totalAmount = (joiningFee > 0 ? joiningFee : 0) + price;
    // A joining fee of 500 and a price of 1500 show 2000; with a joining fee of 0 the total is the
    // price alone, in line with the hidden row.
    m_total->setText(CurrencyFormatter::format(m_totalAmount));
}

void CollectionSummary::setBooking(const QString &bookedOn, const QString &method, const QString &start,
                                   const QString &expiry)
{
    // Passing all texts to one arg() call fills the markers in a single pass, so a "%2" inside the
    // method's name would stay as it is.
    m_booking->setText(QStringLiteral("%1 (%2) is booked today, %3. The membership runs from %4 to %5.")
                           .arg(CurrencyFormatter::format(m_totalAmount), method, DateHelper::toDisplay(bookedOn),
                                DateHelper::toDisplay(start), DateHelper::toDisplay(expiry)));
}

QString CollectionSummary::bookingText() const
{
    return m_booking->text();
}

QString CollectionSummary::joiningText() const
{
    return m_joining->text();
}

bool CollectionSummary::isJoiningShown() const
{
    // isHidden() reports the row's own flag; isVisible() would also be false while the card itself
    // is not on screen.
    return !m_joiningRow->isHidden();
}

QString CollectionSummary::monthlyLabel() const
{
    return m_monthlyLabel->text();
}

QString CollectionSummary::monthlyText() const
{
    return m_monthly->text();
}

QString CollectionSummary::totalText() const
{
    return m_total->text();
}
