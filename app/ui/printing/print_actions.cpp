/*
 * Turns payments and members into print previews: it reads the records, wraps them in printables
 * with a suggested file name and opens a preview dialog. The lookups by id end in the same
 * functions that take loaded data, so a receipt or a card list is offered the same way whichever
 * path led there. When reading fails or finds nothing, the user sees an error in the message bar
 * and the caller gets nullptr.
 */
#include "printing/print_actions.h"

#include <QHash>
#include <QRegularExpression>

#include "kit/message_bar.h"
#include "members/member_repository.h"
#include "printing/card_printable.h"
#include "printing/print_preview.h"
#include "printing/receipt_printable.h"
#include "utils/guard.h"

namespace {

// Opens without waiting: the pointer is returned while the dialog is still up, and it blocks only
// the windows it is modal to.
PrintPreview *openPreview(QWidget *parent, const QString &title, QList<PrintPreview::Choice> choices)
{
    auto *preview = new PrintPreview(title, std::move(choices), parent);
    preview->setWindowModality(Qt::WindowModal);
    preview->open();
    return preview;
}

// Letters, digits and "-" only: the name is safe on every file system.
QString fileSafe(QString text)
{
    // A whole run of other characters becomes one underscore: "A 12 / 7" turns into "A_12_7". The
    // expression is static, so it is compiled once.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9-]+"));
    return text.replace(unsafe, QStringLiteral("_"));
}

// Two ways to fail, told apart for the user: read returning nullptr shows the missing text, while
// an error caught by the guard shows failure followed by its message. Either way the result is
// nullptr.
template<typename Read>
PrintPreview *guardedPreview(QWidget *parent, const QString &failure, const QString &missing, Read read)
{
    PrintPreview *preview = nullptr;
    Guard::guarded(
        failure,
        [&] {
            preview = read();
            if (preview == nullptr)
                MessageBar::showError(parent, missing);
        },
        [&](const QString &error) { MessageBar::showError(parent, failure + error); });
    return preview;
}

} // namespace

namespace PrintActions {

QString receiptFileName(const ReceiptData &receipt, const QString &layoutSuffix)
{
    // Without a receipt number the roll label stands in, less its first character: "#12" would
    // give "12". Only this part is cleaned; the layout suffix is used as it is.
    const QString id = receipt.receiptNo ? *receipt.receiptNo : receipt.rollLabel.mid(1);
    return QStringLiteral("receipt_%1_%2.pdf").arg(fileSafe(id), layoutSuffix);
}

QString cardFileName(const CardData &card)
{
    return QStringLiteral("card_%1.pdf").arg(fileSafe(card.rollLabel.mid(1)));
}

PrintPreview *previewReceipt(QWidget *parent, const ReceiptData &receipt)
{
    QList<PrintPreview::Choice> choices;
    for (const ReceiptLayoutInfo &info : kReceiptLayouts) {
        // Each layout becomes a choice with its own printable and file name, in the order of the
        // layout table.
        choices.append({QString::fromLatin1(info.label), receiptFileName(receipt, QString::fromLatin1(info.fileName)),
                        std::make_shared<ReceiptPrintable>(receipt, info.layout)});
    }
    return openPreview(parent, QStringLiteral("Print Receipt"), std::move(choices));
}

PrintPreview *previewReceiptOf(QWidget *parent, qint64 paymentId)
{
    return guardedPreview(parent, QStringLiteral("Could not print the receipt: "),
                          QStringLiteral("This payment has no receipt to print."), [&]() -> PrintPreview * {
                              const std::optional<ReceiptData> receipt = ReceiptSource::forPayment(paymentId);
                              return receipt ? previewReceipt(parent, *receipt) : nullptr;
                          });
}

PrintPreview *previewLatestReceipt(QWidget *parent, qint64 memberId)
{
    return guardedPreview(parent, QStringLiteral("Could not print the receipt: "),
                          QStringLiteral("No payment of this member to print a receipt for."), [&]() -> PrintPreview * {
                              const std::optional<ReceiptData> receipt = ReceiptSource::latestForMember(memberId);
                              return receipt ? previewReceipt(parent, *receipt) : nullptr;
                          });
}

PrintPreview *previewCard(QWidget *parent, const Member &member)
{
    // The missing text is empty because this read does not return nullptr. The gym's name is read
    // inside the guard too, so a failure there is also reported.
    return guardedPreview(parent, QStringLiteral("Could not print the card: "), QString(), [&]() -> PrintPreview * {
        const CardData card = CardData::from(member, GymProfile::read().name);
        return openPreview(parent, QStringLiteral("Print Card"),
                           {{QStringLiteral("Card"), cardFileName(card), std::make_shared<CardPrintable>(card)},
                            {QStringLiteral("A4 sheet"), QStringLiteral("card_%1_a4.pdf").arg(card.rollLabel.mid(1)),
                             std::make_shared<CardSheetPrintable>(QList<CardData>{card})}});
    });
}

PrintPreview *previewCards(QWidget *parent, const QList<Member> &members)
{
    // Stopped here because the sheet printable counts an empty list as one page and would offer a
    // sheet with nothing but crop marks.
    if (members.isEmpty()) {
        MessageBar::showError(parent, QStringLiteral("No members shown to print cards for."));
        return nullptr;
    }
    return guardedPreview(parent, QStringLiteral("Could not print the cards: "), QString(), [&]() -> PrintPreview * {
        QList<CardData> cards = CardData::from(members, GymProfile::read().name);
        return openPreview(parent, QStringLiteral("Print Cards"),
                           {{QStringLiteral("A4 sheets"), QStringLiteral("member_cards.pdf"),
                             std::make_shared<CardSheetPrintable>(std::move(cards))}});
    });
}

PrintPreview *previewCardsOf(QWidget *parent, const QList<qint64> &memberIds)
{
    QList<Member> members;
    const bool read = Guard::guarded(
        QStringLiteral("Could not print the cards: "),
        [&] {
            // One read of the list rather than one query per card.
            QHash<qint64, Member> byId;
            for (Member &member : MemberRepository().getAllMembers())
                byId.insert(member.id.value_or(0), std::move(member));
            members.reserve(memberIds.size());
            // The cards follow the order of the ids passed in, not that of the member list. An id
            // no longer found is skipped, and one given twice yields two cards.
            for (const qint64 id : memberIds) {
                if (const auto found = byId.constFind(id); found != byId.cend())
                    members.append(*found);
            }
        },
        [&](const QString &error) {
            MessageBar::showError(parent, QStringLiteral("Could not print the cards: ") + error);
        });
    // Called outside the guard above, since previewCards() reports its own errors, including the
    // case that none of the ids was found.
    return read ? previewCards(parent, members) : nullptr;
}

} // namespace PrintActions
