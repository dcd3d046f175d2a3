#pragma once

#include "ui/framework/CWindow.h"

// A window that draws itself with a vertical scroll bar of its own along its
// right edge, inside it; its client area is the rest. The bar's position
// runs from 0 to `range` - `page`; the user moving it reaches OnVScroll,
// setting it does not.
class CScrollWindow : public CWindow {
public:
    void ShowVerticalScrollBar(bool show);
    bool HasVerticalScrollBar() const;
    void SetVerticalScrollInfo(int range, int page, int position);
    int VerticalScrollPosition() const;

    virtual void OnVScroll(int) {}
};
