/*
 * Applies the shared looks from the application's settings: a static gets the text style and an
 * alignment, and a button gets its images, the static font and one colour for every enabled state.
 */
#include "ui/shared/DialogLooks.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/WindowTexts.h"

void StyleText(CTStaticPng& text, Colour colour, int alignment)
{
    ApplyTextStyle(text, colour, App().settings);
    text.alignment = alignment;
}

void StyleButton(CTButtonPng& button, const std::string& image, Colour colour, const std::string& disabledImage)
{
    const CSettings& settings = App().settings;
    button.SetImages(image, "", "", disabledImage);
    button.SetFont(settings.staticFontHeight, settings.fontName, settings.staticFontWeight);
    button.normalColor = button.hoverColor = button.pressedColor = colour;
    button.disabledColor = settings.textGrayColor;
}
