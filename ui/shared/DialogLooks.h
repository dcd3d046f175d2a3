#pragma once

#include <string>

#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/Geometry.h"

// The looks the dialogs share: texts in the static font, buttons with one
// picture and one text colour in every state.
void StyleText(CTStaticPng& text, Colour colour, int alignment);
void StyleButton(CTButtonPng& button, const std::string& image, Colour colour);
