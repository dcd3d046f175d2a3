/*
 * Drives a grid control inside a test panel and checks what it lays out, reports and paints.
 * CListPanel builds two grids from a dialog template, fills them through AddNetwork and Fill, and
 * records each command with the cell the sending grid reports, plus each mouse move the panel
 * receives. The fixture writes the template, then creates and shows the panel. Cell turns a data
 * row and column into a point in grid coordinates from the shared column widths and the grid's top
 * row, so a scrolled list can still be addressed. Most tests compare pixels of grabbed surfaces
 * against the colour constants.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ui/controls/CGridCtrl.h"
#include "ui/framework/CDesktop.h"
#include "ui/shared/CTDialog.h"
#include "tests/ui/UiFixture.h"

using namespace std::chrono_literals;

namespace {

constexpr Colour white = Rgb(255, 255, 255);
constexpr Colour hover = Rgb(242, 242, 242);
constexpr Colour line = Rgb(228, 228, 228);
// AddNetwork gives every data row this height. The 203-pixel list has room for six whole rows (186
// pixels) but not seven (217).
constexpr int rowHeight = 31;
// Column widths in pixels. They add up to 294, which is inside the list's 323-pixel width.
constexpr int widths[6] = {12, 26, 178, 26, 26, 26};

// Left edge of a column, found as the sum of the widths before it. ColumnX(2) = 12 + 26 = 38,
// ColumnX(3) = 216, and ColumnX(6) = 294 is the right end of the last column.
int ColumnX(int column)
{
    int x = 0;
    for (int i = 0; i < column; ++i)
        x += widths[i];
    return x;
}

// A panel with the network list (wide enough for all six columns), the one
// row of the connected network and a text field, set up as the station
// panel sets up its grids.
class CListPanel : public CTDialog {
public:
    // Template 9200 must be written before Create. The binds tie the two grids to the template's
    // controls by id.
    CListPanel() : CTDialog(9200, nullptr)
    {
        Bind(1011, list);
        Bind(1010, connected);
        fillBackground = true;
    }
    bool OnInitDialog() override
    {
        // Images are 14 by 18, and white in each bitmap is left transparent. The loading order
        // fixes the indexes: the four signal bitmaps at 0 to 3, secure at 4 and info at 5.
        icons.Create({14, 18});
        for (const char* name : {"grid_signal0.bmp", "grid_signal1.bmp", "grid_signal2.bmp", "grid_signal3.bmp",
                                 "grid_secure.bmp", "grid_info.bmp"})
            icons.Add(skin + name, white);
        // Both grids get the same setup apart from grid lines. Only the list gets a hover colour
        // below, which lets the hover test show that the connected grid keeps its cell colours.
        for (CGridCtrl* grid : {&list, &connected}) {
            grid->selectionEnabled = true;
            grid->backColour = white;
            grid->lineColour = line;
            grid->gridLines = grid == &list ? CGridCtrl::GridLinesHorizontal : CGridCtrl::GridLinesNone;
            // Row 0 stays as a fixed header and its height is set to 0. Data rows therefore start
            // at row 1 and at the top pixel, which Cell and the pixel probes rely on.
            grid->SetFixedRowCount(1);
            grid->SetColumnCount(6);
            for (int column = 0; column < 6; ++column) {
                grid->SetColumnWidth(column, widths[column]);
                // Every column starts as a hand column; the hand test narrows this set.
                grid->handColumns.insert(column);
            }
            grid->imageList = &icons;
            grid->SetRowHeight(0, 0);
        }
        list.hoverColour = hover;
        return true;
    }
    // The cell is read when the command arrives, from the grid whose id matches.
    void OnCommand(int id) override { clicks.push_back({id, id == 1011 ? list.clickedCell : connected.clickedCell}); }
    void OnMouseMove(CPoint point) override { moves.push_back(point); }

    // Appends one data row and returns its index. The network index goes into column 0's item
    // data, so row r from Fill holds r - 1. Column 3 shows icon 4, column 4 cycles icons 0 to 3 by
    // index, and column 5 shows icon 5.
    int AddNetwork(CGridCtrl& grid, const std::u16string& name, int index)
    {
        int row = grid.AppendRow();
        grid.SetItemData(row, 0, index);
        grid.SetItemText(row, 2, name);
        for (int column = 0; column < 6; ++column) {
            grid.SetItemFont(row, column, CFont(16, 0, u"Microsoft YaHei"));
            grid.SetItemFormat(row, column, CGridCtrl::FormatLeft | CGridCtrl::FormatVCentre);
        }
        grid.SetItemImage(row, 3, 4);
        grid.SetItemImage(row, 4, index % 4);
        grid.SetItemImage(row, 5, 5);
        grid.SetRowHeight(row, rowHeight);
        return row;
    }
    void Fill(int count)
    {
        // Clears earlier rows first, so Fill(n) leaves exactly n data rows. Their names are
        // letters that start over after 26.
        list.DeleteNonFixedRows();
        for (int i = 0; i < count; ++i)
            AddNetwork(list, u"Network " + std::u16string(1, char16_t(u'A' + i % 26)), i);
    }

    std::string skin;
    CImageList icons;
    CGridCtrl list;
    CGridCtrl connected;
    std::vector<std::pair<int, CGridCtrl::CCellId>> clicks;
    std::vector<CPoint> moves;
};

class GridCtrlTest : public UiFixture {
protected:
    GridCtrlTest()
    {
        // Rects are x, y, width and height. Control 1010 is the one-row connected grid, 1011 is
        // the list, and 1012 is an edit field that the wheel test later focuses and scrolls over.
        WriteTemplate(9200, "[Dialog]\nSize=215,234\n"
                            "[Control1]\nId=1010\nClass=MFCGridCtrl\nRect=0,31,215,20\n"
                            "[Control2]\nId=1011\nClass=MFCGridCtrl\nRect=0,73,215,125\n"
                            "[Control3]\nId=1012\nClass=Edit\nRect=10,210,60,12\n");
        panel.skin = Skin("");
        panel.Create();
        panel.Show(true);
        // Processes pending work so the panel is laid out before any test reads it.
        driver->RunFor(0ms);
    }

    // A point inside data row `row` (1 or more) and `column`, as shown now.
    static CPoint Cell(const CGridCtrl& grid, int row, int column)
    {
        // x is the middle of the column and y the middle of the row as scrolled. With TopRow 1,
        // Cell(list, 2, 4) is (242 + 13, 31 + 15) = (255, 46).
        return {ColumnX(column) + widths[column] / 2, (row - grid.TopRow()) * rowHeight + rowHeight / 2};
    }

    CListPanel panel;
    CGridCtrl& list = panel.list;
};

TEST_F(GridCtrlTest, TheTemplatePlacesItByItsWindowClass)
{
    EXPECT_EQ(list.ClassName(), CGridCtrl::windowClass);
    EXPECT_EQ(list.ClassName(), "MFCGridCtrl");
    // The template gave 0,73,215,125, but the control sits at a larger pixel rect, so template
    // values are converted before placing.
    EXPECT_EQ(list.Rect(), (CRect{0, 119, 323, 203}));
    EXPECT_EQ(panel.Control(1010), &panel.connected);
}

TEST_F(GridCtrlTest, AHeaderOfHeightZeroAndRowsOf31PixelsWithAScrollBarOnceTheyNoLongerFit)
{
    // Before any network is added, only the fixed header row exists.
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.RowHeight(0), 0);
    // 203 pixels hold six rows of 31.
    for (int i = 0; i < 6; ++i)
        panel.AddNetwork(list, u"Kavlo", i);
    EXPECT_FALSE(list.HasVerticalScrollBar());
    EXPECT_EQ(list.ClientSize().width, 323);
    // A seventh row needs 217 pixels, more than 203, so the bar appears and takes part of the
    // client width.
    panel.AddNetwork(list, u"Kavlo", 6);
    EXPECT_TRUE(list.HasVerticalScrollBar());
    EXPECT_LT(list.ClientSize().width, 323);
    // One row taller, the list holds seven again.
    CRect rect = list.Rect();
    // 234 pixels hold 217, so the bar goes away again. The old rect is then restored for the rest
    // of the test.
    list.Move({rect.x, rect.y, rect.width, rect.height + rowHeight});
    EXPECT_FALSE(list.HasVerticalScrollBar());
    list.Move(rect);

    panel.Fill(128);
    ASSERT_EQ(list.RowCount(), 129);
    EXPECT_EQ(list.FixedRowCount(), 1);
    EXPECT_EQ(list.RowHeight(0), 0);
    for (int row = 1; row <= 128; ++row) {
        EXPECT_EQ(list.RowHeight(row), rowHeight);
        // Fill stores index i in row i + 1.
        EXPECT_EQ(list.ItemData(row, 0), row - 1);
    }
    EXPECT_TRUE(list.HasVerticalScrollBar());

    list.DeleteNonFixedRows();
    EXPECT_EQ(list.RowCount(), 1);
    EXPECT_EQ(list.RowHeight(0), 0);
    EXPECT_FALSE(list.HasVerticalScrollBar());
    // With no data rows, the top row falls back to 1, the first data row.
    EXPECT_EQ(list.TopRow(), 1);
}

TEST_F(GridCtrlTest, AClickIsReportedOnButtonUpWithTheCellWhereTheButtonWentDown)
{
    panel.Fill(3);
    driver->MoveMouse(list, Cell(list, 2, 4));
    // The press selects the cell and focuses the grid but reports nothing yet.
    driver->Press(list, Cell(list, 2, 4));
    EXPECT_TRUE(panel.clicks.empty());
    EXPECT_TRUE(list.HasFocus());
    EXPECT_EQ(list.selectedCell, (CGridCtrl::CCellId{2, 4}));
    // Released over row 3, column 1, the report still names the pressed cell (2, 4).
    driver->Release(list, Cell(list, 3, 1));
    ASSERT_EQ(panel.clicks.size(), 1u);
    EXPECT_EQ(panel.clicks[0].first, 1011);
    EXPECT_EQ(panel.clicks[0].second, (CGridCtrl::CCellId{2, 4}));

    // Released outside the list, still the cell of the press.
    driver->Press(list, Cell(list, 1, 0));
    // y -60 lies above the list.
    driver->Release(list, {5, -60});
    ASSERT_EQ(panel.clicks.size(), 2u);
    EXPECT_EQ(panel.clicks[1].second, (CGridCtrl::CCellId{1, 0}));
    driver->Click(list);
    EXPECT_EQ(panel.clicks.size(), 2u) << "the empty area below the rows is no cell";

    panel.AddNetwork(panel.connected, u"Kavlo", 0);
    // The connected grid reports under its own id, 1010, with the cell where the click lands in
    // its one row.
    driver->Click(panel.connected);
    ASSERT_EQ(panel.clicks.size(), 3u);
    EXPECT_EQ(panel.clicks[2], std::make_pair(1010, CGridCtrl::CCellId{1, 2}));

    list.DeleteNonFixedRows();
    // Deleting the rows drops the selection and the hover row together.
    EXPECT_FALSE(list.selectedCell.IsValid());
    EXPECT_EQ(list.hoverRow, -1);
}

// Rows whose cells have a colour of their own (a grid background other than
// white in the settings) get it back once the pointer has passed.
TEST_F(GridCtrlTest, TheRowUnderThePointerTakesTheHoverColourAndGetsItsOwnBackWhenThePointerMoves)
{
    // This colour differs from white, hover and line, so each probe shows which of them painted
    // the row.
    constexpr Colour own = Rgb(250, 240, 230);
    panel.Fill(4);
    panel.AddNetwork(panel.connected, u"Kavlo", 0);
    for (int column = 0; column < 6; ++column) {
        list.SetItemBkColour(3, column, own);
        panel.connected.SetItemBkColour(1, column, own);
    }
    // A point of the name column right of its text, clear of lines.
    auto background = [](CGridCtrl& grid, int row) {
        CSurface shown = grid.Grab();
        return shown.PixelColour(ColumnX(2) + 170, (row - 1) * rowHeight + 5);
    };
    // Hovering row 2 lights it, while row 3 keeps its own colour.
    driver->MoveMouse(list, Cell(list, 2, 2));
    EXPECT_EQ(background(list, 2), hover);
    EXPECT_EQ(background(list, 3), own);
    driver->MoveMouse(list, Cell(list, 3, 0));
    EXPECT_EQ(background(list, 2), white);
    EXPECT_EQ(background(list, 3), hover);
    // Four rows end at 124 pixels, so y 190 is below them.
    driver->MoveMouse(list, {100, 190});
    EXPECT_EQ(background(list, 3), hover) << "below the rows the last row stays lit";
    // Leaving the grid gives each row back its own colour, not white.
    driver->MoveMouseAway(list);
    EXPECT_EQ(background(list, 3), own);
    EXPECT_EQ(background(list, 2), white);

    // Without a hover colour of its own, hovering changes nothing to see.
    driver->MoveMouse(panel.connected, Cell(panel.connected, 1, 2));
    EXPECT_EQ(background(panel.connected, 1), own);
    driver->MoveMouseAway(panel.connected);
    EXPECT_EQ(background(panel.connected, 1), own);
}

TEST_F(GridCtrlTest, TheHandShowsOverHandColumnsOfDataRowsOnly)
{
    panel.Fill(2);
    // Only columns 2 and 3 show the hand now. The cases cover both rows, a column outside the set,
    // and a point below the two rows, which end at 62 pixels.
    list.handColumns = {2, 3};
    struct Case { CPoint at; bool hand; };
    for (Case c : {Case{Cell(list, 1, 2), true}, {Cell(list, 2, 3), true}, {Cell(list, 2, 0), false},
                   {Cell(list, 1, 3), true}, {{100, 150}, false}}) {
        driver->MoveMouse(list, c.at);
        EXPECT_EQ(list.ShowsHandCursor(), c.hand) << c.at.x << "," << c.at.y;
    }
}

TEST_F(GridCtrlTest, ThePointerOverTheListMovesOverItsPanelToo)
{
    panel.Fill(3);
    // The move is given in grid coordinates. The panel receives the same point shifted by the
    // grid's origin.
    driver->MoveMouse(list, {20, 10});
    const CRect rect = list.Rect();
    ASSERT_FALSE(panel.moves.empty());
    EXPECT_EQ(panel.moves.back().x, rect.x + 20);
    EXPECT_EQ(panel.moves.back().y, rect.y + 10);
}

TEST_F(GridCtrlTest, TheWheelScrollsTheFocusedGridByTheUsersLinesWhereverThePointerIs)
{
    panel.Fill(128);
    // Uses the user's lines-per-notch setting, so the expected values follow whatever the desktop
    // reports.
    const int lines = CDesktop::WheelScrollLines();
    ASSERT_GT(lines, 0);
    list.SetFocus();
    // A negative wheel value scrolls down. One notch moves the top row by lines, and the scroll
    // position is TopRow - 1.
    driver->Wheel(list, Cell(list, 1, 2), -1);
    EXPECT_EQ(list.TopRow(), 1 + lines);
    EXPECT_EQ(list.VerticalScrollPosition(), lines);
    // The wheel over the edit field still scrolls the focused list, here by two notches at once.
    driver->Wheel(*panel.Control(1012), {5, 5}, -2);
    EXPECT_EQ(list.TopRow(), 1 + 3 * lines);
    driver->Wheel(list, Cell(list, 1, 2), 1);
    EXPECT_EQ(list.TopRow(), 1 + 2 * lines);

    // At either end it stops: the first row at the top, the last one whole at the bottom.
    driver->Wheel(list, Cell(list, 1, 2), 100);
    EXPECT_EQ(list.TopRow(), 1);
    driver->Wheel(list, Cell(list, 1, 2), -100);
    // A top row of 123 shows rows 123 to 128, the six whole rows that 203 pixels hold.
    EXPECT_EQ(list.TopRow(), 123);

    panel.Control(1012)->SetFocus();
    // With the focus on the edit field, the list ignores the wheel even when the pointer is over
    // it.
    driver->Wheel(list, Cell(list, 1, 2), 1);
    EXPECT_EQ(list.TopRow(), 123) << "the list without the focus keeps still";
}

TEST_F(GridCtrlTest, TheScrollBarScrollsAndClicksThenReportTheRowsShown)
{
    panel.Fill(128);
    const CRect rect = list.Rect();
    // The trough of the bar, below its handle: a page down.
    driver->Press(list, {rect.width - 4, rect.height - 40});
    driver->Release(list, {rect.width - 4, rect.height - 40});
    // One page is the six whole rows shown, so top row 1 becomes 7 and the position 6. Pressing
    // the bar sends no command.
    EXPECT_EQ(list.TopRow(), 7);
    EXPECT_EQ(list.VerticalScrollPosition(), 6);
    EXPECT_TRUE(panel.clicks.empty());

    driver->MoveMouse(list, {50, 5});
    // x 50 lies in column 2 (38 to 216) and y 5 in the first row shown. The reported cell is
    // therefore (7, 2), which holds index 6.
    driver->Press(list, {50, 5});
    driver->Release(list, {50, 5});
    ASSERT_EQ(panel.clicks.size(), 1u);
    EXPECT_EQ(panel.clicks[0].second, (CGridCtrl::CCellId{7, 2}));
    EXPECT_EQ(list.ItemData(7, 0), 6);
}

TEST_F(GridCtrlTest, IconsAreDrawnWithWhiteLeftTransparent)
{
    CSurface secure;
    ASSERT_TRUE(secure.LoadFile(Skin("grid_secure.bmp")));
    // Scans the bitmap for one white pixel and one other pixel. The last of each found is kept,
    // and -1 means none was found.
    CPoint clear{-1, -1}, inked{-1, -1};
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 14; ++x)
            (secure.PixelColour(x, y) == white ? clear : inked) = {x, y};
    ASSERT_GE(clear.x, 0);
    ASSERT_GE(inked.x, 0);

    panel.Fill(1);
    // The pointer over row 1 paints that row in the hover colour, so a transparent pixel shows
    // hover rather than white.
    driver->MoveMouse(list, Cell(list, 1, 0));
    CSurface shown = list.Grab();
    // The icon sits in the middle of its cell.
    const CPoint icon{ColumnX(3) + (26 - 14) / 2, (rowHeight - 18) / 2};
    EXPECT_EQ(shown.PixelColour(icon.x + clear.x, icon.y + clear.y), hover);
    EXPECT_EQ(shown.PixelColour(icon.x + inked.x, icon.y + inked.y), secure.PixelColour(inked.x, inked.y));

    // A missing file adds nothing: Add returns -1 and the count stays at six.
    EXPECT_EQ(panel.icons.Add(Skin("no_such_icon.bmp"), white), -1);
    EXPECT_EQ(panel.icons.Count(), 6);
}

TEST_F(GridCtrlTest, ACutTextStopsAtItsColumnEdgeAndShowsWholeInATip)
{
    const std::u16string longName = u"A network whose name is far too long for the column of names";
    panel.Fill(2);
    list.SetItemText(1, 2, longName);
    // Row 1's column 3 is left with neither text nor image.
    list.SetItemImage(1, 3, -1);
    driver->RunFor(0ms);
    CSurface shown = list.Grab();
    // Cells paint in order, so a cut shows at the column's own margin.
    const CRect margin{ColumnX(3) - CGridCtrl::cellMargin, 0, CGridCtrl::cellMargin, rowHeight - 1};
    EXPECT_EQ(shown.CountColour(margin, white), margin.width * margin.height) << "the name stops at its column";
    // With horizontal grid lines, y 30 is one line across all 294 pixels of the columns.
    EXPECT_EQ(shown.CountColour({0, rowHeight - 1, ColumnX(6), 1}, line), ColumnX(6)) << "one line below the row";

    driver->MoveMouse(list, Cell(list, 1, 2));
    // The tip waits for 500 ms of hovering: it is absent at 499 ms and shown at 500 ms.
    driver->RunFor(499ms);
    EXPECT_EQ(list.titleTip.Shown(), u"");
    driver->RunFor(1ms);
    EXPECT_EQ(list.titleTip.Shown(), longName);
    // Moving to another cell hides the tip at once. Row 2's short name never gets one.
    driver->MoveMouse(list, Cell(list, 2, 2));
    EXPECT_EQ(list.titleTip.Shown(), u"");
    driver->RunFor(1000ms);
    EXPECT_EQ(list.titleTip.Shown(), u"") << "a name that fits has no tip";
    driver->MoveMouse(list, Cell(list, 1, 2));
    driver->RunFor(500ms);
    EXPECT_EQ(list.titleTip.Shown(), longName);
    // Row 1's column 3 has no text, so it shows no tip.
    driver->MoveMouse(list, Cell(list, 1, 3));
    driver->RunFor(1000ms);
    EXPECT_EQ(list.titleTip.Shown(), u"");
}

// A badge sits at the end of its cell, in a frame of its own; a long name
// stops before it and shows whole in the tip.
TEST_F(GridCtrlTest, ABadgeEndsItsCellAndALongNameStopsBeforeIt)
{
    const std::u16string longName = u"A network whose name is far too long for the column of names";
    const Colour frame = Rgb(0, 0, 255);
    panel.Fill(2);
    list.badgeColour = frame;
    list.SetItemText(1, 2, longName);
    list.SetItemBadge(1, 2, u"5 GHz");
    list.SetItemBadge(2, 2, u"6 GHz");
    driver->RunFor(0ms);
    CSurface shown = list.Grab();
    // The frame's columns in row 1.
    int left = ColumnX(3);
    int right = 0;
    for (int x = 0; x < ColumnX(6); ++x)
        if (shown.PixelColour(x, rowHeight / 2) == frame) {
            left = std::min(left, x);
            right = std::max(right, x);
        }
    ASSERT_LT(left, right) << "the badge is drawn";
    // 127 is the middle of the name column (38 + 178 / 2).
    EXPECT_GT(left, ColumnX(2) + widths[2] / 2) << "at the end of the name's cell";
    EXPECT_EQ(right, ColumnX(3) - CGridCtrl::cellMargin - 1);
    // The name stops a margin before the frame.
    const CRect gap{left - CGridCtrl::cellMargin, 0, CGridCtrl::cellMargin, rowHeight - 1};
    EXPECT_EQ(shown.CountColour(gap, white), gap.width * gap.height) << "the name stops before the badge";

    driver->MoveMouse(list, Cell(list, 1, 2));
    driver->RunFor(500ms);
    EXPECT_EQ(list.titleTip.Shown(), longName);
    driver->MoveMouse(list, Cell(list, 2, 2));
    driver->RunFor(1000ms);
    EXPECT_EQ(list.titleTip.Shown(), u"") << "a short name beside a badge has no tip";
}

} // namespace
