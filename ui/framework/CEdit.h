#pragma once

#include <string>
#include <string_view>

#include "ui/framework/CWindow.h"

// An edit control (class "Edit"): one line of text the user types. Styles:
// "password" shows '*' for every character, "digits" takes digits only.
class CEdit : public CWindow {
public:
    CEdit() : CWindow(Kind()) {}

    void SetPasswordMode(bool hidden);
    void SetLimitText(int characters);
    // A grey text the box shows while it is empty.
    void SetHint(std::u16string_view hint);
    std::u16string Hint() const;

    static const CWindowKind& Kind();
};
