/*
 * Drives the small dialogs and the main window through the test driver, checking how each dialog
 * ends, how it is styled, and that every panel carries the same title bar. A modal dialog is
 * tested by queueing an action on the driver just before DoModal blocks. The action then runs
 * inside the dialog's own loop and must end it, or the test never returns. The second fixture
 * starts the application in another language. It checks that titles and texts come out translated,
 * including panels opened again and again from the main window's menu commands.
 */
#include <gtest/gtest.h>

#include "ui/CAboutNewDlg.h"
#include "ui/CApplicationDlg.h"
#include "ui/CCardNoDlg.h"
#include "ui/CExitDlg.h"
#include "ui/framework/CMessageBox.h"
#include "tests/ui/AppFixture.h"

using namespace std::chrono_literals;

namespace {

// Fixture whose helper runs one modal dialog with a queued action and hands back the value DoModal
// returned.
class SmallPanelsTest : public AppFixture {
protected:
    // Runs a dialog modally while `act` works on it; returns its result.
    template <class Dialog>
    int RunWith(Dialog& dialog, std::function<void(Dialog&)> act)
    {
        // Queued 10 ms ahead because DoModal on the next line blocks until the dialog ends.
        // Capturing by reference holds because dialog and act outlive the modal loop that runs the
        // lambda.
        driver->After(10ms, [&] { act(dialog); });
        return dialog.DoModal();
    }
};

TEST_F(SmallPanelsTest, ExitEndsWithOkOnlyFromTheExitButton)
{
    // Each row pairs one way out of the dialog with the DoModal result it must give. Only the exit
    // button gives 1; cancel, the close button and Escape all give 2.
    struct Case { const char* name; std::function<void(CUiDriver&, CExitDlg&)> act; int result; };
    const std::vector<Case> cases = {
        {"Exit", [](CUiDriver& driver, CExitDlg& d) { driver.Click(d.exitButton); }, 1},
        {"Cancel", [](CUiDriver& driver, CExitDlg& d) { driver.Click(d.cancelButton); }, 2},
        {"close", [](CUiDriver& driver, CExitDlg& d) { driver.Click(d.closeButton); }, 2},
        {"Escape", [](CUiDriver& driver, CExitDlg& d) { driver.PressKey(d, KeyEscape); }, 2},
        {"Enter then Cancel",
         [](CUiDriver& driver, CExitDlg& d) {
             // Return does not end the dialog: it must still be visible, so Cancel is needed to
             // close it with 2.
             driver.PressKey(d, KeyReturn);
             EXPECT_TRUE(d.IsVisible());
             driver.Click(d.cancelButton);
         },
         2},
    };
    for (const Case& c : cases) {
        // A new dialog for each case, since each case ends its own modal loop.
        CExitDlg dialog(nullptr);
        // The case name is streamed so a failure says which way out went wrong.
        EXPECT_EQ(RunWith<CExitDlg>(dialog, [&](CExitDlg& d) { c.act(*driver, d); }), c.result) << c.name;
    }
}

TEST_F(SmallPanelsTest, ExitIsStyledAsItsTemplateAndSettingsSay)
{
    CExitDlg dialog(nullptr);
    RunWith<CExitDlg>(dialog, [&](CExitDlg& d) {
        EXPECT_EQ(d.question.Text(), u"Sure to exit?");
        EXPECT_EQ(d.question.alignment, 4);
        EXPECT_EQ(d.title.fontWeight, 700);
        EXPECT_EQ(d.exitButton.normalColor, Rgb(255, 255, 255));
        EXPECT_EQ(d.cancelButton.normalColor, Rgb(0, 0, 0));
        EXPECT_EQ(d.closeButton.hoverImage, app->skin.btnCloseMove);
        EXPECT_TRUE(d.dragEnabled);
        EXPECT_EQ(d.cornerRadius, 10);
        // The client area must match the template's 258 by 185 pixels.
        EXPECT_EQ(d.ClientSize(), (CSize{258, 185}));
        // Ends the dialog itself, because the checks alone would leave DoModal waiting. The result
        // is not checked here.
        d.EndDialog(2);
    });
}

TEST_F(SmallPanelsTest, EveryPanelHasTheSameTitleBar)
{
    CExitDlg exitPanel(nullptr);
    CAboutNewDlg about(nullptr);
    CCardNoDlg noAdapter(nullptr);
    CApplicationDlg main;
    // The panels are created modelessly, not run. The template id is streamed on each check so a
    // failure names the panel.
    for (CTDialog* panel : std::initializer_list<CTDialog*>{&exitPanel, &about, &noAdapter, &main}) {
        // ASSERT stops the whole test if any panel cannot be created, since every later check
        // reads its controls.
        ASSERT_TRUE(panel->Create());
        const int id = panel->TemplateId();
        EXPECT_EQ(panel->title.Id(), 1037) << id;
        EXPECT_EQ(panel->title.Text(), u"Kavlo Network Adapter") << id;
        EXPECT_EQ(panel->title.fontWeight, 700) << id;
        // Font and colour are compared with the settings rather than with literals, so the title
        // follows whatever the settings hold.
        EXPECT_EQ(panel->title.fontHeight, app->settings.staticFontHeight) << id;
        EXPECT_EQ(panel->title.fontFace, app->settings.fontName) << id;
        EXPECT_EQ(panel->title.normalColor, app->settings.textBlackColor) << id;
        EXPECT_EQ(panel->title.alignment, 5) << id;
        EXPECT_EQ(panel->closeButton.Id(), 1001) << id;
        EXPECT_EQ(panel->closeButton.normalImage, app->skin.btnCloseNormal) << id;
        EXPECT_EQ(panel->closeButton.hoverImage, app->skin.btnCloseMove) << id;
        // The pressed image is the same as the hover image.
        EXPECT_EQ(panel->closeButton.pressedImage, app->skin.btnCloseMove) << id;
        EXPECT_EQ(panel->closeButton.cursor, CTPngFace::CursorHand) << id;
    }
}

TEST_F(SmallPanelsTest, AboutShowsTheVersionAndEndsWithCloseOrEscape)
{
    CAboutNewDlg about(nullptr);
    EXPECT_EQ(RunWith<CAboutNewDlg>(about,
                                    [&](CAboutNewDlg& d) {
                                        EXPECT_EQ(d.version.Text(), u"V1.0.0.1");
                                        EXPECT_EQ(d.contact.Text(), u"help@example.com");
                                        EXPECT_EQ(d.versionLabel.alignment, 6);
                                        EXPECT_EQ(d.notice.normalColor, Rgb(102, 102, 102));
                                        // Return does not close the about box either; only the
                                        // close button does.
                                        driver->PressKey(d, KeyReturn);
                                        EXPECT_TRUE(d.IsVisible());
                                        // Here the close button gives 1, unlike the exit dialog,
                                        // where it gives 2.
                                        driver->Click(d.closeButton);
                                    }),
              1);
    // A second instance, because the first one's modal loop has already ended. Escape on it must
    // give 2.
    CAboutNewDlg again(nullptr);
    EXPECT_EQ(RunWith<CAboutNewDlg>(again, [&](CAboutNewDlg& d) { driver->PressKey(d, KeyEscape); }), 2);
}

TEST_F(SmallPanelsTest, NoAdapterPanelShowsTheStateAndItsCloseButtonOnlyHides)
{
    CCardNoDlg panel(nullptr);
    ASSERT_TRUE(panel.Create());
    // The panel is created hidden and only appears when shown.
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_EQ(panel.buyLink.linkTarget, "https://example.com/kavlo-adapter");
    EXPECT_TRUE(panel.buyLink.clickable);
    panel.Show(true);
    // The disabled state shows the disabled picture and hides the buy link.
    panel.SetCardState(AdapterDisabled);
    EXPECT_EQ(panel.picture.normalImage, app->skin.cardDisable);
    EXPECT_FALSE(panel.buyLink.IsVisible());
    EXPECT_EQ(panel.message.Text(), u"Please check network adapter is enabled");
    // A state value outside those used here leaves the picture as the disabled image.
    panel.SetCardState(7);
    EXPECT_EQ(panel.picture.normalImage, app->skin.cardDisable);
    // Back to no adapter: the picture, the link and the message all switch.
    panel.SetCardState(AdapterNone);
    EXPECT_EQ(panel.picture.normalImage, app->skin.cardNo);
    EXPECT_TRUE(panel.buyLink.IsVisible());
    EXPECT_EQ(panel.message.Text(), u"Please insert the network adapter");
    // Moving the pointer over the link must switch to the hand cursor.
    driver->MoveMouse(panel.buyLink, {5, 5});
    EXPECT_TRUE(panel.buyLink.ShowsHandCursor());
    // Escape leaves the panel shown; the close button then only hides it, and the window still
    // exists.
    driver->PressKey(panel, KeyEscape);
    EXPECT_TRUE(panel.IsVisible());
    driver->Click(panel.closeButton);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_TRUE(panel.Exists());
}

TEST_F(SmallPanelsTest, NoAdapterPanelGoesToTheTaskBarWhenThereIsNoTrayToBringItBack)
{
    // With no tray host, the close button and OnClose minimise the panel rather than hide it, so
    // it stays reachable from the task bar. Once the flag is set true, OnClose hides it.
    ui->virtualTrayHost = false;
    CCardNoDlg panel(nullptr);
    ASSERT_TRUE(panel.Create());
    panel.Show(true);
    driver->Click(panel.closeButton);
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_TRUE(panel.IsMinimised());
    // Raised first, so the OnClose after it starts from a window that is not minimised.
    panel.Raise();
    panel.OnClose(); // as the window manager asks
    EXPECT_TRUE(panel.IsVisible());
    EXPECT_TRUE(panel.IsMinimised());
    ui->virtualTrayHost = true;
    panel.OnClose();
    EXPECT_FALSE(panel.IsVisible());
}

class ChinesePanelsTest : public AppFixture {
protected:
    // The fixture is built with 2052; the tests below expect texts different from the English
    // source strings.
    ChinesePanelsTest() : AppFixture(2052) {}
};

TEST_F(ChinesePanelsTest, PanelsAreTranslatedWhenTheyStart)
{
    CCardNoDlg panel(nullptr);
    panel.Create();
    // Compared with the language table's lookup rather than a literal, so the test holds for
    // whatever the translation is.
    EXPECT_EQ(panel.title.Text(), app->language.Text(u"Kavlo Network Adapter"));
    EXPECT_NE(panel.buyLink.Text(), u"No network adapter, to buy !");
}

TEST_F(ChinesePanelsTest, EveryTopLevelWindowCarriesTheIconAndTheProductName)
{
    CApplicationDlg main;
    ASSERT_TRUE(main.Create());
    const std::u16string product = app->language.Text(u"Kavlo Network Adapter");
    // Asserts the translation differs from the source, otherwise the title checks below would
    // prove nothing.
    ASSERT_NE(product, u"Kavlo Network Adapter");
    EXPECT_TRUE(main.HasIcon());
    EXPECT_EQ(main.ListedTitle(), product);
    EXPECT_TRUE(main.noAdapterPanel.HasIcon());
    EXPECT_EQ(main.noAdapterPanel.ListedTitle(), product);

    struct Listed { int templateId; bool icon; std::u16string title; };
    std::vector<Listed> seen;
    // Finds the open modal by its template id, records its icon and listed title, then ends it
    // with cancel so the DoModal that opened it returns.
    auto look = [&](int templateId) {
        CDialog* dialog = driver->FindWindow(templateId);
        ASSERT_NE(dialog, nullptr) << templateId;
        seen.push_back({templateId, dialog->HasIcon(), dialog->ListedTitle()});
        dialog->EndDialog(CDialog::ResultCancel);
    };
    driver->After(10ms, [&] { look(CExitDlg::templateId); });
    // Each dialog is a temporary with the main window as parent. Its look is queued just before,
    // because DoModal blocks.
    CExitDlg(&main).DoModal();
    driver->After(10ms, [&] { look(CAboutNewDlg::templateId); });
    CAboutNewDlg(&main).DoModal();
    driver->After(10ms, [&] { look(CMessageBox::templateId); });
    CMessageBox(&main, u"OK").DoModal();
    // Exactly three records: one for each modal opened.
    ASSERT_EQ(seen.size(), 3u);
    for (const Listed& listed : seen)
        EXPECT_TRUE(listed.icon) << listed.templateId;
    EXPECT_EQ(seen[0].title, product);
    EXPECT_EQ(seen[1].title, product);
    EXPECT_EQ(seen[2].title, product);
}

TEST_F(ChinesePanelsTest, APanelOpenedAgainFromTheMenusIsTranslatedAgain)
{
    // Exit, Exit again, About, then Exit: each panel lives on the stack of the
    // same menu handler, so each new one may lie where the last one was.
    CApplicationDlg window;
    std::vector<std::u16string> shown;
    auto answerExit = [&] {
        auto* confirm = static_cast<CExitDlg*>(driver->FindWindow(CExitDlg::templateId));
        ASSERT_NE(confirm, nullptr);
        shown.push_back(confirm->question.Text());
        driver->Click(confirm->cancelButton);
    };
    auto closeAbout = [&] {
        auto* about = static_cast<CAboutNewDlg*>(driver->FindWindow(CAboutNewDlg::templateId));
        ASSERT_NE(about, nullptr);
        shown.push_back(about->versionLabel.Text());
        driver->Click(about->closeButton);
    };
    struct Step { int command; std::function<void()> answer; };
    const std::vector<Step> steps = {
        {32772, answerExit}, {32776, answerExit}, {32775, closeAbout}, {32772, answerExit}};
    // Steps are spaced 100 ms apart. Inside each one, the answer is queued 10 ms ahead before
    // OnCommand, because the command opens a modal dialog and blocks until that answer ends it.
    for (std::size_t i = 0; i < steps.size(); ++i)
        driver->At(std::chrono::milliseconds(100 * (i + 1)), [&, i] {
            driver->After(10ms, steps[i].answer);
            window.OnCommand(steps[i].command);
        });
    // Ends the main window once all four steps are done, so DoModal below returns.
    driver->At(1000ms, [&] { window.EndDialog(CDialog::ResultCancel); });
    window.DoModal();

    const std::u16string question = app->language.Text(u"Sure to exit?");
    ASSERT_NE(question, u"Sure to exit?");
    // The translated texts in the order the four panels showed them.
    const std::vector<std::u16string> expected = {question, question, app->language.Text(u"Version :"), question};
    EXPECT_EQ(shown, expected);
}

} // namespace
