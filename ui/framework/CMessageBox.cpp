/*
 * Shows the message in its text control with focus on OK, and ends with OK on the OK button, Enter
 * or Escape.
 */
#include "ui/framework/CMessageBox.h"

bool CMessageBox::OnInitDialog()
{
    SetText(u"");
    if (CWindow* text = Control(messageId))
        text->SetText(message);
    if (CWindow* ok = Control(ResultOk))
        ok->SetFocus();
    return true;
}

bool CMessageBox::PreTranslateKey(int key)
{
    if (key != KeyReturn && key != KeyEscape)
        return false;
    EndDialog(ResultOk);
    return true;
}

void CMessageBox::OnCommand(int commandId)
{
    if (commandId == ResultOk)
        EndDialog(ResultOk);
}
