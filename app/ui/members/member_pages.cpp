#include "members/member_pages.h"

#include <QPointer>
#include <QVariant>

#include "members/add_member_screen.h"
#include "members/member_profile_screen.h"
#include "members/members_screen.h"
#include "shell/page_stack.h"

namespace {

// The stack takes the page; nothing is made when there is no stack.
template<typename MakePage> void push(QWidget *from, MakePage makePage, std::function<void()> onClosed)
{
    PageStack *stack = PageStack::of(from);
    if (stack == nullptr)
        return;
    // The members list of the same window shows what the page changed
    // without F5: a member registered from the dashboard, say.
    stack->push(makePage(),
                [onClosed = std::move(onClosed), window = QPointer<QWidget>(from->window())](const QVariant &) {
                    if (onClosed)
                        onClosed();
                    if (window) {
                        for (MembersScreen *list : window->findChildren<MembersScreen *>())
                            list->reload();
                    }
                });
}

} // namespace

namespace MemberPages {

void openAddMember(QWidget *from, std::function<void()> onClosed)
{
    push(
        from, [] { return new AddMemberScreen; }, std::move(onClosed));
}

void openProfile(QWidget *from, qint64 memberId, std::function<void()> onClosed)
{
    push(
        from, [memberId] { return new MemberProfileScreen(memberId); }, std::move(onClosed));
}

} // namespace MemberPages
