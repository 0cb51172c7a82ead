/*
 * Serves payment rows to a view through two levels of indirection: the loaded payments stay in
 * place, the filter yields a list of positions in them, and a counter says how many of those
 * positions the view knows as rows. A load goes through prepare() and setPrepared(), a new filter
 * through refilter(), and both start again at the first page. Scrolling then only raises the
 * counter. The search index and the payments must come from the same list, or the positions would
 * point at the wrong rows.
 */
#include "fees/payment_history_model.h"

#include "fees/payment.h"
#include "fees/receipt_number.h"
#include "kit/app_theme.h"
#include "members/member.h"
#include "utils/formatters.h"

#include <QHash>

#include <algorithm>

namespace {

bool isJoining(const PaymentHistoryRow &row)
{
    return row.type() == PaymentType::Joining;
}

QString nameOf(const PaymentHistoryRow &row)
{
    return row.fullName.isEmpty() ? QStringLiteral("—") : row.fullName;
}

// "R-000123 • 05 Mar 2025", the date alone for a row without a receipt,
// and the reason once the payment was voided.
QString detailText(const PaymentHistoryRow &row)
{
    const QString date = DateHelper::toDisplay(row.paymentDate);
    const QString line = row.receiptNo ? formatReceiptNo(*row.receiptNo) + QStringLiteral(" • ") + date : date;
    if (!row.isVoided())
        return line;
    // voidedFor is dereferenced only past the isVoided() check. An empty reason ends the line at
    // "• Voided"; a reason of "wrong amount" gives "• Voided: wrong amount".
    return line + QStringLiteral(" • Voided") +
           (row.voidedFor->isEmpty() ? QString() : QStringLiteral(": ") + *row.voidedFor);
}

} // namespace

PaymentHistoryModel::PaymentHistoryModel(QObject *parent)
    : QAbstractListModel(parent)
{}

int PaymentHistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_fetched;
}

bool PaymentHistoryModel::canFetchMore(const QModelIndex &parent) const
{
    // Not from an answer to a reset or an insertion under way (a view's, a
    // tester's): the first page is what a new filter or load shows, and a
    // page is counted once.
    return !parent.isValid() && !m_changing && m_fetched < m_shown.size();
}

void PaymentHistoryModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // With 450 payments shown, the counter goes 200, 400, 450: the last step takes min(200, 450 -
    // 400) = 50.
    const int more = std::min<int>(kPageSize, static_cast<int>(m_shown.size()) - m_fetched);
    insertFetched(m_fetched + more);
}

void PaymentHistoryModel::fetchAll()
{
    if (!canFetchMore({}))
        return;
    insertFetched(static_cast<int>(m_shown.size()));
}

// Takes the new total, not the number to add: going from 200 to 400 announces rows 200 to 399. It
// must be above m_fetched, or the announced range would be empty; both callers make sure through
// canFetchMore().
void PaymentHistoryModel::insertFetched(int fetched)
{
    m_changing = true;
    beginInsertRows({}, m_fetched, fetched - 1);
    m_fetched = fetched;
    endInsertRows();
    m_changing = false;
}

PaymentHistoryModel::Prepared PaymentHistoryModel::prepare(QList<PaymentHistoryRow> payments)
{
    // Each text read from SQL is a copy of its own: 54,000 payments of a few
    // thousand members on a few hundred days would hold each name and date
    // tens of times. One copy each, made apart from the rows read, so those
    // leave whole pages free to give back.
    QHash<QString, QString> texts;
    const auto once = [&texts](QString &text) {
        auto found = texts.constFind(text);
        // The constructor taking a pointer and a size copies the characters, whereas plain
        // assignment would share the buffer that came with the row. Later rows with an equal text
        // then share this one copy.
        if (found == texts.cend())
            found = texts.insert(text, QString(text.constData(), text.size()));
        text = *found;
    };
    for (PaymentHistoryRow &row : payments) {
        once(row.paymentType);
        once(row.paymentMethod);
        once(row.paymentDate);
        once(row.fullName);
        once(row.phone);
    }
    Prepared prepared;
    // The index has to be built before the list is moved away on the next line.
    prepared.index = PaymentSearchIndex(payments);
    prepared.payments = std::move(payments);
    return prepared;
}

QVariant PaymentHistoryModel::data(const QModelIndex &index, int role) const
{
    // IndexIsValid checks against rowCount(), so a payment that passes the filter but is not
    // fetched yet gets an empty answer here, though paymentAt() would find it.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PaymentHistoryRow &row = paymentAt(index.row());
    const bool joining = isJoining(row);
    switch (role) {
    case Qt::DisplayRole:
    case TileRoles::Title:
        return nameOf(row);
    case TileRoles::Subtitle:
        return detailLine(row);
    case TileRoles::Detail:
        return detailText(row);
    case TileRoles::DetailColor:
        return row.isVoided() ? AppColors::error() : AppColors::textHint();
    case TileRoles::StruckOut:
        return row.isVoided();
    case TileRoles::LeadingIcon:
        // A void's own row takes the block icon and red ahead of its fee type. The payment it
        // voided keeps its usual icon and is marked by strike-through and a red detail line
        // instead.
        if (row.isVoid())
            return QStringLiteral("block");
        return joining ? QStringLiteral("person_add") : QStringLiteral("repeat");
    case TileRoles::LeadingColor:
    case TileRoles::TrailingColor:
        if (row.isVoid())
            return AppColors::error();
        return joining ? AppColors::amber() : AppColors::accent();
    case TileRoles::Actions:
        return QVariant::fromValue(actionsFor(row));
    case TileRoles::TrailingText:
        return CurrencyFormatter::format(row.amount);
    case Qt::AccessibleTextRole:
        return QStringList{nameOf(row), detailLine(row), detailText(row), CurrencyFormatter::format(row.amount)}.join(
            QStringLiteral(", "));
    case PaymentIdRole:
        return row.id;
    default:
        return {};
    }
}

void PaymentHistoryModel::setPayments(const QList<PaymentHistoryRow> &payments)
{
    setPrepared(prepare(payments));
}

void PaymentHistoryModel::setPrepared(Prepared &&prepared)
{
    beginResetModel();
    m_payments = std::move(prepared.payments);
    m_index = std::move(prepared.index);
    // The filter outlives a load, so new payments are shown through the one already set. Select
    // only after m_index is replaced, as the positions come from it.
    m_shown = m_filter.select(m_index);
    m_fetched = std::min<int>(kPageSize, static_cast<int>(m_shown.size()));
    endReset();
}

void PaymentHistoryModel::endReset()
{
    // Views may ask canFetchMore() while handling the reset signal; the flag makes it answer false
    // until they are done.
    m_changing = true;
    endResetModel();
    m_changing = false;
}

void PaymentHistoryModel::setFilter(const PaymentFilter &filter)
{
    if (filter == m_filter)
        return;
    m_filter = filter;
    refilter();
}

QList<PaymentHistoryRow> PaymentHistoryModel::shownPayments() const
{
    QList<PaymentHistoryRow> shown;
    shown.reserve(m_shown.size());
    for (const int at : m_shown)
        shown.append(m_payments.at(at));
    return shown;
}

QString PaymentHistoryModel::detailLine(const PaymentHistoryRow &row)
{
    // A payment stored without a method reads as cash.
    const QString method = row.paymentMethod.isEmpty() ? paymentMethodText(PaymentMethod::Cash) : row.paymentMethod;
    QString line = Member::rollLabel(row.rollNo) + QStringLiteral(" • ") +
                   (isJoining(row) ? QStringLiteral("Joining Fee") : QStringLiteral("Monthly Fee")) +
                   QStringLiteral(" • ") + method;
    if (row.isVoid())
        line += QStringLiteral(" • Void of ") + formatReceiptNo(row.voidsReceiptNo);
    return line;
}

bool PaymentHistoryModel::canVoid(const PaymentHistoryRow &row)
{
    return row.canBeVoided();
}

TileActions PaymentHistoryModel::actionsFor(const PaymentHistoryRow &row)
{
    // Every row that took money has a menu (Print Receipt, Void Payment…).
    if (row.type() == PaymentType::Adjustment)
        return {};
    return {TileAction{MenuAction, QString(), QStringLiteral("more_vert"), TileAction::Variant::Text,
                       AppColors::textMuted(), QStringLiteral("Payment actions")}};
}

void PaymentHistoryModel::refilter()
{
    QList<int> shown = m_filter.select(m_index);
    // Equal positions mean the same rows, since m_payments has not changed. Skipping the reset
    // keeps the view's scroll position and the pages it has fetched. setPrepared() has no such
    // shortcut, because there the payments behind the positions are new.
    if (shown == m_shown)
        return;
    beginResetModel();
    m_shown = std::move(shown);
    m_fetched = std::min<int>(kPageSize, static_cast<int>(m_shown.size()));
    endReset();
}
