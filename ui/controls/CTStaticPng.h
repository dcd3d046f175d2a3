#pragma once

#include "ui/controls/CTPngFace.h"
#include "ui/framework/CStatic.h"

// The PNG face on a static control: no cursor of its own, and it reports
// clicks to its parent only once made clickable.
class CTStaticPng : public CTPngFace {
public:
    CTStaticPng() : CTPngFace(CStatic::Kind()) {}

    void MakeClickable();
    bool clickable = false;
};
