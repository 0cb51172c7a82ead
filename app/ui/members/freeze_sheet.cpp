/*
 * Shows a sheet that either starts a freeze or ends one, and writes the change through
 * MembershipFreeze. The mode picked at construction decides the texts, whether there is a day box,
 * and which calls are made. The constructor builds the widgets and then runs refresh(), which
 * works out the dates from the member copy, shows them and enables the confirm button only when
 * the change is possible. submit() relies on that button state, requires a reason, and closes the
 * sheet only after a successful write.
 */
#include "members/freeze_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/app_theme.h"
#include "kit/busy_button.h"
#include "kit/message_bar.h"
#include "members/membership_freeze.h"
#include "shell/screen_title_bar.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kMargin = 20;
constexpr int kDefaultDays = 7;
constexpr int kReasonLines = 2;

QLabel *styledLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    AppTheme::applyTextStyle(label, style);
    return label;
}

} // namespace

FreezeSheet::FreezeSheet(const Member &member, Mode mode, QWidget *anyWidgetInWindow)
    : BottomSheet(anyWidgetInWindow)
    , m_member(member)
    , m_mode(mode)
{
    setObjectName(mode == Mode::Freeze ? QStringLiteral("freezeSheet") : QStringLiteral("unfreezeSheet"));
    // The sheet deletes itself once closed, so a caller that keeps a pointer to it needs a guarded
    // one such as QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setContentMargins(QMargins(kMargin, AppMetrics::kSpaceXs, kMargin, kMargin));
    setContent(buildContent());

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &FreezeSheet::submit);

    // Needs the widgets from buildContent() in place, since it writes to the preview and the
    // confirm button.
    refresh();
}

void FreezeSheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    // The day box exists only in Freeze mode, so its null pointer also tells the modes apart;
    // without it the reason is the first thing to fill in.
    if (m_days)
        m_days->setFocus(Qt::OtherFocusReason);
    else
        m_reason->setFocus(Qt::OtherFocusReason);
}

QWidget *FreezeSheet::buildContent()
{
    const bool freezing = m_mode == Mode::Freeze;
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceM);

    auto *titleRow = new QHBoxLayout;
    auto *title = styledLabel(freezing ? tr("❄️ Freeze Membership") : tr("▶️ Unfreeze Membership"),
                              TextStyle::HeadlineSmall, content);
    title->setObjectName(QStringLiteral("sheetTitle"));
    titleRow->addWidget(title, 1);
    m_close = ScreenTitleBar::iconButton(QStringLiteral("close"), tr("Close (Esc)"), content);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *explanation = styledLabel(
        freezing ? tr("The membership pauses from today: the member cannot check in, gets no fee alerts, and the "
                      "expiry moves out by the days frozen. A Rs. 0 entry in the payment history records it.")
                 : tr("The freeze ends today and the days not used come off the expiry again. A Rs. 0 entry in "
                      "the payment history records it."),
        TextStyle::BodyMedium, content);
    AppTheme::setStyleProperty(explanation, "tone", QStringLiteral("muted"));
    column->addWidget(explanation);

    if (freezing) {
        auto *daysRow = new QHBoxLayout;
        auto *daysLabel =
            styledLabel(tr("Days to freeze (%1 to %2)").arg(MembershipFreeze::kMinDays).arg(MembershipFreeze::kMaxDays),
                        TextStyle::TitleSmall, content);
        daysRow->addWidget(daysLabel, 1);
        m_days = new QSpinBox(content);
        m_days->setObjectName(QStringLiteral("freezeDays"));
        m_days->setRange(MembershipFreeze::kMinDays, MembershipFreeze::kMaxDays);
        // Set after the range, because the box clamps values to it, and before the connection
        // below: a change signal now would run refresh() while m_preview and m_confirm are still
        // null.
        m_days->setValue(kDefaultDays);
        m_days->setAccessibleName(daysLabel->text());
        connect(m_days, &QSpinBox::valueChanged, this, &FreezeSheet::refresh);
        daysRow->addWidget(m_days);
        column->addLayout(daysRow);
    }

    m_preview = styledLabel(QString(), TextStyle::TitleMedium, content);
    m_preview->setObjectName(QStringLiteral("freezePreview"));
    column->addWidget(m_preview);

    auto *reasonLabel = styledLabel(tr("Reason (Required)"), TextStyle::TitleSmall, content);
    column->addWidget(reasonLabel);
    m_reason = new QPlainTextEdit(content);
    m_reason->setObjectName(QStringLiteral("reasonEdit"));
    m_reason->setPlaceholderText(freezing ? tr("e.g. Travelling for a month") : tr("e.g. Back early"));
    m_reason->setAccessibleName(reasonLabel->text());
    // Tab moves on to the next control instead of typing a tab into the reason.
    m_reason->setTabChangesFocus(true);
    m_reason->setFont(AppTheme::current().font(TextStyle::BodyMedium));
    // Room for two text lines plus fixed padding: a line spacing of 20 gives 40 plus the padding.
    // The font must be set first, because the height comes from its metrics.
    m_reason->setFixedHeight(kReasonLines * m_reason->fontMetrics().lineSpacing() + 2 * AppMetrics::kSpaceS + 12);
    column->addWidget(m_reason);

    m_confirm = new BusyButton(freezing ? tr("Freeze Membership") : tr("Unfreeze"), content);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    m_confirm->setDefault(true);
    connect(m_confirm, &QPushButton::clicked, this, &FreezeSheet::submit);
    column->addWidget(m_confirm);
    return content;
}

// Works on the member copy taken at construction; submit() passes only the id on and reports from
// the stored member it gets back.
void FreezeSheet::refresh()
{
    QString text;
    bool possible = false;
    if (m_mode == Mode::Freeze) {
        const int days = m_days->value();
        // No dates means the freeze is not possible for this member and day count; refusal() then
        // supplies the explanation, and the preview stays blank if it has none.
        if (const auto dates = MembershipFreeze::freezeDates(m_member, days)) {
            text = tr("Frozen until %1 \u2022 expiry %2 \u2192 %3")
                       .arg(DateHelper::toDisplay(dates->until), DateHelper::toDisplay(m_member.expiresOn),
                            DateHelper::toDisplay(dates->newExpiry));
            possible = true;
        } else {
            text = MembershipFreeze::refusal(m_member, days).value_or(QString());
        }
    } else if (const auto dates = MembershipFreeze::unfreezeDates(m_member)) {
        text = tr("%1 given back \u2022 expiry %2 \u2192 %3")
                   .arg(TextFormat::days(dates->unusedDays), DateHelper::toDisplay(m_member.expiresOn),
                        DateHelper::toDisplay(dates->newExpiry));
        possible = true;
    } else {
        text = tr("This membership is not frozen.");
    }
    m_preview->setText(text);
    AppTheme::setStyleProperty(m_preview, "tone", possible ? QStringLiteral("accent") : QStringLiteral("error"));
    // Also blocks Ctrl+S, because submit() checks this state.
    m_confirm->setEnabled(possible);
}

void FreezeSheet::submit()
{
    // The shortcut reaches this slot without the button, so a disabled button has to be checked
    // here; m_saving drops a second call while a write is running.
    if (m_saving || !m_confirm->isEnabled())
        return;
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        MessageBar::showInPlace(this, tr("⚠️ Please enter a reason."), MessageBar::Kind::Error);
        return;
    }
    m_saving = true;
    m_confirm->setBusy(true);
    // Stays empty when the write throws, which is how the code after the guarded call tells
    // failure from success.
    std::optional<Member> stored;
    Guard::guarded(
        QStringLiteral("Error changing the freeze: "),
        [&] {
            // Thrown inside the guarded call so that a member without an id is reported through
            // the same red bar as a failed write.
            if (!m_member.id)
                throw DatabaseError(tr("This member has not been stored yet."));
            stored = m_mode == Mode::Freeze ? MembershipFreeze::freeze(*m_member.id, m_days->value(), reason)
                                            : MembershipFreeze::unfreeze(*m_member.id, reason);
        },
        [this](const QString &error) {
            MessageBar::showInPlace(this, tr("❌ Error: ") + error, MessageBar::Kind::Error);
        });
    // Reset before the early return, so after a failure the user can try again with the reason
    // still filled in.
    m_saving = false;
    m_confirm->setBusy(false);
    if (!stored)
        return;
    // On the window under the sheet, so it stays after the sheet has gone.
    MessageBar::showSuccess(this, m_mode == Mode::Freeze
                                      ? tr("❄️ %1 frozen until %2 \u2014 valid until %3")
                                            .arg(stored->fullName, DateHelper::toDisplay(*stored->frozenUntil),
                                                 DateHelper::toDisplay(stored->expiresOn))
                                      : tr("▶️ %1 unfrozen \u2014 valid until %2")
                                            .arg(stored->fullName, DateHelper::toDisplay(stored->expiresOn)));
    accept();
}
