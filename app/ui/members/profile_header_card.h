#pragma once

#include <QFrame>

class Avatar;
class Badge;
class ElidedLabel;
class QLabel;
struct Member;

// The profile's header: the round avatar (photo or initial), the full name,
// the roll number, and the plan and status badges side by side.
class ProfileHeaderCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileHeaderCard)

public:
    static constexpr int kAvatarSize = 64;

    explicit ProfileHeaderCard(QWidget *parent = nullptr);

    void setMember(const Member &member);

    Avatar *avatar() const { return m_avatar; }
    Badge *planBadge() const { return m_plan; }
    Badge *statusBadge() const { return m_status; }
    QString nameText() const;
    QString rollText() const;

private:
    Avatar *m_avatar = nullptr;
    ElidedLabel *m_name = nullptr;
    QLabel *m_roll = nullptr;
    Badge *m_plan = nullptr;
    Badge *m_status = nullptr;
};
