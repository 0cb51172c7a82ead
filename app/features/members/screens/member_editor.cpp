#include "features/members/screens/member_editor.h"

#include <QObject>

#include "core/widgets/message_bar.h"
#include "features/members/models/member.h"

namespace MemberEditor {

void openForEdit(QWidget *from, const Member &member, std::function<void(bool saved)> done)
{
    Q_UNUSED(member);
    // The member form is not part of this build yet; say so rather than do nothing.
    MessageBar::showInfo(from, QObject::tr("Editing members is not available in this version."));
    if (done)
        done(false);
}

} // namespace MemberEditor
