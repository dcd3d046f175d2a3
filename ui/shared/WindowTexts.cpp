/*
 * Applies the language catalogue to built windows and menus, and gives PNG controls the settings'
 * look. TranslateWindow marks each handle in the catalogue and skips any handle it reports already
 * marked, so a second call on the same window changes nothing. Texts are cut to a fixed length
 * before lookup, so over-long ones are matched by their first characters.
 */
#include "ui/shared/WindowTexts.h"

#include "shell/CLanguageCatalog.h"
#include "shell/CSettings.h"
#include "shell/CSkinPaths.h"
#include "ui/controls/CTPngFace.h"
#include "ui/framework/CComboBox.h"
#include "ui/framework/CMenu.h"
#include "ui/framework/CWindow.h"

namespace {

constexpr std::size_t titleChars = 2046;
constexpr std::size_t controlChars = 1022;

std::u16string Cut(std::u16string text, std::size_t chars)
{
    if (text.size() > chars)
        text.resize(chars);
    return text;
}

} // namespace

void TranslateWindow(CWindow& window, CLanguageCatalog& language)
{
    if (!window.Exists() || !language.MarkTranslated(window.Handle()))
        return;
    std::u16string translated;
    if (language.TitleTranslation(Cut(window.Text(), titleChars), translated))
        window.SetText(translated);
    for (CWindow* control : window.Descendants()) {
        // MarkTranslated runs before the class check, so a control whose class keeps the user's
        // text is still marked even though its text is left alone.
        if (!language.MarkTranslated(control->Handle()) || CLanguageCatalog::KeepsUserText(control->ClassName()))
            continue;
        if (auto* combo = dynamic_cast<CComboBox*>(control)) {
            int selected = combo->CurrentSelection();
            for (int i = 0; i < combo->ItemCount(); ++i) {
                std::u16string item = combo->Item(i);
                intptr_t data = combo->ItemData(i);
                // Each item is deleted and inserted again at the same index with its item data, so
                // order and data survive. The selection is restored afterwards when it is still in
                // range.
                combo->DeleteItem(i);
                combo->InsertItem(i, language.Text(item), data);
            }
            if (selected >= 0 && selected < combo->ItemCount())
                combo->SetCurrentSelection(selected);
        }
        if (language.ControlTranslation(Cut(control->Text(), controlChars), translated)) {
            if (auto* face = dynamic_cast<CTPngFace*>(control))
                face->SetText(translated);
            else
                control->SetText(translated);
        }
    }
}

void TranslateMenu(CMenu& menu, const CLanguageCatalog& language)
{
    for (CMenu::Item& item : menu.items) {
        // An entry with id 0 and no submenu is a separator and keeps its text.
        if (item.id == 0 && !item.submenu)
            continue;
        std::u16string translated;
        if (language.TitleTranslation(Cut(item.text, titleChars), translated))
            item.text = translated;
        if (item.submenu)
            TranslateMenu(*item.submenu, language);
    }
}

void ApplyTextStyle(CTPngFace& control, Colour colour, const CSettings& settings)
{
    control.SetFont(settings.staticFontHeight, settings.fontName, settings.staticFontWeight);
    control.normalColor = colour;
    control.hoverColor = colour;
    control.pressedColor = colour;
    control.disabledColor = settings.textGrayColor;
    control.alignment = 5;
    control.Invalidate();
}

void SetCloseButtonImages(CTPngFace& control, const CSkinPaths& skin)
{
    control.SetImages(skin.btnCloseNormal, skin.btnCloseMove, "");
}
