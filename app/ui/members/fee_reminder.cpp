/*
 * Opens the fee reminder chat for a member and, only if that worked, records the member as
 * reminded.
 */
#include "members/fee_reminder.h"

#include "kit/message_bar.h"
#include "members/member.h"
#include "members/member_repository.h"
#include "messaging/whatsapp_service.h"

namespace FeeReminder {

bool send(QWidget *anyWidgetInWindow, const Member &member, const QString &gymName)
{
    const QString text = WhatsAppService::feeReminderMessage(gymName, member.fullName, member.rollNoDisplay(),
                                                             member.monthlyFee, member.daysLeft());
    if (!WhatsAppService::sendMessage(member.phone, text)) {
        MessageBar::showError(anyWidgetInWindow, notSentText(member));
        return false;
    }
    // A member without an id has no stored row to mark, but the result is still true.
    if (member.id)
        MemberRepository().updateFeeReminded(*member.id);
    return true;
}

QString notSentText(const Member &member, const QString &what)
{
    // One arg call fills all three places in one pass, so a %2 inside a name stays as typed.
    return QStringLiteral("Could not open WhatsApp for %1 (%2) — the %3 was not sent.")
        .arg(member.fullName, member.phone.isEmpty() ? QStringLiteral("no phone number") : member.phone, what);
}

} // namespace FeeReminder
