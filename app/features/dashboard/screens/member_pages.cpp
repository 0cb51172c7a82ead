#include "features/dashboard/screens/member_pages.h"

#include <QVariant>

#include "app/page_stack.h"
#include "navigation/screen_scaffold.h"

namespace {

// The stack takes the page; nothing is made when there is no stack.
template<typename MakePage> void push(QWidget *from, MakePage makePage, std::function<void()> onClosed)
{
    PageStack *stack = PageStack::of(from);
    if (stack == nullptr)
        return;
    stack->push(makePage(), [onClosed = std::move(onClosed)](const QVariant &) {
        if (onClosed)
            onClosed();
    });
}

// Until the member screens land: a titled page in their place.
QWidget *placeholderPage(const QString &title)
{
    return new ScreenScaffold(title, ScreenScaffold::Options{false, false, false});
}

QWidget *newMemberForm()
{
    return placeholderPage(QStringLiteral("Add Member")); // new AddMemberScreen
}

QWidget *memberProfile(qint64 memberId)
{
    QWidget *page = placeholderPage(QStringLiteral("Member Profile")); // new MemberProfileScreen(memberId)
    page->setProperty(MemberPages::kProfileMemberId, memberId);
    return page;
}

} // namespace

namespace MemberPages {

void openAddMember(QWidget *from, std::function<void()> onClosed)
{
    push(from, newMemberForm, std::move(onClosed));
}

void openProfile(QWidget *from, qint64 memberId, std::function<void()> onClosed)
{
    push(
        from, [memberId] { return memberProfile(memberId); }, std::move(onClosed));
}

} // namespace MemberPages
