#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

// The member pages the dashboard opens over the shell, each made in one
// place. onClosed runs once the page has closed.
namespace MemberPages {

// The member form for a new member, the keyboard focus in its first field.
void openAddMember(QWidget *from, std::function<void()> onClosed);
// The member's profile.
void openProfile(QWidget *from, qint64 memberId, std::function<void()> onClosed);

} // namespace MemberPages
