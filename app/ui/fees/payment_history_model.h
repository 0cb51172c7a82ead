#pragma once

#include <QAbstractListModel>
#include <QList>

#include "fees/payment_filter.h"
#include "fees/payment_history_row.h"
#include "fees/payment_search_index.h"
#include "kit/tile_delegate.h"

// The History tab: every payment as loaded (newest first), the ones shown
// being those passing the filter, in the loaded order. The view gets them a
// page at a time (canFetchMore / fetchMore as it scrolls); the filter and
// shownPayments() always cover every payment. Rows answer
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

    // Rows handed to the view at first, and with each fetchMore.
    static constexpr int kPageSize = 200;

    // A load made ready for the model, on any thread: the search index built
    // and the texts many rows repeat (a member's name and phone, the type,
    // the method) held once.
    struct Prepared
    {
        QList<PaymentHistoryRow> payments;
        PaymentSearchIndex index;
    };
    static Prepared prepare(QList<PaymentHistoryRow> payments);

    // The rows fetched so far.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    // Every payment passing the filter, fetched or not.
    int shownCount() const { return static_cast<int>(m_shown.size()); }
    // Fetches until every shown payment is a row.
    void fetchAll();

    void setPayments(const QList<PaymentHistoryRow> &payments);
    void setPrepared(Prepared &&prepared);
    void setFilter(const PaymentFilter &filter);
    const PaymentFilter &filter() const { return m_filter; }

    int totalCount() const { return static_cast<int>(m_payments.size()); }
    // Of a shown payment, fetched or not (row below shownCount()).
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
    void endReset();
    void insertFetched(int fetched);

    QList<PaymentHistoryRow> m_payments;
    PaymentSearchIndex m_index;
    QList<int> m_shown;      // positions in m_payments
    int m_fetched = 0;       // of m_shown, the rows the view has
    bool m_changing = false; // a reset or an insertion is being announced
    PaymentFilter m_filter;
};
