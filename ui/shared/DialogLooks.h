#pragma once

#include <string>

#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/Geometry.h"

// The looks the dialogs share: texts in the static font, buttons with one
// picture and one text colour in every enabled state; disabled, a button shows
// `disabledImage` when given and its text in the skin's gray.
void StyleText(CTStaticPng& text, Colour colour, int alignment);
void StyleButton(CTButtonPng& button, const std::string& image, Colour colour, const std::string& disabledImage = "");
