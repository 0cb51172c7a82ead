/*
 * Shows a member's avatar beside the name, roll number, and plan and status badges. The
 * constructor builds the widgets with empty texts, and setMember fills them in. Each call sets all
 * of the values again, so one card can go from member to member.
 */
#include "members/profile_header_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kit/app_icons.h"
#include "kit/app_theme.h"
#include "kit/avatar.h"
#include "kit/badge.h"
#include "kit/elided_label.h"
#include "members/member.h"
#include "members/profile_rules.h"

namespace {
// Limits the badge's text in pixels, not the badge as a whole.
constexpr int kPlanBadgeMaxWidth = 260;
} // namespace

ProfileHeaderCard::ProfileHeaderCard(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("profileHeader"));
    setProperty("card", true);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(AppMetrics::kSpaceL);

    m_avatar = new Avatar(kAvatarSize, this);
    m_avatar->setColor(AppColors::accent());
    row->addWidget(m_avatar, 0, Qt::AlignVCenter);

    auto *lines = new QVBoxLayout;
    lines->setSpacing(AppMetrics::kSpaceXs);
    m_name = new ElidedLabel(QString(), this);
    m_name->setObjectName(QStringLiteral("profileName"));
    AppTheme::applyTextStyle(m_name, TextStyle::HeadlineSmall);
    lines->addWidget(m_name);

    auto *rollRow = new QHBoxLayout;
    rollRow->setSpacing(6);
    auto *rollIcon = new QLabel(this);
    rollIcon->setPixmap(AppIcons::pixmap(QStringLiteral("badge"), AppColors::textMuted(), 16, AppIcons::Style::Outlined,
                                         devicePixelRatioF()));
    rollRow->addWidget(rollIcon);
    m_roll = new QLabel(this);
    m_roll->setObjectName(QStringLiteral("profileRoll"));
    AppTheme::applyTextStyle(m_roll, TextStyle::BodyMedium);
    AppTheme::setStyleProperty(m_roll, "tone", QStringLiteral("muted"));
    rollRow->addWidget(m_roll);
    // The stretch takes the spare width, so the icon and the number stay together at the left.
    rollRow->addStretch(1);
    lines->addLayout(rollRow);

    auto *badges = new QHBoxLayout;
    badges->setSpacing(AppMetrics::kSpaceS);
    // This colour stays for good, whereas setMember replaces the status badge's colour along with
    // its text.
    m_plan = new Badge(QString(), AppColors::secondary(), this);
    m_plan->setObjectName(QStringLiteral("planBadge"));
    badges->addWidget(m_plan);
    m_status = new Badge(QString(), AppColors::accent(), this);
    m_status->setObjectName(QStringLiteral("statusBadge"));
    badges->addWidget(m_status);
    badges->addStretch(1);
    lines->addSpacing(2);
    lines->addLayout(badges);
    // The lines take all the spare width, so the name gets as much room as the card can give.
    row->addLayout(lines, 1);
}

void ProfileHeaderCard::setMember(const Member &member)
{
    m_avatar->setName(member.fullName);
    // A missing path is passed on as an empty string rather than skipped, so the previous member's
    // path does not stay behind.
    m_avatar->setPhotoPath(member.photoPath.value_or(QString()));
    m_name->setFullText(member.fullName);
    m_roll->setText(member.rollNoDisplay());
    // A long package name is cut rather than widen the page.
    m_plan->setText(QFontMetrics(Badge::badgeFont()).elidedText(member.plan, Qt::ElideRight, kPlanBadgeMaxWidth));
    // The tooltip holds the whole name, even where a 300 px text has been cut to 260.
    m_plan->setToolTip(member.plan);
    // The text and the colour come from the same result, so both must be set together to keep the
    // badge consistent.
    const ProfileRules::Tone status = ProfileRules::statusBadge(member);
    m_status->setText(status.text);
    m_status->setColor(status.color);
}

QString ProfileHeaderCard::nameText() const
{
    return m_name->text();
}

QString ProfileHeaderCard::rollText() const
{
    // Gives the number as rollNoDisplay formatted it, or an empty string before the first
    // setMember.
    return m_roll->text();
}
