/*
 * Runs the whole program through ProgramFixture, with steps scheduled by At at virtual times, and
 * reads windows as the driver's accessible tree. That tree is text with one control per line,
 * indented two spaces per level, giving the role and the quoted name. A dialog opened by a click
 * is inspected in a callback that driver->After schedules before the click that opens it. Each
 * test ends the main window after its checks, then calls Run, then checks any flags the callbacks
 * set. The Chinese subclass runs the same fixture with another locale.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/program/ProgramFixture.h"
#include "ui/station/CModeAddDlg.h"
#include "ui/station/CModeConnectDlg.h"
#include "ui/station/CModePasswordDlg.h"

using namespace std::chrono_literals;

// The windows as a screen reader meets them over the shipped world, the whole
// program in virtual time: every control with its role and the name a person
// would give it, pictures and image buttons by their purpose.
namespace {

// Index of the grid column that shows the network name; columns before it are summed to find its
// left edge.
constexpr int nameColumn = 2;

class AccessibilityTest : public ProgramFixture {
protected:
    // The default locale is 1033; ChineseAccessibilityTest passes 2052.
    explicit AccessibilityTest(uint32_t locale = 1033) : ProgramFixture(locale) {}

    CModeDlg& Panel() { return window->stationPanel; }

    // Presses and releases the mouse on a network's name.
    void ClickNetwork(const std::u16string& ssid)
    {
        CGridCtrl& grid = Panel().networkGrid;
        // x becomes the left edge of the name column. With column widths 20 and 30, for example, x
        // is 50 and the probe falls at 55.
        int x = 0;
        for (int c = 0; c < nameColumn; ++c)
            x += grid.ColumnWidth(c);
        // The scan goes down one pixel at a time, and the first row whose name matches is clicked,
        // 5 pixels below the first pixel that hit it. Row 0 is skipped.
        for (int y = 0; y < grid.ClientSize().height; ++y) {
            const CGridCtrl::CCellId cell = grid.CellFromPoint({x + 5, y});
            if (cell.row > 0 && grid.GetCell(cell.row, nameColumn)->text == ssid) {
                driver->Press(grid, {x + 5, y + 5});
                driver->Release(grid, {x + 5, y + 5});
                return;
            }
        }
        // Reached only when no visible row shows the name; rows scrolled out of view are not
        // found.
        ADD_FAILURE() << "no row in sight for the network";
    }
};

// The list the shipped world gives at the first scan, strongest first; the
// last row is below the list's view and still read.
const char* const listedNetworks = "item \"Lindqvist Home, signal 3 of 3, secured\"\n"
                                   "item \"City Library, signal 3 of 3, not secured\"\n"
                                   "item \"Hotel Meridian Lobby, signal 3 of 3, not secured\"\n"
                                   "item \"Rosewood Office, signal 2 of 3, secured\"\n"
                                   "item \"Cafe Amsel Guest, signal 2 of 3, not secured\"\n"
                                   "item \"咖啡馆无线网络, signal 2 of 3, secured\"\n"
                                   "item \"Workshop WEP, signal 2 of 3, secured\"\n"
                                   "item \"City Library, signal 2 of 3, not secured\"\n";

// Prefixes each line with `blanks` spaces: Indented("a\nb\n", 2) gives "  a\n  b\n". Every line,
// the last included, is expected to end in '\n', as listedNetworks does.
std::string Indented(const std::string& lines, int blanks)
{
    std::string out;
    std::size_t from = 0;
    while (from < lines.size()) {
        std::size_t end = lines.find('\n', from);
        out += std::string(std::size_t(blanks), ' ') + lines.substr(from, end + 1 - from);
        from = end + 1;
    }
    return out;
}

TEST_F(AccessibilityTest, TheMainWindowReadsAsItsTitleButtonsTabsAndTheStationPanelWithItsNetworks)
{
    At(15002ms, [&] {
        std::string tree = driver->AccessibleTree(*window);
        // The last network (the ninth) is the one scrolled out of view.
        std::size_t last = tree.rfind("      item \"");
        ASSERT_NE(last, std::string::npos) << tree;
        // The ninth line is cut out so that the rest can be compared exactly; the ninth is only
        // checked to have a signal in its name.
        std::string ninth = tree.substr(last, tree.find('\n', last) + 1 - last);
        tree.erase(last, ninth.size());
        EXPECT_EQ(tree, "dialog \"Kavlo Network Adapter\"\n"
                        "  text \"Kavlo Network Adapter\"\n"
                        "  button \"About\"\n"
                        "  button \"Close\"\n"
                        "  tab \"Station Mode\" selected\n"
                        "  tab \"SoftAP Mode\"\n"
                        "  pane \"Station Mode\"\n"
                        "    text \"WiFi\"\n"
                        "    button \"Turn the radio off\"\n"
                        "    text \"Select a network...\"\n"
                        "    button \"Refresh\"\n"
                        "    list\n" +
                            Indented(listedNetworks, 6) + "    link \"Manual add\"\n");
        EXPECT_NE(ninth.find("signal"), std::string::npos) << ninth;
    });
    // Closing the main window after the checks gives Run an end.
    At(15100ms, [&] { window->EndDialog(CDialog::ResultCancel); });
    Run();
}

TEST_F(AccessibilityTest, TheNetworkListHasOneItemPerRowScrolledOutOrNotAndFollowsTheRadio)
{
    At(15002ms, [&] {
        CGridCtrl& grid = Panel().networkGrid;
        const std::string tree = driver->AccessibleTree(grid);
        // An rfind at position 0 tests that the tree begins with the list and its eight items
        // indented by two.
        EXPECT_EQ(tree.rfind("list\n" + Indented(listedNetworks, 2), 0), 0u) << tree;
        // One line is for "list" itself, plus one per non-fixed row, so rows scrolled out of view
        // are counted as items too.
        EXPECT_EQ(std::count(tree.begin(), tree.end(), '\n'), 1 + grid.RowCount() - grid.FixedRowCount()) << tree;
        // The radio switched off empties the list, and the switch says what it does now.
        driver->Click(Panel().radioButton);
    });
    // By 25000ms the radio is off, and the list has no items left.
    At(25000ms, [&] {
        EXPECT_EQ(driver->AccessibleTree(Panel().networkGrid), "list\n");
        EXPECT_EQ(Panel().radioButton.AccessibleName(), u"Turn the radio on");
    });
    At(25100ms, [&] { window->EndDialog(CDialog::ResultCancel); });
    Run();
}

TEST_F(AccessibilityTest, ThePasswordDialogNamesItsEditByItsLabelAndItsEyeByWhatItDoes)
{
    const std::string dialogTree = "dialog \"Kavlo Network Adapter\"\n"
                                   "  text \"Kavlo Network Adapter\"\n"
                                   "  button \"Close\"\n"
                                   "  text \"Enter the password of Lindqvist Home\"\n"
                                   "  edit \"Enter the password of Lindqvist Home\"\n"
                                   "  button \"%s the password\"\n"
                                   "  button \"OK\"\n"
                                   "  button \"Cancel\"\n";
    // This is set only inside the After callback, so the final check proves the dialog was found
    // and read.
    bool seen = false;
    At(15002ms, [&] {
        // Scheduled before ClickNetwork, this runs 500ms after the click that opens the password
        // dialog.
        driver->After(500ms, [&] {
            auto* dialog = dynamic_cast<CModePasswordDlg*>(driver->FindWindow(CModePasswordDlg::templateId));
            ASSERT_NE(dialog, nullptr);
            // A fresh copy is taken each time because replace changes the string in place.
            std::string shown = dialogTree;
            EXPECT_EQ(driver->AccessibleTree(*dialog), shown.replace(shown.find("%s"), 2, "Show"));
            // Clicking the eye button renames it, from Show to Hide.
            driver->Click(dialog->showButton);
            shown = dialogTree;
            EXPECT_EQ(driver->AccessibleTree(*dialog), shown.replace(shown.find("%s"), 2, "Hide"));
            seen = true;
            dialog->EndDialog(CDialog::ResultCancel);
        });
        ClickNetwork(u"Lindqvist Home");
    });
    At(20000ms, [&] { window->EndDialog(CDialog::ResultCancel); });
    Run();
    EXPECT_TRUE(seen);
}

TEST_F(AccessibilityTest, TheDetailsShowTheSignalAsANamedPictureAndManualAddNamesItsFieldsByTheirLabels)
{
    const std::string details = "dialog \"Kavlo Network Adapter\"\n"
                                "  text \"Kavlo Network Adapter\"\n"
                                "  button \"Close\"\n"
                                "  text \"SSID :\"\n"
                                "  text \"Lindqvist Home\"\n"
                                "  text \"Encryption :\"\n"
                                "  text \"WPA2-PSK\"\n"
                                "  text \"Channel :\"\n"
                                "  text \"6\"\n"
                                "  text \"Signal :\"\n"
                                "  picture \"signal 3 of 3\"\n"
                                "  button \"Connect\"\n";
    // A combo box's name is its value on this desktop; its label comes before it.
    const std::string manualAdd = "dialog \"Kavlo Network Adapter\"\n"
                                  "  text \"Kavlo Network Adapter\"\n"
                                  "  button \"Close\"\n"
                                  "  text \"SSID :\"\n"
                                  "  edit \"SSID :\"\n"
                                  "  text \"Security Mode :\"\n"
                                  "  combo box \"WPA-PSK\"\n"
                                  "  text \"Password :\"\n"
                                  "  edit \"Password :\"\n"
                                  "  text \"Authentication :\"\n"
                                  "  combo box \"AES\"\n"
                                  "  button \"OK\"\n"
                                  "  button \"Cancel\"\n";
    // Counts the two dialogs read; it must reach 2, one each from the details step and the manual
    // add step.
    int seen = 0;
    At(15002ms, [&] {
        driver->After(500ms, [&] {
            CDialog* dialog = driver->FindWindow(CModeConnectDlg::templateId);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(driver->AccessibleTree(*dialog), details);
            ++seen;
            dialog->EndDialog(CDialog::ResultCancel);
        });
        CGridCtrl& grid = Panel().networkGrid;
        int x = 0;
        // The widths of columns 0 to 4 add up to the left edge of column 5.
        for (int column = 0; column < 5; ++column)
            x += grid.ColumnWidth(column);
        driver->Press(grid, {x + 5, 10}); // the info icon of the first row
        driver->Release(grid, {x + 5, 10});
    });
    // The second step comes after the first dialog has closed, and it opens manual add from the
    // panel's link.
    At(17002ms, [&] {
        driver->After(500ms, [&] {
            CDialog* dialog = driver->FindWindow(CModeAddDlg::templateId);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(driver->AccessibleTree(*dialog), manualAdd);
            ++seen;
            dialog->EndDialog(CDialog::ResultCancel);
        });
        driver->Click(Panel().manualAddLink);
    });
    At(19000ms, [&] { window->EndDialog(CDialog::ResultCancel); });
    Run();
    EXPECT_EQ(seen, 2);
}

class ChineseAccessibilityTest : public AccessibilityTest {
protected:
    ChineseAccessibilityTest() : AccessibilityTest(2052) {}
};

TEST_F(ChineseAccessibilityTest, ImageButtonsAndNetworkRowsAreReadInTheUsersLanguage)
{
    At(15002ms, [&] {
        const std::string tree = driver->AccessibleTree(*window);
        // The lines are searched for anywhere in the tree, rather than as the whole tree, so only
        // their translations are checked.
        for (const char* line : {"  button \"关于\"\n", "  button \"关闭\"\n", "  pane \"网卡模式\"\n",
                                 "    button \"关闭无线\"\n", "    button \"刷新\"\n", "    link \"手动添加\"\n",
                                 "      item \"Lindqvist Home, 信号 3 格（共 3 格）, 已加密\"\n",
                                 "      item \"City Library, 信号 3 格（共 3 格）, 未加密\"\n"})
            EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
    });
    At(15100ms, [&] { window->EndDialog(CDialog::ResultCancel); });
    Run();
}

} // namespace
