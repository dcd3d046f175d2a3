#pragma once

#include "ui/framework/CWindow.h"

// An edit control (class "Edit"): one line of text the user types. Styles:
// "password" shows '*' for every character, "digits" takes digits only.
class CEdit : public CWindow {
public:
    CEdit() : CWindow(Kind()) {}

    void SetPasswordMode(bool hidden);
    void SetLimitText(int characters);

    static const CWindowKind& Kind();
};
