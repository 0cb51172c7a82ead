/*
 * Builds the two history cards of the profile and composes the text they show. Both constructors
 * take their frame and heading from cardColumn(); the records arrive later through setPayments()
 * and setVisits(), and each call replaces what the one before it showed. The static lineOf()
 * functions turn a record into one line, and text() makes the labels for it. Nothing is voided
 * here: a row's button only emits voidRequested() with its payment.
 */
#include "members/profile_history_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "fees/payment.h"
#include "fees/receipt_number.h"
#include "kit/app_theme.h"
#include "utils/formatters.h"

namespace {

constexpr int kPadding = 20;

// Installs the layout on the card itself, so widgets the caller adds to the returned column become
// the card's children and appear below the heading.
QVBoxLayout *cardColumn(QFrame *card, const QString &heading)
{
    card->setProperty("card", true);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(kPadding, 18, kPadding, kPadding);
    column->setSpacing(AppMetrics::kSpaceS);
    auto *title = new QLabel(heading, card);
    title->setObjectName(QStringLiteral("cardHeading"));
    AppTheme::applyTextStyle(title, TextStyle::TitleLarge);
    column->addWidget(title);
    return column;
}

QString typeText(const PaymentHistoryRow &row)
{
    // A row whose type() is empty is worded as a monthly fee, so the line still names a type.
    switch (row.type().value_or(PaymentType::Monthly)) {
    case PaymentType::Joining:
        return QStringLiteral("Joining Fee");
    case PaymentType::Adjustment:
        return QStringLiteral("Expiry adjustment");
    case PaymentType::Monthly:
        break;
    }
    return QStringLiteral("Monthly Fee");
}

// An invalid colour means "leave it to the theme": no style sheet is set then. A struck label
// switches to rich text, the others stay plain.
QLabel *text(const QString &value, QWidget *parent, TextStyle style, const QColor &color, bool struck)
{
    auto *label = new QLabel(value, parent);
    // QLabel guesses the format by default; plain text shows a typed reason such as "<b>" as it
    // was written.
    label->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(label, style);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    if (struck) {
        // The theme's style sheet sets the fonts, so the line goes through the text itself.
        label->setTextFormat(Qt::RichText);
        // The label now reads markup, so the value must be escaped: "a<b" goes in as "a&lt;b". The
        // accessible name keeps the value without the tags.
        label->setText(QStringLiteral("<s>%1</s>").arg(value.toHtmlEscaped()));
        label->setAccessibleName(value);
    }
    return label;
}

} // namespace

ProfilePaymentsCard::ProfilePaymentsCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("paymentsCard"));
    QVBoxLayout *column = cardColumn(this, tr("Payments"));
    m_empty = text(tr("No payments yet."), this, TextStyle::BodyMedium, AppColors::textMuted(), false);
    column->addWidget(m_empty);
    // The rows have a layout of their own, so setPayments() can empty it without touching the
    // heading or the "No payments yet." label.
    m_rows = new QVBoxLayout;
    m_rows->setSpacing(AppMetrics::kSpaceS);
    column->addLayout(m_rows);
}

QString ProfilePaymentsCard::lineOf(const PaymentHistoryRow &row)
{
    QStringList parts{DateHelper::toDisplay(row.paymentDate), typeText(row)};
    // An adjustment gets no method part. For the other types a method that is not recognised is
    // shown as the stored text.
    if (row.type() != PaymentType::Adjustment) {
        const std::optional<PaymentMethod> method = row.method();
        parts.append(method ? paymentMethodLabel(*method) : row.paymentMethod);
    }
    // The void test comes first: a reversing entry names the receipt it voids, even when it has a
    // receipt number of its own.
    if (row.isVoid())
        parts.append(QStringLiteral("Void of ") + formatReceiptNo(row.voidsReceiptNo));
    else if (row.receiptNo)
        parts.append(formatReceiptNo(*row.receiptNo));
    // Empty parts would leave two separators in a row. With an empty method, "12 Dec 2026",
    // "Monthly Fee", "" and "R-000123" become "12 Dec 2026 • Monthly Fee • R-000123".
    parts.removeAll(QString());
    return parts.join(QStringLiteral(" • "));
}

void ProfilePaymentsCard::setPayments(const QList<PaymentHistoryRow> &payments)
{
    m_payments = payments;
    // takeAt(0) returns null once the layout is empty, which ends the loop. A layout item does not
    // own its widget, so both are deleted; deleting the row widget takes its labels and button
    // along.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_empty->setVisible(payments.isEmpty());
    for (const PaymentHistoryRow &row : payments) {
        auto *line = new QWidget(this);
        line->setObjectName(QStringLiteral("paymentRow"));
        auto *layout = new QHBoxLayout(line);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(AppMetrics::kSpaceM);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(0);
        texts->addWidget(text(lineOf(row), line, TextStyle::BodyMedium, QColor(), row.isVoided()));
        // voidedFor is read only for a voided row. An empty reason gives "Voided" without the
        // colon. This line is not struck through, unlike the two texts of the row.
        if (row.isVoided())
            texts->addWidget(text(row.voidedFor->isEmpty() ? tr("Voided") : tr("Voided: %1").arg(*row.voidedFor), line,
                                  TextStyle::BodySmall, AppColors::error(), false));
        layout->addLayout(texts, 1);
        // Two different cases: the reversing entry (isVoid) has its amount in the error colour,
        // the payment it reversed (isVoided) has it struck through.
        layout->addWidget(text(CurrencyFormatter::format(row.amount), line, TextStyle::TitleMedium,
                               row.isVoid() ? AppColors::error() : QColor(), row.isVoided()),
                          0, Qt::AlignVCenter);
        if (row.canBeVoided()) {
            auto *button = new QPushButton(tr("Void…"), line);
            button->setObjectName(QStringLiteral("voidPaymentButton"));
            button->setToolTip(tr("Void Payment…"));
            button->setCursor(Qt::PointingHandCursor);
            AppTheme::setStyleProperty(button, "variant", QStringLiteral("text"));
            AppTheme::setStyleProperty(button, "buttonSize", QStringLiteral("small"));
            // The row is captured by value, because the loop's reference ends long before the
            // click. The signal therefore carries the payment as it was when the row was built.
            connect(button, &QPushButton::clicked, this, [this, row] { emit voidRequested(row); });
            layout->addWidget(button, 0, Qt::AlignVCenter);
        }
        m_rows->addWidget(line);
    }
}

ProfileVisitsCard::ProfileVisitsCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("visitsCard"));
    // kShown only words the heading ("Last 30 Visits"); setVisits() lists whatever it is given and
    // does not cut it to that number.
    QVBoxLayout *column = cardColumn(this, tr("Last %1 Visits").arg(kShown));
    m_list = text(QString(), this, TextStyle::BodyMedium, QColor(), false);
    m_list->setObjectName(QStringLiteral("visitLines"));
    m_list->setWordWrap(true);
    m_list->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_list);
}

QString ProfileVisitsCard::lineOf(const AttendanceRepository::MemberVisit &visit)
{
    QString line = DateHelper::toDisplay(visit.date);
    // Either time may be missing. With neither the line is just the date; with only a check-out it
    // reads "12 Dec 2026, out 09:05".
    if (visit.attendance.checkedInAt)
        line += QStringLiteral(" — in ") + *visit.attendance.checkedInAt;
    if (visit.attendance.checkedOutAt)
        line += QStringLiteral(", out ") + *visit.attendance.checkedOutAt;
    return line;
}

void ProfileVisitsCard::setVisits(const QList<AttendanceRepository::MemberVisit> &visits)
{
    m_lines.clear();
    for (const AttendanceRepository::MemberVisit &visit : visits)
        m_lines.append(lineOf(visit));
    // The placeholder goes into the label only, so lines() stays empty for a member without
    // visits.
    m_list->setText(m_lines.isEmpty() ? tr("No visits yet.") : m_lines.join(QLatin1Char('\n')));
}
