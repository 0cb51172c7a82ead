/*
 * Shows a card for each message that ProfileRules::reminderOptions() offers and sends the one
 * chosen. A click closes the dialog and passes the card's kind to send(), which picks the WhatsApp
 * call for it and reports a failure over the opener. The member and gym name are kept as copies,
 * since they are needed after the constructor's arguments are gone.
 */
#include "members/reminder_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/message_bar.h"
#include "members/fee_reminder.h"
#include "members/reminder_option_card.h"
#include "messaging/whatsapp_service.h"
#include "utils/guard.h"

using ProfileRules::Reminder;

ReminderDialog::ReminderDialog(const Member &member, const QString &gymName, QWidget *anyWidgetInWindow)
    : DialogFrame(anyWidgetInWindow, tr("Send Reminder"))
    , m_opener(anyWidgetInWindow)
    , m_member(member)
    , m_gymName(gymName)
{
    setObjectName(QStringLiteral("reminderDialog"));
    setTitleIcon(QStringLiteral("notifications"), AppColors::accent());

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceS);
    auto *intro = new QLabel(tr("Choose a professional WhatsApp template to send to this member."), content);
    intro->setWordWrap(true);
    intro->setMinimumHeight(1);
    AppTheme::applyTextStyle(intro, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(intro, "tone", QStringLiteral("muted"));
    column->addWidget(intro);
    column->addSpacing(AppMetrics::kSpaceXs);

    for (const ProfileRules::ReminderOption &option : ProfileRules::reminderOptions(member)) {
        auto *card = new ReminderOptionCard(option, content);
        // Copied out because the option belongs to the temporary list of this loop, while the
        // lambda lives as long as the card.
        const Reminder kind = option.kind;
        connect(card, &QAbstractButton::clicked, this, [this, kind] {
            // Closing first leaves the window free for an error bar. send() still reads the
            // dialog's members, so the dialog must not be destroyed inside accept().
            accept();
            send(kind);
        });
        column->addWidget(card);
        m_cards.append(card);
    }
    setContent(content);
    QPushButton *cancel = addRejectButton(tr("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
}

void ReminderDialog::showEvent(QShowEvent *event)
{
    DialogFrame::showEvent(event);
    // The keyboard starts on the first card; Tab goes down the cards to "Cancel".
    if (!m_cards.isEmpty())
        m_cards.first()->setFocus(Qt::OtherFocusReason);
}

// Returns null for a kind this member was not offered, such as Motivation for a member who is not
// inactive.
ReminderOptionCard *ReminderDialog::card(Reminder kind) const
{
    for (ReminderOptionCard *card : m_cards) {
        if (card->option().kind == kind)
            return card;
    }
    return nullptr;
}

bool ReminderDialog::send(Reminder kind) const
{
    const Member &m = m_member;
    // The dialog is closing; the bar goes to the window it was opened over.
    QWidget *window = m_opener ? m_opener.data() : const_cast<ReminderDialog *>(this);
    // Stays false unless a call below reports success, so an error raised before that also returns
    // false.
    bool sent = false;
    Guard::guarded(
        QStringLiteral("Error sending WhatsApp message: "),
        [&] {
            // A case that ends in "break" leaves a failure to the shared bar below the switch; one
            // that ends in "return" has dealt with its own. A new kind must choose one of these,
            // or a failure shows two bars or none.
            switch (kind) {
            case Reminder::Welcome:
                // The stored "yyyy-MM-dd" expiry, as the welcome re-send has always written it.
                sent = WhatsAppService::sendMessage(
                    m.phone, WhatsAppService::welcomeMessage(m_gymName, m.fullName, m.rollNoDisplay(), m.plan,
                                                             m.joiningFee, m.monthlyFee, m.expiresOn));
                break;
            // Both fee cards make the same call: the kind is not passed on, only the member.
            case Reminder::Overdue:
            case Reminder::ExpiryReminder:
                // Shows its own bar when WhatsApp did not open.
                sent = FeeReminder::send(window, m, m_gymName);
                return;
            case Reminder::Motivation:
                sent = WhatsAppService::sendMessage(
                    m.phone, WhatsAppService::inactiveMotivationMessage(m_gymName, m.fullName, m.rollNoDisplay()));
                break;
            case Reminder::DirectChat:
                sent = WhatsAppService::openChat(m.phone);
                if (!sent)
                    MessageBar::showError(window, tr("Could not open WhatsApp for %1.").arg(m.fullName));
                return;
            }
            // Reached by the welcome and the motivation message only.
            if (!sent)
                MessageBar::showError(window, FeeReminder::notSentText(m, QStringLiteral("message")));
        },
        [window](const QString &error) {
            MessageBar::showError(window, QStringLiteral("Could not send the message: ") + error);
        });
    return sent;
}
