/*
 * Checks the station side in two parts. The first is the password and SSID rules, measured in the
 * bytes of a chosen local code page. The second is the station panel of a created main window:
 * signal icons, which scanned networks are listed, the connected row, column widths, the focus
 * band, and the redraw every 30 s with its layout and scroll position kept. The manual add
 * dialog's security and authentication lists are checked last. The panel tests write scan
 * snapshots or the adapter's network table directly, and advance the fixture's driver clock so the
 * panel's timers fire.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

#include "platform/CodePage.h"
#include "ui/CApplicationDlg.h"
#include "ui/shared/PasswordRules.h"
#include "ui/station/CModeAddDlg.h"
#include "tests/ui/AppFixture.h"

using namespace std::chrono_literals;

namespace {

// Sets the local code page for one case and resets it at destruction, so cases do not share a code
// page.
class CodePageScope {
public:
    explicit CodePageScope(const char* codeset) { SetLocalCodePage(codeset); }
    ~CodePageScope() { SetLocalCodePage(""); }
};

// By the table, kind 2 accepts 5 or 13 characters, or 10 or 26 hex digits. Kinds 3 to 5 accept 8
// to 63 bytes, or exactly 64 hex digits. An empty key is refused first.
TEST(PasswordRules, KeysAreCheckedByKindOnTheirLocalBytes)
{
    struct Case {
        const char* codeset;
        int kind;
        std::u16string password;
        PasswordVerdict verdict;
    };
    const std::u16string hex64(64, u'a');
    const std::vector<Case> cases = {
        {"CP1252", 2, u"", PasswordEmpty},
        {"CP1252", 3, u"", PasswordEmpty},
        {"CP1252", 2, u"ab!de", PasswordOk},
        {"CP1252", 2, u"OldPrinter!13", PasswordOk},
        {"CP1252", 2, u"0123456789", PasswordOk},
        {"CP1252", 2, u"0123456789abcdefABCDEF0123", PasswordOk},
        {"CP1252", 2, u"0123456789a", PasswordBreaksWepRule},
        {"CP1252", 2, u"012345678g", PasswordBreaksWepRule},
        {"CP1252", 2, u"abcd", PasswordBreaksWepRule},
        {"CP1252", 3, u"1234567", PasswordBreaksKeyRule},
        {"CP1252", 4, u"12345678", PasswordOk},
        {"CP1252", 5, std::u16string(63, u'x'), PasswordOk},
        {"CP1252", 4, hex64, PasswordOk},
        {"CP1252", 4, hex64.substr(0, 63) + u"g", PasswordBreaksKeyRule},
        {"CP1252", 3, std::u16string(65, u'1'), PasswordBreaksKeyRule},
        // Outside ASCII the bytes count: five Chinese characters are 15
        // bytes in UTF-8 and 10 in GBK, neither a WEP key; a character the
        // code page cannot hold is refused, never turned into "?".
        {"UTF-8", 2, u"\u5BC6\u7801\u5BC6\u7801\u5BC6", PasswordBreaksWepRule},
        {"CP936", 2, u"\u5BC6\u7801\u5BC6\u7801\u5BC6", PasswordBreaksWepRule},
        {"UTF-8", 4, u"\u5BC6\u7801\u5BC6", PasswordOk},
        {"CP936", 4, u"\u5BC6\u7801\u5BC6", PasswordBreaksKeyRule},
        {"UTF-8", 4, std::u16string(22, u'\u5BC6'), PasswordBreaksKeyRule},
        {"CP1252", 4, u"\u5BC6\u7801\u5BC6\u7801", PasswordBreaksKeyRule},
    };
    for (const Case& c : cases) {
        CodePageScope scope(c.codeset);
        std::string local;
        // local receives the password as local bytes, and its length is what the rules measure.
        EXPECT_EQ(CheckPassword(c.password, c.kind, local), c.verdict)
            << c.codeset << " kind " << c.kind << " " << Utf16ToUtf8(c.password);
        // Every accepted key is between 5 and 64 local bytes.
        if (c.verdict == PasswordOk) {
            EXPECT_TRUE(local.size() >= 5 && local.size() <= 64);
        }
    }
}

// An SSID fits when it is 1 to 32 local bytes. U+7F51 takes 3 bytes in UTF-8, so 10 fit (30) and
// 11 do not (33); in CP936 it takes 2, so 16 fit and 17 do not.
TEST(PasswordRules, AnSsidFitsInThirtyTwoLocalBytesOrIsRefusedWhole)
{
    struct Case {
        const char* codeset;
        std::u16string ssid;
        bool fits;
    };
    const std::vector<Case> cases = {
        {"CP1252", std::u16string(32, u'n'), true},
        {"CP1252", std::u16string(33, u'n'), false},
        {"CP1252", u"", false},
        {"UTF-8", std::u16string(10, u'\u7F51'), true},
        {"UTF-8", std::u16string(11, u'\u7F51'), false},
        {"CP936", std::u16string(16, u'\u7F51'), true},
        {"CP936", std::u16string(17, u'\u7F51'), false},
        {"CP1252", u"\u7F51", false},
    };
    for (const Case& c : cases) {
        CodePageScope scope(c.codeset);
        std::string local;
        EXPECT_EQ(SsidFits(c.ssid, local), c.fits) << c.codeset << " " << Utf16ToUtf8(c.ssid);
        if (c.fits) {
            std::u16string back;
            // An SSID that fits must convert back to exactly the same text, so no character was
            // lost or replaced.
            EXPECT_TRUE(LocalToUtf16(local, back));
            EXPECT_EQ(back, c.ssid);
        }
    }
}

// The main window made, its station panel there for the test to fill.
class StationPanelTest : public AppFixture {
protected:
    // Each test starts from a created main window. panel is bound after window because members
    // initialise in declaration order.
    void SetUp() override { ASSERT_TRUE(window.Create()); }
    // Shown as the Station tab shows it.
    void ShowPanel()
    {
        window.Show(true);
        panel.Show(true);
    }

    CApplicationDlg window;
    CModeDlg& panel = window.stationPanel;
};

TEST_F(StationPanelTest, SignalIconsFollowTheQuality)
{
    // Quality maps to icons as follows: 0 gives 0, 1 to 35 give 1, 36 to 60 give 2, 61 to 100 give
    // 3, and 101 gives 0 again.
    const int qualities[] = {0, 1, 35, 36, 60, 61, 100, 101};
    const int icons[] = {0, 1, 1, 2, 2, 3, 3, 0};
    panel.scanSnapshot = {};
    for (int i = 0; i < 8; ++i) {
        NetworkRecord& record = panel.scanSnapshot.records[i];
        std::snprintf(record.ssid, sizeof record.ssid, "net%d", i);
        record.bssid[5] = uint8_t(i + 1);
        record.quality = uint8_t(qualities[i]);
    }
    panel.snapshotCount = 8;
    // With no connected BSSID, all eight records are listed. The grid has nine rows because row 0
    // is the header.
    EXPECT_EQ(panel.BuildNetworkRows(nullptr), 8);
    ASSERT_EQ(panel.networkGrid.RowCount(), 9);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(panel.networkGrid.GetCell(i + 1, 4)->image, icons[i]) << qualities[i];
        // Column 0's item data keeps the record's index in the snapshot.
        EXPECT_EQ(panel.networkGrid.ItemData(i + 1, 0), i);
    }
}

TEST_F(StationPanelTest, HiddenNetworksAndTheConnectedOneAreNotListedButItsNameTwinIs)
{
    panel.scanSnapshot = {};
    const char* names[] = {"Home", "", "Home", "Cafe"};
    for (int i = 0; i < 4; ++i) {
        NetworkRecord& record = panel.scanSnapshot.records[i];
        std::snprintf(record.ssid, sizeof record.ssid, "%s", names[i]);
        record.bssid[5] = uint8_t(i + 1);
        // Only record 0 has privacy set.
        record.privacy = i == 0;
    }
    panel.snapshotCount = 4;
    const uint8_t connected[6] = {0, 0, 0, 0, 0, 1};
    // Record 0 has the connected BSSID and is left out, and record 1 has an empty name and is left
    // out. That leaves the second "Home" (index 2) and "Cafe", plus the header.
    panel.BuildNetworkRows(connected);
    ASSERT_EQ(panel.networkGrid.RowCount(), 3);
    EXPECT_EQ(panel.networkGrid.GetCell(1, 2)->text, u"Home");
    EXPECT_EQ(panel.networkGrid.ItemData(1, 0), 2);
    // The listed "Home" shows no image in column 3, since its own record has no privacy.
    EXPECT_EQ(panel.networkGrid.GetCell(1, 3)->image, -1);
    EXPECT_EQ(panel.networkGrid.GetCell(2, 2)->text, u"Cafe");
}

TEST_F(StationPanelTest, TheConnectedRowShowsALinkWithoutAnAddressAsRestricted)
{
    ShowPanel();
    struct Case {
        int link;
        bool shown;
        int icon;
    };
    // The last case repeats the first, to show the restricted icon comes back after a disconnect
    // hid the row.
    for (Case c : {Case{LinkNoAddress, true, 7}, {LinkConnected, true, 6}, {LinkDisconnected, false, -1},
                   {LinkNoAddress, true, 7}}) {
        // The fixture's library link state is what UpdateList reads.
        library.link = c.link;
        panel.UpdateList();
        EXPECT_EQ(panel.connectedGrid.IsVisible(), c.shown) << c.link;
        if (c.shown) {
            EXPECT_EQ(panel.connectedGrid.GetCell(1, 1)->image, c.icon) << c.link;
            EXPECT_EQ(panel.connectedGrid.GetCell(1, 2)->text, u"Linked");
        }
    }
}

TEST_F(StationPanelTest, TheSixColumnsFitThePanelWithRoomForTheScrollBar)
{
    for (CGridCtrl* grid : {&panel.networkGrid, &panel.connectedGrid}) {
        int total = 0;
        for (int column = 0; column < 6; ++column)
            total += grid->ColumnWidth(column);
        // Six column widths plus 15 pixels for the scroll bar must fit the grid, with the first
        // and last widths fixed.
        EXPECT_LE(total + 15, grid->Rect().width);
        EXPECT_EQ(grid->ColumnWidth(0), 12);
        EXPECT_EQ(grid->ColumnWidth(5), 26);
    }
}

// The pointer over the panel's own background gives the list the keyboard
// focus (and with it the wheel) only between 81 and 359 pixels down.
TEST_F(StationPanelTest, ThePointerInTheFocusBandGivesTheListTheFocus)
{
    ShowPanel();
    // Connected: the connected row above, the list at its place below.
    panel.ApplyLayout(true);
    panel.connectedGrid.Show(true);
    panel.networkGrid.Show(true);
    panel.networkGrid.Enable(true);
    struct Case {
        int y;
        bool focused;
    };
    // The cases straddle the band: 359 is the last focused height and 360 the first outside it.
    for (Case c : {Case{10, false}, {90, true}, {330, true}, {359, true}, {360, false}, {370, false}}) {
        // A point at that height with no control under it.
        auto covered = [&](int x) {
            for (CWindow* child : panel.Children())
                if (child->IsVisible() && child->Rect().Contains({x, c.y}))
                    return true;
            return false;
        };
        int x = 0;
        while (x < panel.ClientSize().width && covered(x))
            ++x;
        ASSERT_LT(x, panel.ClientSize().width) << c.y;
        // Focus is put on the connected grid first, and 1 ms is run so it settles. Then only the
        // pointer move can give the list the focus.
        panel.connectedGrid.SetFocus();
        driver->RunFor(std::chrono::milliseconds(1));
        ASSERT_FALSE(panel.networkGrid.HasFocus());
        driver->MoveMouse(panel, {x, c.y});
        EXPECT_EQ(panel.networkGrid.HasFocus(), c.focused) << c.y;
        // Moving away lets the next case's move count as a fresh entry.
        driver->MoveMouseAway(panel);
    }
}

// The list is redrawn every 30 s: the same layout again keeps the backgrounds
// the faces took; a change of layout moves the controls and has them taken anew.
TEST_F(StationPanelTest, OnlyAChangedLayoutRetakesTheBackgroundsUnderTheFaces)
{
    ShowPanel();
    // Taken before any layout change, as the reference height.
    const CRect connectedPlace = panel.savedRects[1]; // the status text at its template place
    for (bool connected : {false, false, true, true, false}) {
        panel.Render(); // the faces take their backgrounds as they paint
        ASSERT_FALSE(panel.statusLabel.underlay.IsEmpty());
        // Computed before ApplyLayout, which updates appliedLayout.
        const bool changed = panel.appliedLayout != int(connected);
        panel.ApplyLayout(connected);
        // The backgrounds are dropped exactly when the layout changed, and kept when it is
        // repeated.
        EXPECT_EQ(panel.statusLabel.underlay.IsEmpty(), changed) << connected;
        EXPECT_EQ(panel.radioCaption.underlay.IsEmpty(), changed) << connected;
        // Without a connection, the status text sits 40 pixels above its connected place.
        EXPECT_EQ(panel.statusLabel.Rect().y, connectedPlace.y - (connected ? 0 : 40)) << connected;
    }
}

// More networks than the list shows, scrolled to the middle with the pointer
// on a row: the list redrawn every 30 s keeps the network shown first and the
// row under the pointer, and its place as networks come and go.
TEST_F(StationPanelTest, TheRedrawEvery30SecondsKeepsTheScrollPositionAndTheRowUnderThePointer)
{
    // Writes the adapter's network table under its lock, as a scan would, so the panel's next
    // redraw reads these networks.
    auto survey = [&](const std::vector<int>& ids) {
        std::lock_guard lock(app->adapter.networksLock);
        app->adapter.networks = {};
        for (std::size_t i = 0; i < ids.size(); ++i) {
            NetworkRecord& record = app->adapter.networks.records[i];
            std::snprintf(record.ssid, sizeof record.ssid, "Network %d", ids[i]);
            record.bssid[5] = uint8_t(ids[i]);
            record.quality = uint8_t(90 - ids[i]);
        }
        app->adapter.networkCount = int32_t(ids.size());
    };
    CGridCtrl& list = panel.networkGrid;
    auto name = [&](int row) { return Utf16ToUtf8(list.GetCell(row, 2)->text); };
    // The name column right of its text, clear of the lines.
    auto background = [&](int row) {
        // Samples a pixel 4 pixels left of the name column's right edge and 5 pixels into the row,
        // counted from the top row shown.
        return list.Grab().PixelColour(list.ColumnWidth(0) + list.ColumnWidth(1) + list.ColumnWidth(2) - 4,
                                       (row - list.TopRow()) * app->settings.gridRowHeight + 5);
    };
    std::vector<int> ids;
    for (int id = 1; id <= 14; ++id)
        ids.push_back(id);
    survey(ids);
    app->adapter.adapterState = AdapterReady;
    ShowPanel();
    // The first scan tick falls after 5 s.
    driver->RunFor(5001ms); // the first scan's tick finds them
    ASSERT_FALSE(panel.scanning);
    // Fourteen networks plus the header, more than fit without a scroll bar.
    ASSERT_EQ(list.RowCount(), 15);
    ASSERT_TRUE(list.HasVerticalScrollBar());
    list.SetFocus();
    driver->RunFor(1ms);
    ASSERT_TRUE(list.HasFocus());
    // One wheel notch down, which needs the list to hold the focus.
    driver->Wheel(list, {50, 10}, -1);
    const int top = list.TopRow();
    ASSERT_GT(top, 1);
    // The pointer on the third visible row, so the hover row is top + 2.
    driver->MoveMouse(list, {60, 2 * app->settings.gridRowHeight + 10});
    const int pointed = list.hoverRow;
    ASSERT_EQ(pointed, top + 2);
    const std::string topName = name(top);
    const std::string pointedName = name(pointed);
    ASSERT_EQ(background(pointed), app->settings.gridMoveColor);

    // The same networks again.
    driver->RunFor(30001ms - clock.Now());
    EXPECT_EQ(list.TopRow(), top);
    EXPECT_EQ(name(list.TopRow()), topName);
    EXPECT_EQ(list.hoverRow, pointed);
    EXPECT_EQ(name(list.hoverRow), pointedName);
    EXPECT_EQ(background(pointed), app->settings.gridMoveColor);
    // Scroll position counts from 0 while rows count from 1, so it is top - 1.
    EXPECT_EQ(list.VerticalScrollPosition(), top - 1);

    // Two networks above it gone, one new at the end: it is still shown first.
    ids.erase(ids.begin(), ids.begin() + 2);
    ids.push_back(15);
    survey(ids);
    driver->RunFor(60001ms - clock.Now());
    // Two networks above the top row are gone, so the same network now sits two rows higher.
    EXPECT_EQ(list.TopRow(), top - 2);
    EXPECT_EQ(name(list.TopRow()), topName);
    EXPECT_EQ(list.hoverRow, list.TopRow() + 2) << "the row under the pointer";

    // It is gone itself: the same place.
    ids.erase(std::find(ids.begin(), ids.end(), std::stoi(topName.substr(8))));
    survey(ids);
    driver->RunFor(90001ms - clock.Now());
    // With that network gone, the top row index stays where it was.
    EXPECT_EQ(list.TopRow(), top - 2);
}

// Manual add on its own: its boxes chosen as a person chooses them.
class ManualAddTest : public AppFixture {};

TEST_F(ManualAddTest, OnlyAChangedSecurityModeResetsTheAuthentication)
{
    CModeAddDlg dialog(nullptr, nullptr);
    driver->At(10ms, [&] {
        struct Step {
            int security;
            int authentication; // chosen after it, or -1
            int expected;       // the authentication then
            const char16_t* item;
        };
        // Choosing the same security mode again keeps the chosen authentication; choosing another
        // one resets it to item 0.
        const std::vector<Step> steps = {
            {1, 1, 1, u"Share"}, // WEP, shared
            {1, -1, 1, u"Share"}, // WEP again: no change
            {2, -1, 0, u"AES"},   // WPA-PSK: a change starts at AES
            {2, 1, 1, u"TKIP"},
            {2, -1, 1, u"TKIP"},
            {3, -1, 0, u"AES"},
        };
        for (const Step& step : steps) {
            driver->Choose(dialog.securityList, step.security);
            if (step.authentication >= 0)
                driver->Choose(dialog.authenticationList, step.authentication);
            ASSERT_EQ(dialog.securityList.CurrentSelection(), step.security);
            EXPECT_EQ(dialog.authenticationList.CurrentSelection(), step.expected) << step.security;
            EXPECT_EQ(dialog.authenticationList.Item(dialog.authenticationList.CurrentSelection()), step.item);
        }
        // Ends the dialog so the DoModal below returns.
        dialog.EndDialog(CDialog::ResultCancel);
    });
    dialog.DoModal();
}

// The written four modes on a stick of its time; beside them those the
// adapter joins, each with the boxes its key needs, and stored as its kind.
TEST_F(ManualAddTest, OffersTheModesTheAdapterJoinsEachWithTheBoxesItsKeyNeeds)
{
    struct Offer {
        uint32_t support;
        std::vector<std::u16string> modes;
    };
    const std::vector<std::u16string> written = {u"None", u"WEP", u"WPA-PSK", u"WPA2-PSK"};
    // With no support flags only the four written modes are offered; each flag adds its modes
    // after them.
    const std::vector<Offer> offers = {
        {0, written},
        {SupportsSae, {u"None", u"WEP", u"WPA-PSK", u"WPA2-PSK", u"WPA3-SAE"}},
        {SupportsSae | SupportsOwe | SupportsEnterprise,
         {u"None", u"WEP", u"WPA-PSK", u"WPA2-PSK", u"WPA3-SAE", u"Enhanced Open", u"WPA-Enterprise",
          u"WPA2-Enterprise", u"WPA3-Enterprise"}},
    };
    for (const Offer& offer : offers) {
        library.securitySupport = offer.support;
        CModeAddDlg dialog(nullptr, nullptr);
        std::vector<std::u16string> shown;
        driver->After(10ms, [&] {
            for (int i = 0; i < dialog.securityList.ItemCount(); ++i)
                shown.push_back(dialog.securityList.Item(i));
            // WPA-PSK is the preselected mode whatever is offered.
            EXPECT_EQ(dialog.securityList.Item(dialog.securityList.CurrentSelection()), u"WPA-PSK");
            dialog.EndDialog(CDialog::ResultCancel);
        });
        dialog.DoModal();
        EXPECT_EQ(shown, offer.modes) << offer.support;
    }

    struct Mode {
        int position;
        bool keyTyped;
        bool authentication;
        int kind;
    };
    // Only position 4 keeps a typed key. The others disable and clear the password box, and none
    // shows the authentication or key index lists.
    const Mode modes[] = {
        {4, true, false, KindWpa3Sae}, {5, false, false, KindOwe}, {6, false, false, KindWpa},
        {7, false, false, KindWpa2},   {8, false, false, KindWpa3},
    };
    library.securitySupport = SupportsSae | SupportsOwe | SupportsEnterprise;
    for (const Mode& mode : modes) {
        NetworkDescription description = {};
        CModeAddDlg dialog(&description, nullptr);
        driver->After(10ms, [&] {
            // A mode beyond the offered list fails the case and still ends the dialog, so DoModal
            // returns.
            if (mode.position >= dialog.securityList.ItemCount()) {
                ADD_FAILURE() << "no mode for kind " << mode.kind;
                dialog.EndDialog(CDialog::ResultCancel);
                return;
            }
            driver->Type(dialog.ssidEdit, u"Attic");
            driver->Type(dialog.passwordEdit, u"attic of the house");
            driver->Choose(dialog.securityList, mode.position);
            EXPECT_EQ(dialog.passwordEdit.IsEnabled(), mode.keyTyped);
            EXPECT_EQ(dialog.passwordEdit.Text(), mode.keyTyped ? u"attic of the house" : u"");
            EXPECT_EQ(dialog.authenticationList.IsVisible(), mode.authentication);
            EXPECT_FALSE(dialog.keyIndexList.IsVisible());
            driver->Click(dialog.okButton);
        });
        EXPECT_EQ(dialog.DoModal(), CDialog::ResultOk) << mode.kind;
        EXPECT_EQ(description.securityKind, uint32_t(mode.kind));
        EXPECT_STREQ(description.ssid, "Attic");
        // The passphrase is read with its stored length, and must be empty for modes without a
        // typed key.
        EXPECT_EQ(std::string(description.passphrase, description.passphraseLength),
                  mode.keyTyped ? "attic of the house" : "");
    }
}

} // namespace
