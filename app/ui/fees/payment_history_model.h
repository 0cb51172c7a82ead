#pragma once

#include <QAbstractListModel>
#include <QList>

#include "fees/payment_filter.h"
#include "fees/payment_history_row.h"
#include "fees/payment_search_index.h"
#include "kit/tile_delegate.h"

// The History tab: every payment as loaded (newest first), the ones shown
// being those passing the filter, in the loaded order. Rows answer
// TileRoles for TileDelegate (PaymentHistoryTile): an add-person icon on
// amber for joining fees or a repeat icon on green, the member's name,
// "#0007 • Monthly Fee • cash", the payment date and the amount.
class PaymentHistoryModel final : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaymentHistoryModel)

public:
    enum Role {
        PaymentIdRole = TileRoles::FirstFreeRole, // qint64
    };

    explicit PaymentHistoryModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void setPayments(const QList<PaymentHistoryRow> &payments);
    void setFilter(const PaymentFilter &filter);
    const PaymentFilter &filter() const { return m_filter; }

    int totalCount() const { return static_cast<int>(m_payments.size()); }
    const PaymentHistoryRow &paymentAt(int row) const { return m_payments.at(m_shown.at(row)); }
    QList<PaymentHistoryRow> shownPayments() const;

    // The tile's one button, opening the row's menu.
    enum Action { MenuAction = 1 };

    // "#0007 • Monthly Fee • cash"; a void's ends "• Void of R-000123".
    static QString detailLine(const PaymentHistoryRow &row);
    // A payment that took money, is not a void and was not voided yet.
    static bool canVoid(const PaymentHistoryRow &row);
    static TileActions actionsFor(const PaymentHistoryRow &row);

private:
    void refilter();

    QList<PaymentHistoryRow> m_payments;
    PaymentSearchIndex m_index;
    QList<int> m_shown; // positions in m_payments
    PaymentFilter m_filter;
};
