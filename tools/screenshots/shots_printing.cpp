// The printouts of the demo gym: the receipt of the newest fee of the member
// with roll number 7 in each layout, that member's card, and the first
// twelve members' cards on A4 sheets (two pages, crop marks), as PDF files;
// and the print preview over the window with its layout choice.

#include "shot_support.h"

#include "kit/message_bar.h"
#include "members/member_repository.h"
#include "printing/card_printable.h"
#include "printing/print_actions.h"
#include "printing/print_preview.h"
#include "printing/receipt_printable.h"
#include "shell/main_nav.h"
#include "shell/travik_app.h"

#include <QComboBox>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

std::optional<Member> memberWithRoll(const QList<Member> &members, int roll)
{
    const auto found =
        std::find_if(members.cbegin(), members.cend(), [roll](const Member &m) { return m.rollNo == roll; });
    if (found == members.cend())
        return std::nullopt;
    return *found;
}

bool writePdf(const Printable &printable, const QString &path, QString *error)
{
    return PrintOutput::writePdf(printable, path, error);
}

void shootPrintouts(ShotContext &context)
{
    QList<Member> members = MemberRepository().getAllMembers();
    std::sort(members.begin(), members.end(), [](const Member &a, const Member &b) { return a.rollNo < b.rollNo; });
    const std::optional<Member> seventh = memberWithRoll(members, 7);
    if (!seventh || !seventh->id) {
        std::fprintf(stderr, "travik_screenshots: the demo gym has no member with roll number 7\n");
        return;
    }
    const std::optional<ReceiptData> receipt = ReceiptSource::latestForMember(*seventh->id);
    if (!receipt) {
        std::fprintf(stderr, "travik_screenshots: member 7 has no payment\n");
        return;
    }

    // The files once, at the first size: they do not depend on the window.
    static bool written = false;
    if (!written) {
        written = true;
        Shooter &shooter = context.shooter;
        for (const auto &[layout, name] :
             {std::pair{ReceiptLayout::A5, "receipt_a5.pdf"}, std::pair{ReceiptLayout::Roll80, "receipt_80mm.pdf"},
              std::pair{ReceiptLayout::Roll58, "receipt_58mm.pdf"}}) {
            const ReceiptPrintable printable(*receipt, layout);
            shooter.saveFile(QLatin1String(name),
                             [&](const QString &path, QString *error) { return writePdf(printable, path, error); });
        }
        const GymProfile gym = GymProfile::read();
        const CardPrintable card(CardData::from(*seventh, gym.name));
        shooter.saveFile(QStringLiteral("card.pdf"),
                         [&](const QString &path, QString *error) { return writePdf(card, path, error); });
        const CardSheetPrintable sheet(CardData::from(members.mid(0, 12), gym.name));
        shooter.saveFile(QStringLiteral("cards_a4.pdf"),
                         [&](const QString &path, QString *error) { return writePdf(sheet, path, error); });
    }

    // The green bar after a collection, with its button.
    context.nav.setTab(4); // Fee Collection
    settle();
    MessageBar *bar = MessageBar::showSuccess(
        &context.app, QStringLiteral("\u2705 Rs. 2,500 received from Fatima Khan \u2014 valid until 12 Apr 2025"),
        {QStringLiteral("Print Receipt"), [] {
         }});
    settle();
    context.shooter.save(context.app, QStringLiteral("print_receipt_bar"), context.size);
    if (bar != nullptr)
        bar->clear();

    PrintPreview *preview = PrintActions::previewReceipt(&context.app, *receipt);
    preview->resize(std::min(context.size.width - 80, 900), context.size.height - 80);
    preview->setCurrentChoice(1);
    settle({}, 400);
    context.shooter.save(*preview, QStringLiteral("print_preview_receipt"), context.size);
    preview->close();
    settle();
}

const ShotRegistration printouts{QStringLiteral("printouts"), shootPrintouts};

} // namespace
