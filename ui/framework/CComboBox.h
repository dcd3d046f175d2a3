#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/framework/CWindow.h"

// A combo box (class "ComboBox"): a list of items, each with a text and an
// integer of its owner's, of which one shows. The user choosing another item
// is a command to its parent carrying its id; a choice the program makes is
// not. Its template height is that of the dropped list; the field is one
// line high.
class CComboBox : public CWindow {
public:
    CComboBox() : CWindow(Kind()) {}

    int ItemCount() const;
    std::u16string Item(int index) const;
    void InsertItem(int index, std::u16string_view text, intptr_t data = 0);
    void DeleteItem(int index);
    intptr_t ItemData(int index) const;
    int CurrentSelection() const;
    void SetCurrentSelection(int index);

    static const CWindowKind& Kind();

private:
    // The user changed the selection since the program last set it.
    bool selectionChanged = false;
    friend class CComboBoxKind;
};
