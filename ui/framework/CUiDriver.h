#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/framework/CSurface.h"
#include "ui/framework/Geometry.h"

class CComboBox;
class CDialog;
class CUi;
class CWindow;

// Drives the windows as a user would, for tests and the screenshot tool, on
// the offscreen platform in virtual time. Every action goes through the
// window system (so hover, pressed and focus looks happen) and then lets the
// UI thread and the other threads settle at the current time.
class CUiDriver {
public:
    explicit CUiDriver(CUi& ui);
    ~CUiDriver();
    CUiDriver(const CUiDriver&) = delete;
    CUiDriver& operator=(const CUiDriver&) = delete;

    void RunFor(std::chrono::milliseconds duration);
    // Actions run inside whatever loop runs then, modal ones included.
    void At(std::chrono::milliseconds when, std::function<void()> action);
    void After(std::chrono::milliseconds delay, std::function<void()> action);
    void Post(std::function<void()> action);

    // The newest dialog of this template whose window exists, visible first.
    CDialog* FindWindow(int templateId) const;

    // The pointer onto a point of `window`'s client area, or away from it.
    void MoveMouse(CWindow& window, CPoint point);
    void MoveMouseAway(CWindow& window);
    void Press(CWindow& window, CPoint point);
    void Release(CWindow& window, CPoint point);
    // The wheel turned by `notches` (away from the user positive) with the
    // pointer on a point of `window`.
    void Wheel(CWindow& window, CPoint point, int notches);
    // Pointer to the centre, button down, button up.
    void Click(CWindow& control);
    // The button pressed on a combo box's field, which drops its list down, the
    // pointer moved onto the item at `index` and the button let go there.
    void Choose(CComboBox& combo, int index);
    // Focus to the control, then the text as key presses.
    void Type(CWindow& control, const std::u16string& text);
    // A key-down and key-up of a virtual key aimed at `window` (its focus).
    void PressKey(CWindow& window, int key);
    // The open-file chooser that shows answered: `path` chosen, or cancelled
    // when it is empty. False when no chooser shows.
    bool AnswerFileChooser(const std::string& path);
    // The window the open-file chooser that shows belongs to, or null.
    CWindow* FileChooserOwner();

    CSurface Grab(CWindow& window);
    // The least and the largest size the window tells the window system.
    std::pair<CSize, CSize> SizeLimits(CWindow& window);

    // The window as a screen reader meets it: one line per element shown,
    // its role, its name in quotes, "selected" and "disabled" when it is, each child two
    // blanks further in. Elements without a name and without named children
    // (a plain scroll bar, a decoration) are left out.
    std::string AccessibleTree(CWindow& window);

    // The top-level windows the window system has shown (mapped and exposed)
    // since the driver was made, in that order, each time it did: a dialog as
    // "dialog <template id>", any other window by its toolkit class. The tray
    // icon's own window is left out.
    std::vector<std::string> MappedWindows() const;

private:
    struct MapWatch;
    void Settle();
    CUi& ui;
    std::unique_ptr<MapWatch> mapWatch;
    // The window under the pointer, which gets the leave when it goes away.
    CWindow* hovered = nullptr;
    std::weak_ptr<int> hoveredAlive;
};
