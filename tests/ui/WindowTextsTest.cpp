/*
 * Checks that TranslateWindow replaces a dialog's caption, static and button texts and combo items
 * with catalog entries while leaving edit texts alone, and that it works once per window but again
 * on a window made anew. It also checks that TranslateMenu keeps ids and separators through
 * submenus, and that ApplyTextStyle and SetCloseButtonImages fill a static's font, colour,
 * alignment and image fields. The fixture writes dialog template 9500 and a language folder, then
 * loads the catalog that each test passes in.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "shell/CLanguageCatalog.h"
#include "shell/CSettings.h"
#include "shell/CSkinPaths.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CComboBox.h"
#include "ui/framework/CMenu.h"
#include "ui/shared/CTDialog.h"
#include "ui/shared/WindowTexts.h"
#include "tests/ui/UiFixture.h"

namespace {

// Fills its combo in OnInitDialog with item data 0 and 1 and selects index 1, so the test can see
// that translating items keeps both the data and the selection.
class CTextPanel : public CTDialog {
public:
    CTextPanel() : CTDialog(9500, nullptr) { Bind(1037, title); }
    bool OnInitDialog() override
    {
        // Control 1096 is declared with class ComboBox in the template, so the cast finds a combo.
        auto* combo = dynamic_cast<CComboBox*>(Control(1096));
        combo->InsertItem(0, u"Open", 0);
        combo->InsertItem(1, u"Share", 1);
        combo->SetCurrentSelection(1);
        return true;
    }
};

class WindowTextsTest : public UiFixture {
protected:
    WindowTextsTest()
    {
        // Six controls cover each case: a static (1037) bound to `title`, an edit (1023), the
        // combo, a static reading "...", a button, and a static whose entry maps to the null
        // marker.
        WriteTemplate(9500, "[Dialog]\nSize=100,100\nCaption=About Application\n"
                            "[Control1]\nId=1037\nClass=Static\nRect=0,0,50,9\nText=Kavlo Network Adapter\n"
                            "[Control2]\nId=1023\nClass=Edit\nRect=0,10,50,9\nText=Connect\n"
                            "[Control3]\nId=1096\nClass=ComboBox\nRect=0,20,50,40\n"
                            "[Control4]\nId=1050\nClass=Static\nRect=0,60,50,9\nText=...\n"
                            "[Control5]\nId=1051\nClass=Button\nRect=0,70,50,9\nText=Cancel\n"
                            "[Control6]\nId=1052\nClass=Static\nRect=0,80,50,9\nText=Blank\n");
        std::filesystem::create_directories(temp.Path() + "/app/Languages");
        // Language.ini maps LCID 2052 to the name Test, so the load below reads Test.lng.
        std::ofstream(temp.Path() + "/app/Languages/Language.ini") << "[LCID]\n2052=Test\n";
        // The title's key is written in lower case while the control reads "Kavlo Network
        // Adapter", so the TITLE expectation checks that lookup ignores case.
        std::ofstream(temp.Path() + "/app/Languages/Test.lng")
            << "[ProgramOutStr]\nAbout Application=ABOUT\nkavlo network adapter=TITLE\nConnect=CONNECT\n"
               "Open=OPEN\nShare=SHARE\nCancel=CANCEL\n...=DOTS\nBlank=[~Null~]\n";
        language.Load(temp.Path() + "/app/", 2052);
    }
    CLanguageCatalog language;
};

TEST_F(WindowTextsTest, TitleControlsAndComboItemsAreTranslatedButUserTextsStay)
{
    CTextPanel panel;
    ASSERT_TRUE(panel.Create());
    // Both the window text and the bound control's own `text` field are expected to change.
    TranslateWindow(panel, language);
    EXPECT_EQ(panel.Text(), u"ABOUT");
    EXPECT_EQ(panel.title.Text(), u"TITLE");
    EXPECT_EQ(panel.title.text, u"TITLE");
    // The catalog has Connect=CONNECT, yet the edit keeps its text: user-entered texts are not
    // translated.
    EXPECT_EQ(panel.Control(1023)->Text(), u"Connect");
    auto& combo = dynamic_cast<CComboBox&>(*panel.Control(1096));
    ASSERT_EQ(combo.ItemCount(), 2);
    EXPECT_EQ(combo.Item(0), u"OPEN");
    EXPECT_EQ(combo.Item(1), u"SHARE");
    EXPECT_EQ(combo.ItemData(1), 1);
    EXPECT_EQ(combo.CurrentSelection(), 1);
    // "..." has an entry (DOTS) but is expected to stay unchanged.
    EXPECT_EQ(panel.Control(1050)->Text(), u"...");
    EXPECT_EQ(panel.Control(1051)->Text(), u"CANCEL");
    // The [~Null~] entry turns into a single space, not an empty text.
    EXPECT_EQ(panel.Control(1052)->Text(), u" ");

    // Once per window: texts set afterwards are left alone.
    panel.Control(1051)->SetText(u"Cancel");
    // A second call on the same, still existing window must not overwrite the text set by hand.
    TranslateWindow(panel, language);
    EXPECT_EQ(panel.Control(1051)->Text(), u"Cancel");
}

TEST_F(WindowTextsTest, AWindowMadeAgainIsTranslatedAgainEvenAtTheSameAddress)
{
    // Panels on the stack of one frame: each lands where the last one was.
    for (int round = 0; round < 3; ++round) {
        CTextPanel panel;
        ASSERT_TRUE(panel.Create());
        TranslateWindow(panel, language);
        EXPECT_EQ(panel.Text(), u"ABOUT") << round;
        EXPECT_EQ(panel.title.Text(), u"TITLE") << round;
        EXPECT_EQ(panel.Control(1051)->Text(), u"CANCEL") << round;
    }
    // The same object's window destroyed and made again is a new window too.
    CTextPanel panel;
    panel.Create();
    // The handle is kept so the test can require a different handle after re-creation.
    const uint64_t first = panel.Handle();
    panel.DestroyWindow();
    EXPECT_EQ(panel.Handle(), 0u);
    panel.Create();
    EXPECT_NE(panel.Handle(), first);
    TranslateWindow(panel, language);
    EXPECT_EQ(panel.Control(1051)->Text(), u"CANCEL");
}

TEST_F(WindowTextsTest, MenuEntriesAreTranslatedKeepingIdsAndSeparators)
{
    CMenu menu;
    // Items are {id, text, "", submenu}; the entry with id 0 and empty text is the separator,
    // expected to stay empty.
    menu.items.push_back({32773, u"Connect", "", nullptr});
    menu.items.push_back({0, u"", "", nullptr});
    auto sub = std::make_unique<CMenu>();
    sub->items.push_back({32772, u"Cancel", "", nullptr});
    menu.items.push_back({0, u"More", "", std::move(sub)});
    // The nested CMenu under "More" is translated too, as the last expectation checks.
    TranslateMenu(menu, language);
    EXPECT_EQ(menu.items[0].text, u"CONNECT");
    EXPECT_EQ(menu.items[0].id, 32773);
    EXPECT_EQ(menu.items[1].text, u"");
    EXPECT_EQ(menu.items[2].submenu->items[0].text, u"CANCEL");
}

TEST_F(WindowTextsTest, TextStyleSetsTheStaticFontAllColoursAndLeftMiddle)
{
    CSettings settings;
    // Loaded from a folder the test does not create, so the expected values below are the
    // settings' defaults.
    settings.LoadSettings(temp.Path() + "/none/", 1033);
    CTextPanel panel;
    panel.Create();
    ApplyTextStyle(panel.title, settings.textOrangeColor, settings);
    EXPECT_EQ(panel.title.fontHeight, 18);
    EXPECT_EQ(panel.title.fontWeight, 0);
    EXPECT_EQ(panel.title.fontFace, u"Microsoft YaHei");
    EXPECT_EQ(panel.title.normalColor, Rgb(253, 79, 0));
    EXPECT_EQ(panel.title.hoverColor, Rgb(253, 79, 0));
    EXPECT_EQ(panel.title.pressedColor, Rgb(253, 79, 0));
    // Alignment code 5 is the left-middle placement the test name refers to.
    EXPECT_EQ(panel.title.alignment, 5);

    CSkinPaths skin;
    // With base "/x/" the images resolve under "/x/Skin/"; hover and pressed share the "move"
    // image.
    skin.BuildSkinPaths("/x/", 1033, 6);
    SetCloseButtonImages(panel.title, skin);
    EXPECT_EQ(panel.title.normalImage, "/x/Skin/btn_close_normal.png");
    EXPECT_EQ(panel.title.hoverImage, "/x/Skin/btn_close_move.png");
    EXPECT_EQ(panel.title.pressedImage, "/x/Skin/btn_close_move.png");
}

} // namespace
