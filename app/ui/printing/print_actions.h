#pragma once

#include <QList>
#include <QString>

#include "members/member.h"
#include "printing/card_data.h"
#include "printing/receipt_data.h"

class PrintPreview;
class QWidget;

// The print previews the screens open. Each reads what it prints first; a
// failed read, or a payment or member no longer there, says so in a red bar
// and opens nothing. The preview opens window-modal and returns at once.
namespace PrintActions {

PrintPreview *previewReceipt(QWidget *parent, const ReceiptData &receipt);
PrintPreview *previewReceiptOf(QWidget *parent, qint64 paymentId);
// The member's newest fee.
PrintPreview *previewLatestReceipt(QWidget *parent, qint64 memberId);
PrintPreview *previewCard(QWidget *parent, const Member &member);
// A4 sheets, ten cards a page; an empty list says there is nothing to print.
PrintPreview *previewCards(QWidget *parent, const QList<Member> &members);
// The same for the members stored under these ids, in this order; ids no
// longer stored are left out.
PrintPreview *previewCardsOf(QWidget *parent, const QList<qint64> &memberIds);

// "receipt_R-000123_a5.pdf", "card_0007.pdf": names without a path.
QString receiptFileName(const ReceiptData &receipt, const QString &layoutSuffix);
QString cardFileName(const CardData &card);

} // namespace PrintActions
