/*
 * Pushes the member form on the page stack of the given widget and turns the page's result into a
 * bool for the caller.
 */
#include "members/member_editor.h"

#include <QVariant>

#include <utility>

#include "members/add_member_screen.h"
#include "members/member.h"
#include "shell/page_stack.h"

namespace MemberEditor {

void openForEdit(QWidget *from, const Member &member, std::function<void(bool saved)> done)
{
    PageStack *stack = PageStack::of(from);
    // Without a stack nothing opens and done never runs.
    if (stack == nullptr)
        return;
    stack->push(new AddMemberScreen(member), [done = std::move(done)](const QVariant &result) {
        if (done)
            done(result.toBool());
    });
}

} // namespace MemberEditor
