/*
 * Shows a popup grid of the access point's clients, rebuilt by Refresh when it opens and on each
 * tick of its one-second timer. Refresh asks the panel to read the adapter's station list, which
 * also updates the panel's roster. It then fills one row per client from that roster.
 */
#include "ui/softap/CChangeClientsDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/framework/CUi.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/WindowTexts.h"
#include "ui/softap/CChangeDlg.h"

using namespace std::chrono_literals;

namespace {
constexpr int columnWidths[] = {120, 100, 89};
// The time column counts how long each has been on the access point.
constexpr const char16_t* headings[] = {u"MAC address", u"IP address", u"Connected for"};
} // namespace

CChangeClientsDlg::CChangeClientsDlg(CChangeDlg& panel, CWindow* parent)
    : CTDialog(templateId, parent), panel(panel)
{
    BindTitleBar();
    Bind(1110, grid);
    Bind(1111, emptyText);
}

bool CChangeClientsDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.aboutBack);
    StyleText(emptyText, settings.textGrayColor, 4);
    grid.backColour = settings.whiteBackColor;
    grid.lineColour = settings.gridLineColor;
    grid.gridLines = CGridCtrl::GridLinesHorizontal;
    grid.SetColumnCount(3);
    // Row 0 is fixed and holds the bold headings; DeleteNonFixedRows in Refresh clears everything
    // under it.
    grid.SetFixedRowCount(1);
    const CFont bold(settings.staticFontHeight, 700, settings.fontName);
    for (int column = 0; column < 3; ++column) {
        grid.SetColumnWidth(column, columnWidths[column]);
        grid.SetItemText(0, column, app.language.Text(headings[column]));
        grid.SetItemFont(0, column, bold);
        grid.SetItemFgColour(0, column, settings.textBlackColor);
    }
    Refresh();
    SetTimer(refreshTimer, 1000ms);
    return true;
}

void CChangeClientsDlg::Refresh()
{
    const CSettings& settings = App().settings;
    const CFont font(settings.staticFontHeight, settings.staticFontWeight, settings.fontName);
    panel.ReadClients();
    // One clock reading serves every row, so all durations in a refresh are measured from the same
    // moment.
    const Ms now = CUi::Instance().Clock().Now();
    grid.DeleteNonFixedRows();
    for (const CClientRoster::Client& client : panel.roster.clients) {
        const int row = grid.AppendRow();
        // Each address byte is widened to one char16_t; an empty address shows as "-".
        const std::u16string address(client.address.begin(), client.address.end());
        const std::u16string texts[] = {MacText(client.mac), address.empty() ? u"-" : address,
                                        DurationText(now - client.since)};
        for (int column = 0; column < 3; ++column) {
            grid.SetItemText(row, column, texts[column]);
            grid.SetItemFont(row, column, font);
            grid.SetItemFgColour(row, column, settings.textBlackColor);
        }
    }
    // The empty text shows only while the roster holds no client.
    emptyText.Show(panel.roster.clients.empty());
    grid.Invalidate();
}

void CChangeClientsDlg::OnTimer(int timerId)
{
    if (timerId == refreshTimer)
        Refresh();
}

void CChangeClientsDlg::OnCommand(int commandId)
{
    if (commandId == closeId)
        EndDialog(ResultOk);
}
