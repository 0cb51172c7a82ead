/*
 * Lets the user propose a new expiry for one member and writes it together with a reason.
 * m_selected holds the proposal: it starts from the stored expiry, the quick steps and the date
 * picker change it, and refresh() shows it after each change. Nothing is written until submit(),
 * which needs a reason, passes the old and new dates to the repository and closes the sheet on
 * success. After a failure the sheet stays open with the proposal and the reason intact.
 */
#include "members/expiry_adjustment_sheet.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/busy_button.h"
#include "kit/date_picker.h"
#include "kit/message_bar.h"
#include "members/member_repository.h"
#include "shell/screen_title_bar.h"
#include "utils/clock.h"
#include "utils/database_error.h"
#include "utils/formatters.h"
#include "utils/guard.h"

namespace {

constexpr int kMargin = 20;
constexpr int kConfirmHeight = 50;
// The picker's range around today: 365 days back and 5 × 365 = 1825 days ahead.
constexpr int kPickerDaysBack = 365;
constexpr int kPickerDaysAhead = 1825;
constexpr int kReasonLines = 2;

// An expiry that cannot be parsed starts the proposal at the current moment, so the quick steps
// then count from today.
QDateTime initialDate(const QString &storedExpiry)
{
    if (const auto moment = DateHelper::parseDateTime(storedExpiry))
        return *moment;
    return Clock::now();
}

QString daysLeftText(int days)
{
    return TextFormat::days(days) + QObject::tr(" left");
}

// Skips the restyling when the label already has this tone, as refresh() calls it on every change
// of the date. A label without a tone yet reads as an empty string, so its first call goes
// through.
void setTone(QLabel *label, const char *tone)
{
    if (label->property("tone").toString() != QLatin1String(tone))
        AppTheme::setStyleProperty(label, "tone", QString::fromLatin1(tone));
}

QLabel *styledLabel(const QString &text, TextStyle style, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    AppTheme::applyTextStyle(label, style);
    return label;
}

} // namespace

AdjustExpirySheet::AdjustExpirySheet(const Member &member, QWidget *anyWidgetInWindow)
    : BottomSheet(anyWidgetInWindow)
    , m_member(member)
    , m_selected(initialDate(member.expiresOn))
{
    setObjectName(QStringLiteral("adjustExpirySheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setContentMargins(QMargins(kMargin, AppMetrics::kSpaceXs, kMargin, kMargin));
    // Must come before refresh(), which writes to labels created here.
    setContent(buildContent());

    auto *save = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_S), this);
    // Window scope lets Ctrl+S work wherever the focus is in the sheet, including the reason
    // field.
    save->setContext(Qt::WindowShortcut);
    connect(save, &QShortcut::activated, this, &AdjustExpirySheet::submit);

    refresh();
}

void AdjustExpirySheet::showEvent(QShowEvent *event)
{
    BottomSheet::showEvent(event);
    m_pick->setFocus(Qt::OtherFocusReason);
}

// Creates the widgets from top to bottom and keeps pointers to those that other methods use. The
// tab order is set at the end, once all of them exist.
QWidget *AdjustExpirySheet::buildContent()
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(AppMetrics::kSpaceM);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(AppMetrics::kSpaceS);
    auto *title = styledLabel(tr("⚙️ Adjust Expiry Days"), TextStyle::HeadlineSmall, content);
    title->setObjectName(QStringLiteral("sheetTitle"));
    titleRow->addWidget(title, 1);
    m_close = ScreenTitleBar::iconButton(QStringLiteral("close"), tr("Close (Esc)"), content);
    m_close->setObjectName(QStringLiteral("closeButton"));
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    titleRow->addWidget(m_close, 0, Qt::AlignTop);
    column->addLayout(titleRow);

    auto *explanation = styledLabel(
        tr("This allows you to correct mistakes (like assigning the wrong plan duration). It modifies the member's "
           "expiration date and logs a Rs. 0 Adjustment in payment history for audit trails."),
        TextStyle::BodyMedium, content);
    explanation->setWordWrap(true);
    AppTheme::setStyleProperty(explanation, "tone", QStringLiteral("muted"));
    column->addWidget(explanation);

    column->addWidget(buildExpiryBoxes(content));

    m_pick = new QPushButton(AppIcons::icon(QStringLiteral("calendar_today"), AppColors::accent()),
                             tr("Pick Custom Date"), content);
    m_pick->setObjectName(QStringLiteral("pickDateButton"));
    m_pick->setCursor(Qt::PointingHandCursor);
    AppTheme::setStyleProperty(m_pick, "variant", QStringLiteral("outlined"));
    connect(m_pick, &QPushButton::clicked, this, &AdjustExpirySheet::pickDate);
    column->addWidget(m_pick);

    column->addWidget(styledLabel(tr("Quick Adjust Days:"), TextStyle::TitleSmall, content));
    auto *steps = new QWidget;
    auto *stepRow = new QHBoxLayout(steps);
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->setSpacing(AppMetrics::kSpaceS);
    // The lambda captures its step by value, because the loop variable is gone by the time of a
    // click. A step of 7 would read "+7d" and one of -7 "-7d", as number() already supplies the
    // minus.
    for (const int days : kQuickSteps) {
        const QString text = (days > 0 ? QStringLiteral("+") : QString()) + QString::number(days) + QStringLiteral("d");
        auto *button = new QPushButton(text, steps);
        button->setObjectName(QStringLiteral("quickStep") + text);
        button->setCursor(Qt::PointingHandCursor);
        AppTheme::setStyleProperty(button, "variant", QStringLiteral("tonal"));
        AppTheme::setStyleProperty(button, "buttonSize", QStringLiteral("medium"));
        connect(button, &QPushButton::clicked, this, [this, days] { adjustDays(days); });
        stepRow->addWidget(button);
        // Appended in the order of kQuickSteps; quickButton() relies on the matching indexes.
        m_quick.append(button);
    }
    stepRow->addStretch(1);
    // Lets the row of steps scroll sideways when the sheet is too narrow for it.
    auto *stepScroll = new QScrollArea(content);
    stepScroll->setWidget(steps);
    steps->setAutoFillBackground(false); // setWidget turns it on
    stepScroll->setWidgetResizable(true);
    stepScroll->setFrameShape(QFrame::NoFrame);
    stepScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    stepScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Keeps the scroll area itself out of the tab order; the buttons inside still take the focus.
    stepScroll->setFocusPolicy(Qt::NoFocus);
    // Measured after the buttons are in the row, since the hint depends on them. The extra space
    // leaves some room for the horizontal scroll bar.
    stepScroll->setFixedHeight(steps->sizeHint().height() + AppMetrics::kSpaceS);
    column->addWidget(stepScroll);

    auto *reasonBox = new QVBoxLayout;
    reasonBox->setSpacing(6);
    auto *reasonLabel = styledLabel(tr("Reason for Adjustment (Required)"), TextStyle::TitleSmall, content);
    reasonBox->addWidget(reasonLabel);
    m_reason = new QPlainTextEdit(content);
    m_reason->setObjectName(QStringLiteral("reasonEdit"));
    m_reason->setPlaceholderText(tr("e.g. Assigned wrong plan duration by mistake"));
    m_reason->setAccessibleName(reasonLabel->text());
    // Tab moves on to the confirm button instead of inserting a tab character.
    m_reason->setTabChangesFocus(true);
    m_reason->setFont(AppTheme::current().font(TextStyle::BodyMedium));
    // Read after setFont(), because the line spacing belongs to the new font. With a spacing of 20
    // the field is 2 × 20 + 4 + 8 = 52 pixels high, plus twice kSpaceS.
    const int lineHeight = m_reason->fontMetrics().lineSpacing();
    m_reason->setFixedHeight(kReasonLines * lineHeight + 2 * AppMetrics::kSpaceS + 2 * 2 + 8);
    reasonBox->addWidget(m_reason);
    column->addLayout(reasonBox);

    m_confirm = new BusyButton(tr("Confirm Adjustment"), content);
    m_confirm->setObjectName(QStringLiteral("confirmButton"));
    // Enter confirms from elsewhere in the sheet, but starts a new line inside the reason field.
    m_confirm->setDefault(true);
    // The height here too: the theme's button rule would set its own at polish.
    m_confirm->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: %2; min-height: %7px; max-height: %7px; }"
                       "QPushButton:hover { background: %3; }"
                       "QPushButton:pressed { background: %4; }"
                       "QPushButton:disabled { background: %5; color: %6; }")
            .arg(AppColors::css(AppColors::orange()), AppColors::css(AppColors::onAccent()),
                 AppColors::css(AppColors::orangeHover()), AppColors::css(AppColors::orangePressed()),
                 AppColors::css(AppColors::border()), AppColors::css(AppColors::textHint()))
            .arg(kConfirmHeight));
    connect(m_confirm, &QPushButton::clicked, this, &AdjustExpirySheet::submit);
    column->addWidget(m_confirm);

    // setTabOrder() links two widgets at a time, so previous walks along the chain: close, pick
    // date, the quick steps, reason, confirm. They already share content as their top-level
    // widget, which the call needs.
    QWidget *previous = m_close;
    for (QWidget *next : QList<QWidget *>{m_pick} + QList<QWidget *>(m_quick.cbegin(), m_quick.cend()) +
                             QList<QWidget *>{m_reason, m_confirm}) {
        setTabOrder(previous, next);
        previous = next;
    }
    return content;
}

// Fills the current box once, as the stored expiry does not change while the sheet is open. The
// new box stays empty here, and refresh() writes its labels.
QWidget *AdjustExpirySheet::buildExpiryBoxes(QWidget *parent)
{
    auto *boxes = new QWidget(parent);
    auto *row = new QHBoxLayout(boxes);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(AppMetrics::kSpaceM);

    const auto box = [boxes](const QString &name, const QColor &border, const QColor &fill, const QString &caption,
                             QLabel **date, QLabel **days) {
        auto *frame = new QFrame(boxes);
        frame->setObjectName(name);
        // The selector names the frame by its object name. QLabel derives from QFrame, so a plain
        // QFrame rule would draw the border around the texts as well.
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 14px; }")
                                 .arg(name, AppColors::css(fill), AppColors::css(border)));
        auto *lines = new QVBoxLayout(frame);
        lines->setContentsMargins(AppMetrics::kSpaceL, 14, AppMetrics::kSpaceL, 14);
        lines->setSpacing(AppMetrics::kSpaceXs);
        lines->addWidget(styledLabel(caption, TextStyle::LabelSmall, frame));
        *date = styledLabel(QString(), TextStyle::TitleLarge, frame);
        lines->addWidget(*date);
        *days = styledLabel(QString(), TextStyle::BodySmall, frame);
        lines->addWidget(*days);
        return frame;
    };

    QLabel *currentDate = nullptr;
    row->addWidget(box(QStringLiteral("currentExpiryBox"), AppColors::border(), AppColors::sidebar(),
                       tr("CURRENT EXPIRY"), &currentDate, &m_currentDays),
                   1);
    currentDate->setObjectName(QStringLiteral("currentDate"));
    m_currentDays->setObjectName(QStringLiteral("currentDays"));
    // As stored when unreadable; the figure is then the -1 of an unreadable date.
    currentDate->setText(DateHelper::toDisplay(m_member.expiresOn));
    const int current = DateHelper::daysUntil(m_member.expiresOn);
    m_currentDays->setText(daysLeftText(current));
    // A count of 0 is not yet past and stays muted; -1 and below turn to the error tone.
    setTone(m_currentDays, current < 0 ? "error" : "muted");

    auto *arrow = new QLabel(boxes);
    // Rendered at the window's pixel ratio so the arrow stays sharp on scaled displays.
    arrow->setPixmap(AppIcons::pixmap(QStringLiteral("arrow_forward"), AppColors::textMuted(), AppMetrics::kIconSize,
                                      AppIcons::Style::Outlined, devicePixelRatioF()));
    row->addWidget(arrow, 0, Qt::AlignVCenter);

    row->addWidget(box(QStringLiteral("newExpiryBox"), AppColors::orange(), AppColors::tint(AppColors::orange(), 0.06),
                       tr("NEW EXPIRY"), &m_newDate, &m_newDays),
                   1);
    m_newDate->setObjectName(QStringLiteral("newDate"));
    m_newDays->setObjectName(QStringLiteral("newDays"));
    return boxes;
}

// Finds the button by the position of its step in kQuickSteps; a value that is not a step gives
// nullptr.
QPushButton *AdjustExpirySheet::quickButton(int days) const
{
    for (qsizetype i = 0; i < m_quick.size(); ++i) {
        if (kQuickSteps[i] == days)
            return m_quick.at(i);
    }
    return nullptr;
}

void AdjustExpirySheet::refresh()
{
    // Goes through the same ISO form that submit() stores, so the date and day count shown match
    // what would be written.
    const QString iso = DateHelper::toIso(m_selected);
    m_newDate->setText(DateHelper::toDisplay(iso));
    const int days = DateHelper::daysUntil(iso);
    m_newDays->setText(daysLeftText(days));
    setTone(m_newDays, days < 0 ? "error" : "accent");
}

// Steps add up, since each starts from the current proposal: two of +7 move it by 14 days. Month
// ends carry over, so 31 January 2024 plus 30 days is 1 March.
void AdjustExpirySheet::adjustDays(int days)
{
    // Calendar days on the local clock: a daylight-saving change must not
    // land the date an hour short of the intended day.
    m_selected = m_selected.addDays(days);
    refresh();
}

void AdjustExpirySheet::pickDate()
{
    // Allows one picker at a time, and none while a write is under way.
    if (m_picker || m_saving)
        return;
    const QDateTime now = Clock::now();
    // A proposed date outside the range opens on the nearest day inside it.
    auto *picker = new DatePickerDialog(this, m_selected.date(), now.addDays(-kPickerDaysBack).date(),
                                        now.addDays(kPickerDaysAhead).date());
    picker->setObjectName(QStringLiteral("adjustDatePicker"));
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QDialog::accepted, this, [this, picker] {
        // An invalid date leaves the proposal as it was. A picked day is set to midnight, dropping
        // the time of day that came with the earlier proposal.
        if (picker->selectedDate().isValid()) {
            m_selected = QDateTime(picker->selectedDate(), QTime(0, 0));
            refresh();
        }
    });
    m_picker = picker;
    // open() returns at once; the choice arrives later through the accepted handler above.
    picker->open();
}

void AdjustExpirySheet::setSaving(bool saving)
{
    m_saving = saving;
    m_confirm->setBusy(saving);
}

// Reached from the button and from Ctrl+S, so the checks sit here and not in the widgets.
void AdjustExpirySheet::submit()
{
    // The shortcut does not depend on the button's state, so the flag is what stops a second
    // write.
    if (m_saving)
        return;
    // A reason made of blanks or line breaks counts as empty, and the stored one has none at its
    // ends.
    const QString reason = m_reason->toPlainText().trimmed();
    if (reason.isEmpty()) {
        MessageBar::showInPlace(this, tr("⚠️ Please enter a reason for this adjustment."), MessageBar::Kind::Error);
        return;
    }
    setSaving(true);
    const bool saved = Guard::guarded(
        QStringLiteral("Error adjusting expiry: "),
        [&] {
            // Checked before the id is dereferenced. Throwing inside the guarded body reports a
            // member without an id in the same way as a failed write.
            if (!m_member.id)
                throw DatabaseError(tr("This member has not been stored yet."));
            // Takes the old expiry exactly as stored, next to the new one and the reason.
            MemberRepository().adjustMemberExpiry(*m_member.id, DateHelper::toIso(m_selected), m_member.expiresOn,
                                                  reason);
        },
        [this](const QString &error) {
            MessageBar::showInPlace(this, tr("❌ Error: ") + error, MessageBar::Kind::Error);
        });
    // Runs after success and failure alike, so the button is usable again for another try.
    setSaving(false);
    if (saved) {
        // On the window under the sheet, so it stays after the sheet has gone.
        MessageBar::showSuccess(this, tr("✅ Expiry adjusted successfully!"));
        // Comes last, because closing the sheet also schedules its deletion.
        accept();
    }
}
