/*
 * Tests a dialog toolkit that runs on a mock clock and is driven by a test driver. Each fixture
 * test writes a five-control template under id 9001, and CPanel loads it while recording timer
 * firings with their clock time, commands, and device-change events. Tests create the dialog or
 * run it modally, feed input and time through the driver, and then check those records. Standalone
 * tests cover locale handling and dialog-unit conversion, and the last test covers popup menus.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/WorkerThread.h"
#include "ui/framework/CDialog.h"
#include "ui/framework/CEdit.h"
#include "ui/framework/CMenu.h"
#include "ui/shared/CTDialog.h"
#include "tests/support/CommaLocale.h"
#include "tests/ui/UiFixture.h"

using namespace std::chrono_literals;

namespace {

// Sizes and rectangles are in dialog units. Control4 is loaded but never checked, and Control5
// carries the hidden style.
const char* const panel = R"(
[Dialog]
Size=100,80
Style=popup
Caption=Panel
[Control1]
Id=1001
Class=Button
Rect=10,10,30,12
Text=OK
[Control2]
Id=1002
Class=Edit
Rect=10,30,60,12
Text=typed
[Control3]
Id=1003
Class=Static
Rect=10,50,40,9
Text=Label
Style=notify
[Control4]
Id=1004
Class=ComboBox
Rect=50,10,40,40
[Control5]
Id=1005
Class=Static
Rect=60,60,10,10
Style=hidden
)";

class CPanel : public CTDialog {
public:
    CPanel(CWindow* parent = nullptr) : CTDialog(9001, parent) {}
    // Stamps each firing with the clock time, so tests can check both the timer id and when it
    // fired.
    void OnTimer(int id) override { fired.push_back({id, CUi::Instance().Clock().Now()}); }
    void OnCommand(int id) override
    {
        // Every command is recorded before the id is tested, so a click on 1001 shows in commands
        // even though it also closes the dialog.
        commands.push_back(id);
        if (id == 1001)
            EndDialog(ResultOk);
    }
    void OnDeviceChange(uint32_t event, const void* data) override
    {
        // With null data both words stay zero. Otherwise the first two words are copied while the
        // event is being handled, and only the second is kept.
        uint32_t record[2] = {};
        if (data)
            std::memcpy(record, data, sizeof record);
        devices.push_back({event, record[1]});
    }
    std::vector<std::pair<int, std::chrono::milliseconds>> fired;
    std::vector<int> commands;
    std::vector<std::pair<uint32_t, uint32_t>> devices;
};

class FrameworkTest : public UiFixture {
protected:
    // Runs before each test, so any CPanel built there finds template 9001 in the fixture's
    // folder.
    FrameworkTest() { WriteTemplate(9001, panel); }
};

// The toolkit takes the C library's locale from the environment when it
// starts; under a German or French one numbers would take a comma.
TEST(ToolkitLocale, NumbersKeepTheirPointWhateverLocaleTheEnvironmentNames)
{
    CCommaLocale comma;
    ASSERT_TRUE(comma.Ready());
    auto format = [] {
        char text[16] = {};
        std::snprintf(text, sizeof text, "%0.1f", 150.0);
        return std::string(text);
    };
    // Proves the comma locale is active first, so the later point can only come from CUi resetting
    // it.
    ASSERT_EQ(format(), "150,0");
    CMockClock clock;
    clock.Participate();
    {
        CTempDir templates;
        CUi ui(clock, templates.Path() + "/");
        EXPECT_EQ(format(), "150.0");
        EXPECT_EQ(std::strtod("2.5", nullptr), 2.5);
    }
    clock.Leave();
}

TEST(DialogUnits, ConvertWithTheBaseUnitsRoundingHalvesUp)
{
    struct Case { int dlu, x, y; };
    // The table fits X = dlu*3/2 and Y = dlu*13/8, rounded half up: 23 gives 34.5 and then 35, 172
    // gives Y 279.5 and then 280, and 90 gives Y 146.25 and then 146.
    for (Case c : {Case{0, 0, 0}, {1, 2, 2}, {12, 18, 20}, {90, 135, 146}, {172, 258, 280}, {183, 275, 297},
                   {23, 35, 37}, {280, 420, 455}})
    {
        EXPECT_EQ(DluToPixelsX(c.dlu), c.x) << c.dlu;
        EXPECT_EQ(DluToPixelsY(c.dlu), c.y) << c.dlu;
    }
}

TEST_F(FrameworkTest, ControlsComeFromTheTemplateByIdWithClassTextAndPixelRectangle)
{
    CPanel dialog;
    ASSERT_TRUE(dialog.Create());
    // The template's 100x80 units become 150 by 80*13/8 = 130.
    EXPECT_EQ(dialog.ClientSize(), (CSize{150, 130}));
    EXPECT_EQ(dialog.Text(), u"Panel");
    struct Case { int id; const char* className; CRect rect; const char16_t* text; bool visible; };
    dialog.Show(true);
    // The Button's 10,10,30,12 becomes 15, 16.25→16, 45, 19.5→20. Control5 stays invisible even
    // though the dialog is shown, because of its hidden style.
    for (Case c : {Case{1001, "Button", {15, 16, 45, 20}, u"OK", true},
                   {1002, "Edit", {15, 49, 90, 20}, u"typed", true},
                   {1003, "Static", {15, 81, 60, 15}, u"Label", true},
                   {1005, "Static", {90, 98, 15, 16}, u"", false}}) {
        CWindow* control = dialog.Control(c.id);
        ASSERT_NE(control, nullptr) << c.id;
        EXPECT_EQ(control->ClassName(), c.className);
        EXPECT_EQ(control->Rect(), c.rect) << c.id;
        EXPECT_EQ(control->Text(), c.text);
        EXPECT_EQ(control->IsVisible(), c.visible) << c.id;
    }
    // An id missing from the template yields null rather than failing.
    EXPECT_EQ(dialog.Control(4242), nullptr);
}

TEST_F(FrameworkTest, HiddenTextIsDrawnAsAsterisks)
{
    CPanel dialog;
    ASSERT_TRUE(dialog.Create());
    dialog.Show(true);
    CEdit& edit = dynamic_cast<CEdit&>(*dialog.Control(1002));
    edit.SetPasswordMode(true);
    edit.SetText(u"key");
    const CSurface hidden = edit.Grab();
    edit.SetPasswordMode(false);
    // Three literal asterisks match the length of "key", so every pixel of the two grabs must
    // agree.
    edit.SetText(u"***");
    const CSurface asterisks = edit.Grab();
    ASSERT_EQ(hidden.Size(), asterisks.Size());
    int differing = 0;
    for (int y = 0; y < hidden.Height(); ++y)
        for (int x = 0; x < hidden.Width(); ++x)
            differing += hidden.PixelColour(x, y) != asterisks.PixelColour(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(FrameworkTest, TimersFireOnTheClockByIdAndStopWhenKilled)
{
    CPanel dialog;
    dialog.Create();
    dialog.SetTimer(1000, 2000ms);
    dialog.SetTimer(4000, 500ms);
    // The 500ms timer is due at exactly 500, so 499ms must leave it unfired.
    driver->RunFor(499ms);
    EXPECT_TRUE(dialog.fired.empty());
    driver->RunFor(1ms);
    ASSERT_EQ(dialog.fired.size(), 1u);
    EXPECT_EQ(dialog.fired[0].first, 4000);
    dialog.KillTimer(4000);
    // With 4000 killed, only timer 1000 remains, and it is due at 2000ms.
    driver->RunFor(1499ms);
    EXPECT_EQ(dialog.fired.size(), 1u);
    driver->RunFor(1ms);
    ASSERT_EQ(dialog.fired.size(), 2u);
    EXPECT_EQ(dialog.fired[1], std::make_pair(1000, 2000ms));
    // Timer 1000 repeats at 4000 and 6000, which brings the count to four.
    driver->RunFor(4000ms);
    EXPECT_EQ(dialog.fired.size(), 4u);
    EXPECT_EQ(dialog.fired[3].second, 6000ms);
}

TEST_F(FrameworkTest, ModalLoopRunsTimersAndEndsWithTheResultOfItsButton)
{
    CPanel dialog;
    driver->After(3000ms, [&] { driver->Click(*dialog.Control(1001)); });
    // The timer is set from inside the modal loop and fires at 1000, 2000 and 3000. The firing at
    // 3000 lands before the click scheduled for the same moment, which gives three firings.
    driver->Post([&] { dialog.SetTimer(7, 1000ms); });
    EXPECT_EQ(dialog.DoModal(), CDialog::ResultOk);
    EXPECT_EQ(clock.Now(), 3000ms);
    EXPECT_EQ(dialog.fired.size(), 3u);
    // Ending the modal loop also destroys the window.
    EXPECT_FALSE(dialog.Exists());
    EXPECT_EQ(dialog.commands, std::vector<int>{1001});
}

TEST_F(FrameworkTest, NestedModalLoopsEndInnerFirstAndAnotherPartCanCloseThem)
{
    CPanel outer;
    CPanel inner(&outer);
    int innerResult = 0;
    // The inner loop runs nested inside a callback of the outer loop, so it must return before the
    // outer loop can handle the close at 300ms.
    driver->After(100ms, [&] { innerResult = inner.DoModal(); });
    driver->After(200ms, [&] { inner.PostClose(); });
    driver->After(300ms, [&] { outer.PostClose(); });
    EXPECT_EQ(outer.DoModal(), CDialog::ResultCancel);
    EXPECT_EQ(innerResult, CDialog::ResultCancel);
    EXPECT_EQ(clock.Now(), 300ms);
}

TEST_F(FrameworkTest, EnterAndEscapeNeverReachTheSkinnedDialog)
{
    CPanel dialog;
    int result = -1;
    driver->After(10ms, [&] {
        CWindow& edit = *dialog.Control(1002);
        driver->Type(edit, u"x");
        // Neither Return in the edit nor Escape on the dialog ends the loop. The typed character
        // is simply appended to the template text.
        driver->PressKey(edit, KeyReturn);
        driver->PressKey(dialog, KeyEscape);
        EXPECT_TRUE(dialog.IsVisible());
        EXPECT_EQ(edit.Text(), u"typedx");
        driver->Click(*dialog.Control(1001));
    });
    result = dialog.DoModal();
    EXPECT_EQ(result, CDialog::ResultOk);
}

TEST_F(FrameworkTest, ClickNotifyingStaticAndButtonReportCommandsToTheParent)
{
    CPanel dialog;
    dialog.Create();
    dialog.Show(true);
    driver->Click(*dialog.Control(1003));
    // The disabled button must report nothing, so only the notifying static's 1003 appears.
    dialog.Control(1001)->Enable(false);
    driver->Click(*dialog.Control(1001));
    EXPECT_EQ(dialog.commands, std::vector<int>{1003});
}

TEST_F(FrameworkTest, WorkPostedFromAWorkerAndDeviceChangesRunOnTheUiThread)
{
    CPanel dialog;
    dialog.Create();
    std::atomic<bool> onUiThread{false};
    const auto uiThread = std::this_thread::get_id();
    CWorkerThread worker;
    worker.Start(clock, [&] {
        // This sleep is on the mock clock, so the worker's posts arrive exactly when the driver
        // reaches 700ms.
        clock.Sleep(700ms);
        ui->Post([&] { onUiThread = std::this_thread::get_id() == uiThread; });
        // The sender's record is gone before the window handles it.
        auto record = std::make_unique<uint32_t[]>(2);
        record[0] = 8;
        record[1] = 42;
        ui->PostDeviceChange(dialog, 0x8000, record.get());
    });
    driver->RunFor(699ms);
    EXPECT_FALSE(onUiThread);
    EXPECT_TRUE(dialog.devices.empty());
    driver->RunFor(1ms);
    EXPECT_TRUE(onUiThread);
    // 42 is record[1]. This shows the handler received a copy taken before the worker freed the
    // buffer.
    EXPECT_EQ(dialog.devices, (std::vector<std::pair<uint32_t, uint32_t>>{{0x8000, 42}}));
    // A zero wait succeeds only because the worker body has already finished.
    EXPECT_TRUE(worker.WaitFor(0ms));
    worker.Release();
}

TEST_F(FrameworkTest, DraggingMovesTheWindowFromItsBackgroundOnly)
{
    CPanel dialog;
    dialog.Create();
    dialog.dragEnabled = true;
    dialog.Move({100, 100, 150, 130});
    dialog.Show(true);
    driver->MoveMouse(dialog, {120, 110});
    driver->Press(dialog, {120, 110});
    // Moving 30,10 while pressed on the background shifts the window from 100,100 to 130,110.
    driver->MoveMouse(dialog, {150, 120});
    // The window followed the pointer, which is again over the pressed point.
    driver->Release(dialog, {120, 110});
    EXPECT_EQ(dialog.ScreenRect().x, 130);
    EXPECT_EQ(dialog.ScreenRect().y, 110);

    CWindow& label = *dialog.Control(1003);
    // A drag that starts on a child control, followed by a free mouse move, leaves the window
    // where it was.
    driver->Press(label, {2, 2});
    driver->MoveMouse(label, {30, 12});
    driver->Release(label, {30, 12});
    driver->MoveMouse(dialog, {50, 5});
    EXPECT_EQ(dialog.ScreenRect().x, 130);
    EXPECT_EQ(dialog.ScreenRect().y, 110);
}

TEST_F(FrameworkTest, MenusLoadTheirEntriesAndReportTheChoiceAsACommand)
{
    std::ofstream(folder + "Menu500.ini") << "[Menu]\nPopup=tray\n[Item1]\nId=32773\nText=Launch UI\n"
                                              "[Item2]\nId=0\n[Item3]\nId=32772\nText=Exit\n";
    CMenu menu;
    ASSERT_TRUE(menu.Load(folder, 500));
    EXPECT_EQ(menu.name, "tray");
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[2].text, u"Exit");
    CPanel dialog;
    dialog.Create();
    dialog.Show(true);
    // TrackPopup blocks while the menu is shown, so the choice must come from a task run inside
    // its loop.
    driver->Post([&] {
        ASSERT_EQ(CMenu::Shown(), &menu);
        CMenu::ChooseShown(32772);
    });
    EXPECT_EQ(menu.TrackPopup(dialog, {20, 20}), 32772);
    EXPECT_EQ(CMenu::Shown(), nullptr);
    // The chosen command reaches the dialog only after pending work runs, not during TrackPopup.
    driver->RunFor(0ms);
    EXPECT_EQ(dialog.commands, std::vector<int>{32772});
}

} // namespace
