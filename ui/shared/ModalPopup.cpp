/*
 * Keeps a stack of the modal popups that run, pushed and removed around each DoModal call, so the
 * innermost is the active one.
 */
#include "ui/shared/ModalPopup.h"

#include <algorithm>
#include <vector>

#include "ui/framework/CDialog.h"
#include "ui/framework/CMessageBox.h"

namespace {
// The popups that run, outermost first; the last is the active one.
std::vector<CDialog*> popups;
}

CDialog* ActivePopup()
{
    return popups.empty() ? nullptr : popups.back();
}

int RunModalPopup(CDialog& dialog)
{
    popups.push_back(&dialog);
    const int result = dialog.DoModal();
    // Removed by value, not popped: once CloseActivePopup has cleared the stack, this removes
    // nothing.
    popups.erase(std::remove(popups.begin(), popups.end(), &dialog), popups.end());
    return result;
}

void ShowMessagePopup(CWindow* owner, const std::u16string& message)
{
    CMessageBox box(owner, message);
    RunModalPopup(box);
}

void CloseActivePopup()
{
    if (popups.empty())
        return;
    popups.front()->PostClose();
    popups.clear();
}
