/*
 * Keeps the grid as a vector of rows, each with a height, cells and an optional spoken name,
 * beside one vector of column widths that sets how many cells every row holds; the first fixedRows
 * rows are headers. Setters that change sizes or the row count go through UpdateScrollBar, which
 * clamps topRow and repaints, while cell setters only repaint. Painting, hit testing and
 * accessible rectangles walk the rows in the same order: headers first, then data rows from topRow
 * on. Mouse handlers track the pointer, hover row, tooltip cell and pressed cell, and a click
 * reaches the parent on release.
 */
#include "ui/controls/CGridCtrl.h"

#include <algorithm>

#include "ui/framework/CDesktop.h"

void CGridCtrl::SetFixedRowCount(int count)
{
    // Negative counts become zero. Rows that already exist become header rows rather than new ones
    // being added. Rows added here get one cell per column with the Cell default background, not
    // rowBackColour.
    count = std::max(0, count);
    while (RowCount() < count) {
        rows.emplace_back();
        rows.back().cells.resize(columnWidths.size());
    }
    fixedRows = count;
    // topRow never points into the headers; e.g. with one header row, a topRow of 0 becomes 1.
    topRow = std::max(topRow, fixedRows);
    UpdateScrollBar();
}

void CGridCtrl::SetColumnCount(int count)
{
    count = std::max(0, count);
    // New columns take defaultColumnWidth. Shrinking drops the trailing widths and, in the loop
    // below, the trailing cells of every row.
    columnWidths.resize(std::size_t(count), defaultColumnWidth);
    for (Row& row : rows) {
        std::size_t old = row.cells.size();
        row.cells.resize(std::size_t(count));
        // Only cells added by this call take rowBackColour; existing cells keep the colours they
        // have.
        for (std::size_t column = old; column < row.cells.size(); ++column)
            row.cells[column].backColour = rowBackColour;
    }
    Invalidate();
}

void CGridCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= ColumnCount())
        return;
    // A negative width becomes 0. A zero-width column is skipped by PaintCell and no point falls
    // inside it in CellFromPoint.
    columnWidths[std::size_t(column)] = std::max(0, width);
    Invalidate();
}

int CGridCtrl::ColumnWidth(int column) const
{
    return column >= 0 && column < ColumnCount() ? columnWidths[std::size_t(column)] : 0;
}

void CGridCtrl::SetRowHeight(int row, int height)
{
    if (row < 0 || row >= RowCount())
        return;
    rows[std::size_t(row)].height = std::max(0, height);
    // A new height changes how many rows fit, so the scroll range and topRow are recomputed.
    UpdateScrollBar();
}

int CGridCtrl::RowHeight(int row) const
{
    return row >= 0 && row < RowCount() ? rows[std::size_t(row)].height : 0;
}

int CGridCtrl::AppendRow()
{
    Row row;
    // Every cell starts with empty text, no image (-1) and rowBackColour. The returned index
    // counts the headers: with 1 header row and 3 data rows, the new row is 4.
    row.cells.resize(columnWidths.size());
    for (Cell& cell : row.cells)
        cell.backColour = rowBackColour;
    rows.push_back(std::move(row));
    UpdateScrollBar();
    return RowCount() - 1;
}

void CGridCtrl::DeleteNonFixedRows()
{
    // Keeps only the header rows. Hover, selection, press and tooltip state are reset so that none
    // still names a removed row.
    rows.resize(std::size_t(fixedRows));
    hoverRow = -1;
    selectedCell = {};
    downCell = {};
    tipCell = {};
    topRow = fixedRows;
    // Empties the tip and takes it down so that text from a removed cell is not left on screen.
    titleTip.UpdateTipText(*this, u"");
    titleTip.Pop();
    UpdateScrollBar();
}

CGridCtrl::Cell* CGridCtrl::At(int row, int column)
{
    // The one bounds check behind every cell setter, so any out-of-range row or column is ignored
    // silently.
    if (row < 0 || row >= RowCount() || column < 0 || column >= ColumnCount())
        return nullptr;
    return &rows[std::size_t(row)].cells[std::size_t(column)];
}

const CGridCtrl::Cell* CGridCtrl::GetCell(int row, int column) const
{
    // Reuses the bounds-checked lookup; callers only get a const pointer.
    return const_cast<CGridCtrl*>(this)->At(row, column);
}

void CGridCtrl::SetItemText(int row, int column, std::u16string_view text)
{
    if (Cell* cell = At(row, column)) {
        cell->text = text;
        Invalidate();
    }
}

void CGridCtrl::SetItemImage(int row, int column, int image)
{
    if (Cell* cell = At(row, column)) {
        cell->image = image;
        Invalidate();
    }
}

void CGridCtrl::SetItemData(int row, int column, intptr_t data)
{
    // No repaint, because this integer is never drawn.
    if (Cell* cell = At(row, column))
        cell->data = data;
}

intptr_t CGridCtrl::ItemData(int row, int column) const
{
    const Cell* cell = GetCell(row, column);
    // A cell outside the grid gives 0, the same as a stored 0.
    return cell ? cell->data : 0;
}

void CGridCtrl::SetItemFont(int row, int column, const CFont& font)
{
    if (Cell* cell = At(row, column)) {
        cell->font = font;
        Invalidate();
    }
}

void CGridCtrl::SetItemFgColour(int row, int column, Colour colour)
{
    if (Cell* cell = At(row, column)) {
        cell->textColour = colour;
        Invalidate();
    }
}

void CGridCtrl::SetItemBkColour(int row, int column, Colour colour)
{
    if (Cell* cell = At(row, column)) {
        cell->backColour = colour;
        Invalidate();
    }
}

void CGridCtrl::SetItemFormat(int row, int column, int format)
{
    if (Cell* cell = At(row, column)) {
        cell->format = format;
        Invalidate();
    }
}

void CGridCtrl::SetItemBadge(int row, int column, std::u16string_view badge)
{
    if (Cell* cell = At(row, column)) {
        cell->badge = badge;
        Invalidate();
    }
}

int CGridCtrl::FixedHeight() const
{
    int height = 0;
    // Sums the header heights. rows always holds at least fixedRows entries, because
    // SetFixedRowCount adds them and DeleteNonFixedRows keeps them.
    for (int row = 0; row < fixedRows; ++row)
        height += rows[std::size_t(row)].height;
    return height;
}

void CGridCtrl::SetRowName(int row, std::u16string_view name)
{
    // Header rows cannot be named, since they are not accessible items.
    if (row >= fixedRows && row < RowCount())
        rows[std::size_t(row)].name = name;
}

int CGridCtrl::AccessibleItemCount() const
{
    return std::max(0, RowCount() - fixedRows);
}

std::u16string CGridCtrl::AccessibleItemName(int item) const
{
    // Item 0 is the first data row, whatever topRow is.
    const int row = fixedRows + item;
    if (item < 0 || row >= RowCount())
        return {};
    const Row& shown = rows[std::size_t(row)];
    if (!shown.name.empty())
        return shown.name;
    std::u16string name;
    // Empty cells are skipped; e.g. cells "Home", "" and "Open" give "Home, Open".
    for (const Cell& cell : shown.cells)
        if (!cell.text.empty())
            name += (name.empty() ? u"" : u", ") + cell.text;
    return name;
}

CRect CGridCtrl::AccessibleItemRect(int item) const
{
    const int row = fixedRows + item;
    // Rows scrolled out above topRow have no rectangle and give an empty one.
    if (item < 0 || row >= RowCount() || row < topRow)
        return {};
    // y starts under the headers and adds the shown data rows above this one. E.g. a header of 20,
    // topRow 3 and rows of 20: item 4 (row 5) is at y = 20 + 20 + 20 = 60.
    int y = FixedHeight();
    for (int above = std::max(fixedRows, topRow); above < row; ++above)
        y += rows[std::size_t(above)].height;
    const int height = rows[std::size_t(row)].height;
    // A row that starts at or below the bottom edge gives nothing. A partly shown row is cut at
    // the client height.
    if (y >= ClientSize().height || height <= 0)
        return {};
    return {0, y, ClientSize().width, std::min(height, ClientSize().height - y)};
}

CGridCtrl::CCellId CGridCtrl::CellFromPoint(CPoint point) const
{
    CCellId found;
    if (point.x < 0 || point.y < 0 || point.x >= ClientSize().width)
        return found;
    // Finds the column by summing widths: with widths 60 and 80, x = 100 falls in column 1 (60 to
    // 139). A point right of the last column leaves the column at -1, so the row loop below does
    // not run.
    for (int x = 0, column = 0; column < ColumnCount(); x += columnWidths[std::size_t(column)], ++column)
        if (point.x >= x && point.x < x + columnWidths[std::size_t(column)])
            found.column = column;
    int y = 0;
    for (int row = 0; row < RowCount() && found.column >= 0; ++row) {
        // Same row order as OnPaint, so the rows scrolled past take up no height.
        if (row >= fixedRows && row < topRow)
            continue;
        int height = rows[std::size_t(row)].height;
        if (point.y >= y && point.y < y + height)
            return {row, found.column};
        y += height;
    }
    // A point below the last row, or outside every column, gives an invalid id.
    return {};
}

void CGridCtrl::HighlightRow(int row)
{
    // Avoids repainting when the hover row stays the same.
    if (row == hoverRow)
        return;
    hoverRow = row;
    Invalidate();
}

void CGridCtrl::HighlightPointerRow()
{
    // pointer is only set while the pointer is over the grid: OnMouseMove sets it and OnMouseLeave
    // clears it.
    if (!pointer)
        return;
    const CCellId cell = CellFromPoint(*pointer);
    // A header row, or a point outside every cell, leaves the current highlight as it is.
    if (cell.row >= fixedRows)
        HighlightRow(cell.row);
}

std::u16string CGridCtrl::CutText(const CCellId& id) const
{
    const Cell* cell = GetCell(id.row, id.column);
    if (!cell || cell->text.empty())
        return {};
    // The room for text is the column width minus a margin on each side, minus the icon and its
    // margin, minus the badge and its margin. E.g. width 100 with a 16-pixel icon and no badge:
    // 100 - 6 - 19 = 75.
    int room = ColumnWidth(id.column) - 2 * cellMargin;
    if (cell->image >= 0 && imageList)
        room -= imageList->ImageSize().width + cellMargin;
    // A 1x1 scratch surface used only so that the badge and the text can be measured outside
    // painting.
    CSurface scratch(1, 1, 0);
    CPainter measure(scratch);
    if (const int badge = BadgeRect(*cell, {0, 0, ColumnWidth(id.column), RowHeight(id.row)}).width)
        room -= badge + cellMargin;
    measure.SetFont(cell->font);
    // Returns the full text only when its measured width is more than the room for it.
    return measure.TextWidth(cell->text) > room ? cell->text : std::u16string();
}

void CGridCtrl::OnCreate()
{
    // The tool starts with empty text; OnMouseMove sets it for each cell.
    titleTip.Create(*this);
    titleTip.AddTool(*this, u"");
}

void CGridCtrl::OnSize(CSize)
{
    // A new height changes how many rows fit.
    UpdateScrollBar();
}

void CGridCtrl::UpdateScrollBar()
{
    // The first data row from which every later one fits below the header.
    const int view = ClientSize().height - FixedHeight();
    // Walks up from the last row, summing heights, until the sum passes the view. E.g. view 60, 1
    // header and five data rows of 20: rows 5, 4 and 3 fit and row 2 breaks, so firstFitting is 3.
    // With no data rows it stays at fixedRows and no bar is shown.
    int firstFitting = RowCount();
    for (int row = RowCount() - 1, height = 0; row >= fixedRows; --row) {
        height += rows[std::size_t(row)].height;
        if (height > view)
            break;
        firstFitting = row;
    }
    const bool needed = firstFitting > fixedRows;
    ShowVerticalScrollBar(needed);
    // lastTop is the furthest topRow may go. The min and max keep it at fixedRows or more even
    // when no data row exists.
    const int lastTop = std::max(fixedRows, std::min(firstFitting, RowCount() - 1));
    topRow = std::clamp(topRow, fixedRows, lastTop);
    if (needed)
        SetVerticalScrollInfo(RowCount() - fixedRows, RowCount() - lastTop, topRow - fixedRows);
    Invalidate();
}

void CGridCtrl::SetTopRow(int row)
{
    // Any value is accepted here; UpdateScrollBar then clamps it between fixedRows and lastTop.
    topRow = row;
    UpdateScrollBar();
    // After scrolling, a different row lies under a pointer that has not moved.
    HighlightPointerRow();
}

bool CGridCtrl::OnMouseWheel(int delta)
{
    // Partial wheel deltas add up, with 120 to a notch; e.g. two deltas of 60 make one notch. A
    // positive notch lowers topRow by WheelScrollLines rows.
    wheelDelta += delta;
    const int notches = wheelDelta / 120;
    // The remainder keeps its sign: -180 gives one notch down and leaves -60. The wheel counts as
    // handled even when nothing scrolls.
    wheelDelta %= 120;
    if (notches != 0 && HasVerticalScrollBar())
        SetTopRow(topRow - notches * CDesktop::WheelScrollLines());
    return true;
}

void CGridCtrl::OnVScroll(int position)
{
    // The position counts data rows, so 0 is the first data row. Unlike SetTopRow, this path does
    // not clamp.
    topRow = fixedRows + position;
    Invalidate();
    HighlightPointerRow();
}

void CGridCtrl::OnMouseMove(CPoint point)
{
    // Kept so that HighlightPointerRow can find the row under the pointer after scrolling.
    pointer = point;
    const CCellId cell = CellFromPoint(point);
    const bool dataRow = cell.row >= fixedRows;
    if (dataRow)
        HighlightRow(cell.row);
    // The hand shows only over data cells in handColumns. The cursor is set only when it needs to
    // change.
    const bool hand = dataRow && handColumns.count(cell.column);
    if (hand != ShowsHandCursor())
        SetHandCursor(hand);
    // The tip changes only when the pointer moves to another cell. Its text is empty when the
    // cell's text fits.
    if (cell != tipCell) {
        tipCell = cell;
        titleTip.UpdateTipText(*this, CutText(cell));
        titleTip.Pop();
    }
    // The list fills its panel's focus band; the panel's pointer rules hold over it too.
    if (CWindow* panel = Parent()) {
        // The point is offset by the grid's Rect origin before it is passed to the parent.
        const CRect rect = Rect();
        panel->OnMouseMove({rect.x + point.x, rect.y + point.y});
    }
}

void CGridCtrl::OnMouseLeave()
{
    // Clearing tipCell makes a later return to the same cell refresh the tip.
    pointer.reset();
    HighlightRow(-1);
    tipCell = {};
}

void CGridCtrl::OnLButtonDown(CPoint point)
{
    SetFocus();
    // Any cell is remembered, headers included, so header clicks are reported too. Only data cells
    // can be selected, and only while selection is enabled.
    downCell = CellFromPoint(point);
    if (selectionEnabled && downCell.row >= fixedRows)
        selectedCell = downCell;
}

void CGridCtrl::OnLButtonUp(CPoint)
{
    // A release with no press in this grid reports nothing. The press cell is reported wherever
    // the release happens.
    if (!downCell.IsValid())
        return;
    clickedCell = downCell;
    downCell = {};
    // The parent gets a command with the grid's id and reads clickedCell.
    NotifyParent(Id());
}

void CGridCtrl::OnPaint(CPainter& painter)
{
    const CSize client = ClientSize();
    // Filled first, so the area right of the last column and below the last row shows backColour.
    painter.FillRect({0, 0, client.width, client.height}, backColour);
    int y = 0;
    // Stops at the first row that starts below the bottom edge.
    for (int row = 0; row < RowCount() && y < client.height; ++row) {
        if (row >= fixedRows && row < topRow)
            continue;
        const int height = rows[std::size_t(row)].height;
        // The hover row fills every cell with hoverColour instead of its own background; text
        // colours stay. Without a hoverColour, nothing is lit.
        const bool lit = row == hoverRow && hoverColour;
        for (int column = 0, x = 0; column < ColumnCount() && x < client.width; ++column) {
            const int width = columnWidths[std::size_t(column)];
            const Cell& cell = rows[std::size_t(row)].cells[std::size_t(column)];
            PaintCell(painter, cell, {x, y, width, height}, lit ? *hoverColour : cell.backColour);
            x += width;
        }
        y += height;
    }
}

void CGridCtrl::PaintCell(CPainter& painter, const Cell& cell, const CRect& area, Colour back)
{
    // A cell with zero width or height draws nothing, grid lines included.
    if (area.width <= 0 || area.height <= 0)
        return;
    painter.FillRect(area, back);
    int textLeft = area.x + cellMargin;
    if (cell.image >= 0 && imageList) {
        // Alone, an icon sits in the middle of its cell; with a text, before it.
        const CSize icon = imageList->ImageSize();
        // With no text, the icon is centred across the cell. Otherwise it sits at the left margin.
        // It is always centred vertically, and the text then starts after it plus a margin.
        const int iconX = cell.text.empty() ? area.x + (area.width - icon.width) / 2 : textLeft;
        // The clip keeps an icon larger than the cell inside it.
        painter.SetClip(area);
        imageList->Draw(painter, cell.image, iconX, area.y + (area.height - icon.height) / 2);
        painter.ClearClip();
        textLeft += icon.width + cellMargin;
    }
    const CRect badge = BadgeRect(cell, area);
    if (badge.width > 0) {
        // Corners cut by a pixel, as a small rounded frame.
        painter.FillRect({badge.x + 1, badge.y, badge.width - 2, badge.height}, badgeColour);
        painter.FillRect({badge.x, badge.y + 1, badge.width, badge.height - 2}, badgeColour);
        painter.SetFont(badgeFont);
        painter.DrawText(badge.x + cellMargin, badge.y + (badge.height - painter.LineHeight()) / 2, cell.badge,
                         badgeTextColour);
    }
    // Text ends at the badge's left edge, or at the cell's right edge when there is no badge.
    const int textRight = badge.width > 0 ? badge.x : area.Right();
    if (!cell.text.empty()) {
        painter.SetFont(cell.font);
        // E.g. a cell at x 0, 100 wide, with no icon or badge: textLeft is 3 and room is 100 - 3 -
        // 3 = 94.
        const int room = textRight - cellMargin - textLeft;
        const int width = painter.TextWidth(cell.text);
        int x = textLeft;
        // Centre wins over Right when both flags are set. Text as wide as the room or wider stays
        // left-aligned and is clipped.
        if (width < room && (cell.format & FormatCentre))
            x += (room - width) / 2;
        else if (width < room && (cell.format & FormatRight))
            x += room - width;
        const int y = cell.format & FormatVCentre ? area.y + (area.height - painter.LineHeight()) / 2 : area.y;
        // The clip ends a margin before textRight, so text never runs under the badge.
        painter.SetClip({area.x, area.y, textRight - cellMargin - area.x, area.height});
        painter.DrawText(x, y, cell.text, cell.textColour);
        painter.ClearClip();
    }
    // Lines go on the cell's own last pixel row and column, inside its area.
    if (gridLines == GridLinesHorizontal || gridLines == GridLinesBoth)
        painter.FillRect({area.x, area.Bottom() - 1, area.width, 1}, lineColour);
    if (gridLines == GridLinesVertical || gridLines == GridLinesBoth)
        painter.FillRect({area.Right() - 1, area.y, 1, area.height}, lineColour);
}

CRect CGridCtrl::BadgeRect(const Cell& cell, const CRect& area) const
{
    if (cell.badge.empty())
        return {};
    CSurface scratch(1, 1, 0);
    CPainter measure(scratch);
    measure.SetFont(badgeFont);
    // The frame is the text width plus a margin on each side, and one line plus 2 pixels high. It
    // sits a margin in from the right and is centred vertically. E.g. a 20-pixel badge in a cell
    // whose right edge is 100 gives width 26 at x = 71.
    const int width = measure.TextWidth(cell.badge) + 2 * cellMargin;
    const int height = measure.LineHeight() + 2;
    return {area.Right() - cellMargin - width, area.y + (area.height - height) / 2, width, height};
}
