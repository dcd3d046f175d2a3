#pragma once

#include "ui/framework/CWindow.h"

// A static control (class "Static"): a text, or the picture its template
// names, drawn by the toolkit. Its text names the edit or combo box made
// after it for screen readers. With the "notify" style a press on it is a
// command to its parent carrying its id.
class CStatic : public CWindow {
public:
    CStatic() : CWindow(Kind()) {}

    // The height its text takes, wrapped at its width in its font.
    int TextHeight() const;

    static const CWindowKind& Kind();
};
