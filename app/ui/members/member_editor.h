#pragma once

#include <functional>

class QWidget;
struct Member;

// Where the profile opens the member form in edit mode: the one place that
// names the form, so that the profile does not depend on how it is built.
namespace MemberEditor {

// Opens the form for the member as a page over from's window; done runs
// once the page has closed, with true when the member was saved.
void openForEdit(QWidget *from, const Member &member, std::function<void(bool saved)> done);

} // namespace MemberEditor
