#pragma once

#include "ui/framework/CButton.h"

// A radio button (class "Button", style "radio"): those of one parent form
// one group, of which one is chosen.
class CRadioButton : public CButton {
public:
    CRadioButton() : CButton(Kind()) {}

    void SetCheck(bool checked);
    bool IsChecked() const;

    static const CWindowKind& Kind();
};
