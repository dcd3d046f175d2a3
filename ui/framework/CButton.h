#pragma once

#include "ui/framework/CWindow.h"

// A push button (class "Button"): a click is a command to its parent
// carrying its id; Enter never presses it for the dialog.
class CButton : public CWindow {
public:
    CButton() : CWindow(Kind()) {}

    // Held down.
    bool IsPushed() const;

    static const CWindowKind& Kind();

protected:
    explicit CButton(const CWindowKind& kind) : CWindow(kind) {}
};
