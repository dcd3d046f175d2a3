/*
 * Drives the Station panel by reading the adapter's scan results and link state, then rebuilding a
 * list of networks and a separate connected row. A scan shows the search animation and starts a 5
 * s timer that polls results until networks appear or five empty ticks pass. A 30 s redraw timer
 * refreshes the list only while idle, disconnected and with the radio on. The radio button asks
 * the adapter to switch, and a 4 s timer then reads the real state back; CheckRadio and CheckLink
 * let the owner poll for changes made elsewhere. A link lost without the user's Disconnect brings
 * a rescan after 3 s and a redraw 5 s after that.
 */
#include "ui/station/CModeDlg.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>

#include "adapter/driver_library/WifiBand.h"
#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "shell/COperateCharacter.h"
#include "shell/SecurityKindName.h"
#include "shell/TextUtils.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/ShownTexts.h"
#include "ui/shared/WindowTexts.h"
#include "ui/station/CModeDisconnectDlg.h"

using namespace std::chrono_literals;

namespace {

// Each command id equals the control id bound in the constructor, so a click on a control reaches
// OnCommand under that control's own id.
constexpr int commandRadio = 1006;
constexpr int commandRefresh = 1008;
constexpr int commandConnectedRow = 1010;
constexpr int commandList = 1011;
constexpr int commandManualAdd = 1012;

// Indices into the image lists in the order SetUpGrid adds them: 0 to 3 are the signal levels,
// then secure and info. Images 6 and 7 are added only to connectedImages, so iconConnected and
// iconRestricted belong to the connected grid alone.
constexpr int iconSecure = 4;
constexpr int iconInfo = 5;
constexpr int iconConnected = 6;
constexpr int iconRestricted = 7;
constexpr int infoColumn = 5;

// The name column gives up what the six columns would take beyond the
// panel's width, and room for the scroll bar, so that the info icon stays
// in sight with 128 networks as with one.
constexpr int scrollBarRoom = 17;

// A row as a screen reader says it: "Lindqvist Home, signal 3 of 3, secured".
std::u16string RowName(const std::u16string& name, const std::u16string& bands, int quality, bool secured,
                       const char16_t* state)
{
    // An empty `bands` drops its comma too, and a null `state` adds nothing; for example, with no
    // bands, an unsecured network and no state, the text is the name, the signal text, then "not
    // secured".
    const CLanguageCatalog& language = App().language;
    std::u16string text = name + (bands.empty() ? u"" : u", " + bands) + u", " + SignalName(quality) + u", " +
                          language.Text(secured ? u"secured" : u"not secured");
    if (state)
        text += u", " + language.Text(state);
    return text;
}

// Access points NetworkManager takes for one network: the same name, kind and security.
bool SameNetwork(const NetworkRecord& a, const NetworkRecord& b)
{
    // Records of unstated band never merge. The SSID comparison is bounded by the field's size, so
    // a name that fills the field without a terminator still compares correctly.
    return a.band != BandUnstated && strncmp(a.ssid, b.ssid, sizeof a.ssid) == 0 &&
           a.networkType == b.networkType && a.privacy == b.privacy && a.capability == b.capability &&
           a.keyManagement == b.keyManagement;
}

unsigned BandBit(uint8_t band)
{
    // Each band value up to BandUnknown gets a bit of its own (band 2 gives 0b100); anything
    // larger gives 0, which adds nothing to the badge.
    return band <= BandUnknown ? 1u << band : 0;
}

// With no connected row, the four lower controls sit 40 px higher than in the template. A mouse
// moving between y 81 and y 359 puts focus on the list.
constexpr int layoutShift = 40;
constexpr int focusBandTop = 81;
constexpr int focusBandBottom = 359;

} // namespace

CModeDlg::CModeDlg(CWindow* parent, CWindow& stationTab, CWindow& softApTab)
    : CTDialog(templateId, parent), stationTab(stationTab), softApTab(softApTab)
{
    Bind(1007, radioCaption);
    Bind(1006, radioButton);
    Bind(1010, connectedGrid);
    Bind(1009, statusLabel);
    Bind(1008, refreshButton);
    Bind(1011, networkGrid);
    Bind(1064, scanAnimation);
    Bind(1012, manualAddLink);
}

bool CModeDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    SetBackground(app.skin.modeBack);

    refreshButton.SetImages(app.skin.btnRefresh, app.skin.btnRefresh, app.skin.btnRefresh);
    refreshButton.SetAccessibleName(app.language.Text(u"Refresh"));
    for (CTStaticPng* text : {&radioCaption, &statusLabel, &manualAddLink})
        ApplyTextStyle(*text, settings.textBlackColor, settings);
    manualAddLink.cursor = CTPngFace::CursorHand;
    manualAddLink.MakeClickable();
    SetUpGrid(connectedGrid, connectedImages);
    SetUpGrid(networkGrid, listImages);
    connectedGrid.gridLines = CGridCtrl::GridLinesNone;
    networkGrid.gridLines = CGridCtrl::GridLinesHorizontal;
    networkGrid.hoverColour = settings.gridMoveColor;
    DressRow(connectedGrid, connectedGrid.AppendRow());
    // The template positions are the connected layout: ApplyLayout(true) puts these rectangles
    // back unchanged, and ApplyLayout(false) shifts them up.
    savedRects[0] = networkGrid.Rect();
    savedRects[1] = statusLabel.Rect();
    savedRects[2] = refreshButton.Rect();
    savedRects[3] = scanAnimation.Rect();
    scanAnimation.LoadFile(app.skin.searchWait);
    scanAnimation.Show(false);
    connectedGrid.Show(false);

    // ReadRadio returns true when the radio is off. With the radio off there is no scan, and
    // recheckRadio is cleared so that the scan timer does not read the radio again.
    radioShownOn = !ReadRadio();
    ShowRadioButtonImage(radioShownOn);
    if (radioShownOn) {
        StartScan();
    } else {
        recheckRadio = false;
        refreshButton.Enable(false);
        manualAddLink.Enable(false);
        EnableTabs(false);
    }
    // Started whatever the radio state; OnTimer checks the conditions on each tick.
    SetTimer(redrawTimer, 30000ms);
    return true;
}

void CModeDlg::SetUpGrid(CGridCtrl& grid, CImageList& images)
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    // The order of the pushes below fixes the image indices that the icon constants in this file
    // rely on.
    images.Create({14, 18});
    std::vector<const std::string*> icons = {&app.skin.gridSignal0, &app.skin.gridSignal1, &app.skin.gridSignal2,
                                             &app.skin.gridSignal3, &app.skin.gridSecure,  &app.skin.gridInfo};
    if (&images == &connectedImages) {
        icons.push_back(&app.skin.gridConnect);
        icons.push_back(&app.skin.gridLimit);
    }
    for (const std::string* icon : icons)
        images.Add(*icon, Rgb(255, 255, 255));
    grid.selectionEnabled = true;
    grid.backColour = settings.gridBackColor;
    grid.lineColour = settings.gridLineColor;
    // The band's badge: small and grey, beside the name.
    grid.badgeFont = CFont(settings.listFont.height * 2 / 3, settings.listFont.weight, settings.listFont.faceName);
    grid.badgeColour = settings.gridLineColor;
    grid.badgeTextColour = settings.textGrayColor;
    grid.SetFixedRowCount(1);
    grid.SetColumnCount(6);
    const std::array<int, 6> widths = ColumnWidths(grid.Rect().width);
    for (int column = 0; column < 6; ++column) {
        grid.SetColumnWidth(column, widths[column]);
        grid.handColumns.insert(column);
    }
    grid.imageList = &images;
    // The fixed header row stays but has zero height. Data therefore starts at row 1, which is why
    // the connected row is row 1 and why clicks on row 0 or above are ignored.
    grid.SetRowHeight(0, 0);
}

std::array<int, 6> CModeDlg::ColumnWidths(int gridWidth)
{
    // For a 400 px grid the name gets 400 − 12 − 104 − 17 = 267 px, so all six columns together
    // use 383 px and leave 17 px for the scroll bar.
    const int nameWidth = gridWidth - marginColumnWidth - 4 * iconColumnWidth - scrollBarRoom;
    return {marginColumnWidth, iconColumnWidth, nameWidth, iconColumnWidth, iconColumnWidth, iconColumnWidth};
}

void CModeDlg::DressRow(CGridCtrl& grid, int row)
{
    const CSettings& settings = App().settings;
    const CFont font(settings.listFont.height, settings.listFont.weight, settings.listFont.faceName);
    for (int column = 0; column < 6; ++column) {
        grid.SetItemFont(row, column, font);
        grid.SetItemFgColour(row, column, settings.textBlackColor);
        grid.SetItemBkColour(row, column, settings.gridBackColor);
        grid.SetItemFormat(row, column, CGridCtrl::FormatLeft | CGridCtrl::FormatVCentre);
    }
    grid.SetRowHeight(row, settings.gridRowHeight);
}

bool CModeDlg::ReadRadio()
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    // The result is also stored in the adapter's radioOn. Note that the return value is inverted:
    // true means off.
    const bool off = adapter.IsRadioOff();
    adapter.radioOn = !off;
    return off;
}

void CModeDlg::ShowRadioButtonImage(bool on)
{
    const std::string& image = on ? App().skin.btnOn : App().skin.btnOff;
    radioButton.SetImages(image, image, image);
    radioButton.SetAccessibleName(App().language.Text(on ? u"Turn the radio off" : u"Turn the radio on"));
    radioButton.Invalidate();
}

void CModeDlg::EnableControls(bool enable)
{
    // The radio button is included, so the radio cannot be switched while a scan runs; it comes
    // back only in FinishScan or OnRadioTimer.
    for (CWindow* control : std::initializer_list<CWindow*>{&refreshButton, &radioButton, &networkGrid, &manualAddLink}) {
        control->Enable(enable);
        control->Invalidate();
    }
}

void CModeDlg::EnableTabs(bool enable)
{
    // While held, requests to enable are dropped, but requests to disable always go through.
    if (enable && tabsHeld)
        return;
    stationTab.Enable(enable);
    softApTab.Enable(enable);
    stationTab.Invalidate();
    softApTab.Invalidate();
}

void CModeDlg::HoldTabs(bool hold)
{
    tabsHeld = hold;
    // On release, the tabs come back only when the radio is shown on.
    EnableTabs(!hold && radioShownOn);
}

void CModeDlg::ApplyLayout(bool connected)
{
    // The list is redrawn every 30 s; unchanged, the layout leaves every face as it is.
    if (appliedLayout == int(connected))
        return;
    // appliedLayout starts at −1, so the first call always applies a layout.
    appliedLayout = int(connected);
    SetBackground(connected ? App().skin.modeBackConnect : App().skin.modeBack);
    CWindow* controls[4] = {&networkGrid, &statusLabel, &refreshButton, &scanAnimation};
    for (int i = 0; i < 4; ++i) {
        CRect rect = savedRects[i];
        if (!connected) {
            rect.y -= layoutShift;
            // Only the network grid grows, by one row height, taking the room of the hidden
            // connected row.
            if (i == 0)
                rect.height += App().settings.gridRowHeight;
        }
        controls[i]->Move(rect);
    }
    // The faces show the background as it lay under them: take it again.
    for (CTPngFace* face : std::initializer_list<CTPngFace*>{&radioCaption, &radioButton, &statusLabel,
                                                             &refreshButton, &manualAddLink}) {
        // An empty underlay makes the face capture the background again the next time it draws.
        face->underlay = CSurface();
        face->Invalidate();
    }
}

void CModeDlg::RequestScan()
{
    App().adapter.RequestScan();
}

void CModeDlg::StartScan()
{
    CApplicationApp& app = App();
    // The call is ignored while a scan is already running, while the adapter is not ready, or
    // while the radio is shown off.
    if (scanning || app.shownAdapterState != AdapterReady || !radioShownOn)
        return;
    scanning = true;
    ApplyLayout(false);
    scanAnimation.Show(true);
    scanAnimation.Play();
    networkGrid.Show(false);
    refreshButton.Show(false);
    statusLabel.SetText(app.language.Text(u"Scanning WiFi..."));
    EnableControls(false);
    networkGrid.DeleteNonFixedRows();
    connectedGrid.Show(false);
    RequestScan();
    scanTicks = 0;
    // The redraw timer is restarted as well, so its 30 s count begins at the start of the scan.
    SetTimer(scanTimer, 5000ms);
    SetTimer(redrawTimer, 30000ms);
}

void CModeDlg::UpdateList()
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    // The list's item data and MakeNetworkSummary use indices into scanSnapshot, so those indices
    // are valid only against this latest snapshot.
    snapshotCount = adapter.CopyNetworks(scanSnapshot);
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    const int link = adapter.QueryLink(ssid, bssid);
    if (IsLinked(link)) {
        ApplyLayout(true);
        BuildNetworkRows(bssid);
        FillConnectedRow();
        connectedGrid.Show(true);
    } else {
        ApplyLayout(false);
        BuildNetworkRows(nullptr);
        connectedGrid.Show(false);
    }
}

int CModeDlg::BuildNetworkRows(const uint8_t* connectedBssid)
{
    // The list is drawn again every 30 s while not connected: someone
    // scrolling through it keeps the network shown first at the top, or, when
    // that network is gone, the same place.
    const int top = networkGrid.TopRow();
    const int topIndex = top - networkGrid.FixedRowCount();
    std::optional<Bssid> topNetwork;
    // The top is remembered by BSSID, and only when the current top row maps to an entry of the
    // previous build's listedBssids.
    if (top < networkGrid.RowCount() && topIndex >= 0 && topIndex < int(listedBssids.size()))
        topNetwork = listedBssids[std::size_t(topIndex)];
    int keptTop = top;
    networkGrid.DeleteNonFixedRows();
    listedBssids.clear();
    // The row loops stop at MaxNetworks, but the return value is the uncapped snapshotCount.
    const int count = std::min(snapshotCount, MaxNetworks);
    // Where the library states the band, the access points of one name are
    // one network, as the desktop's own tools list it: the strongest stands
    // for all of them with every band they are heard on, and a join lets the
    // system choose among them. The stick's list stays one row a record.
    std::array<int, MaxNetworks> leader{};
    std::array<unsigned, MaxNetworks> bands{};
    // leader[i] is the earliest earlier record that leads its own group and is the same network.
    // For example, Home on 2.4 GHz, then Cafe, then Home on 5 GHz gives leader {0, 1, 0}, and
    // bands[0] holds both band bits.
    for (int i = 0; i < count; ++i) {
        const NetworkRecord& record = scanSnapshot.records[i];
        leader[i] = i;
        if (record.band != BandUnstated)
            for (int j = 0; j < i; ++j)
                if (leader[j] == j && SameNetwork(scanSnapshot.records[j], record)) {
                    leader[i] = j;
                    break;
                }
        bands[leader[i]] |= BandBit(record.band);
    }
    // The connected network has its own row above the list, with all its access points.
    std::array<bool, MaxNetworks> connected{};
    // A match on any one access point marks its whole group, so none of that network's records
    // gets a row in the list.
    for (int i = 0; i < count && connectedBssid; ++i)
        if (std::memcmp(scanSnapshot.records[i].bssid, connectedBssid, 6) == 0)
            connected[leader[i]] = true;
    for (int i = 0; i < count; ++i) {
        const NetworkRecord& record = scanSnapshot.records[i];
        // Groups that are connected, records that are not leaders, and records with empty (hidden)
        // names get no row.
        if (connected[leader[i]] || leader[i] != i || record.ssid[0] == 0)
            continue;
        const int row = networkGrid.AppendRow();
        DressRow(networkGrid, row);
        // The item data holds the snapshot index; OnListClick passes it on to ConnectFromList.
        networkGrid.SetItemData(row, 0, i);
        networkGrid.SetItemText(row, 2, NetworkName(record.ssid, sizeof record.ssid));
        const std::u16string badge = BandBadge(bands[i]);
        networkGrid.SetItemBadge(row, 2, badge);
        networkGrid.SetItemImage(row, 3, record.privacy ? iconSecure : -1);
        networkGrid.SetItemImage(row, 4, SignalLevel(record.quality));
        networkGrid.SetItemImage(row, infoColumn, iconInfo);
        networkGrid.SetRowName(row, RowName(networkGrid.GetCell(row, 2)->text, badge, record.quality,
                                            record.privacy != 0, nullptr));
        // Pushed in row order, so entry k belongs to row k + 1 (after the one fixed row); the next
        // build reads it back to restore the top row.
        listedBssids.push_back(std::to_array(record.bssid));
        // If no row matches the remembered network, keptTop keeps the old row number, so the view
        // stays at the same position.
        if (topNetwork == listedBssids.back())
            keptTop = row;
    }
    networkGrid.SetTopRow(keptTop);
    networkGrid.Invalidate();
    return snapshotCount;
}

void CModeDlg::FillConnectedRow()
{
    ConnectionDetails details = {};
    App().adapter.GetConnectionDetails(details);
    // The connected grid has a single data row, row 1.
    connectedGrid.SetItemImage(1, 1, details.restricted ? iconRestricted : iconConnected);
    connectedGrid.SetItemText(1, 2, NetworkName(details.ssid, sizeof details.ssid));
    // The connected row shows only the band of the current link, not every band the network is
    // heard on.
    const std::u16string badge = BandBadge(BandBit(details.band));
    connectedGrid.SetItemBadge(1, 2, badge);
    connectedGrid.SetItemImage(1, 3, details.securityKind != 0 ? iconSecure : -1);
    connectedGrid.SetItemImage(1, 4, SignalLevel(details.quality));
    connectedGrid.SetItemImage(1, infoColumn, iconInfo);
    connectedGrid.SetRowName(1, RowName(connectedGrid.GetCell(1, 2)->text, badge, details.quality,
                                        details.securityKind != 0,
                                        details.restricted ? u"limited connection" : u"connected"));
    connectedGrid.Invalidate();
}

NetworkSummary CModeDlg::MakeNetworkSummary(int index) const
{
    NetworkSummary summary = {};
    // An index outside the snapshot gives an all-zero summary.
    if (index < 0 || index >= MaxNetworks)
        return summary;
    const NetworkRecord& record = scanSnapshot.records[index];
    ToLocalIfUtf8(record.ssid, sizeof record.ssid, summary.ssid, sizeof summary.ssid);
    std::string security;
    Utf16ToLocal(SecurityKindName(App().language, CAdapterWirelessZadidar::GetSecurityKind(record)), security);
    std::snprintf(summary.securityName, sizeof summary.securityName, "%s", security.c_str());
    summary.channel = record.channel;
    summary.band = record.band;
    summary.quality = record.quality;
    // The BSSID is written as six uppercase hex pairs, for example 00:1A:2B:3C:4D:5E.
    std::snprintf(summary.bssidText, sizeof summary.bssidText, "%02X:%02X:%02X:%02X:%02X:%02X", record.bssid[0],
                  record.bssid[1], record.bssid[2], record.bssid[3], record.bssid[4], record.bssid[5]);
    return summary;
}

void CModeDlg::OnTimer(int timerId)
{
    CApplicationApp& app = App();
    switch (timerId) {
    case scanTimer:
        OnScanTimer();
        break;
    case redrawTimer:
        // idle is false while a connect or manual-add flow runs, so no redraw replaces rows
        // beneath it.
        if (app.shownAdapterState == AdapterReady && app.currentMode == ModeStation && radioShownOn && idle &&
            app.shownLinkState == LinkDisconnected)
            UpdateList();
        break;
    case radioTimer:
        OnRadioTimer();
        break;
    case lostLinkScanTimer:
        // This timer and the next fire only once each: each one kills itself on its first tick.
        KillTimer(lostLinkScanTimer);
        RequestScan();
        SetTimer(lostLinkRedrawTimer, 5000ms);
        break;
    case lostLinkRedrawTimer:
        KillTimer(lostLinkRedrawTimer);
        UpdateList();
        break;
    default:
        break;
    }
}

void CModeDlg::OnScanTimer()
{
    UpdateList();
    bool radioFoundOff = false;
    // With nothing found, each tick asks for another scan. Five empty ticks (25 s) end the scan. A
    // first empty tick that finds the radio off forces scanTicks to 5, so the scan ends at once.
    if (snapshotCount == 0) {
        RequestScan();
        ++scanTicks;
        if (recheckRadio) {
            if (ReadRadio()) {
                scanTicks = 5;
                radioFoundOff = true;
            }
            recheckRadio = false;
        }
        if (scanTicks < 5)
            return;
    }
    FinishScan(radioFoundOff);
}

void CModeDlg::FinishScan(bool radioFoundOff)
{
    scanAnimation.Stop();
    scanAnimation.Show(false);
    scanning = false;
    networkGrid.Show(true);
    refreshButton.Show(true);
    statusLabel.SetText(App().language.Text(u"Select a network..."));
    EnableControls(true);
    EnableTabs(true);
    scanTicks = 0;
    KillTimer(scanTimer);
    // EnableControls(true) has just enabled everything, so the controls that need a radio are
    // disabled again here.
    if (radioFoundOff) {
        refreshButton.Enable(false);
        manualAddLink.Enable(false);
        EnableTabs(false);
    }
}

void CModeDlg::OnRadioButton()
{
    // The image flips at once, but radioShownOn keeps the old state until the radio timer reads
    // the actual one.
    ShowRadioButtonImage(!radioShownOn);
    EnableControls(false);
    App().adapter.BeginRadioChange(!radioShownOn);
    radioChangePending = true;
    SetTimer(radioTimer, 4000ms);
    // The popup kind follows the state before the change: a radio shown on is closing.
    CChangeWaitDlg busy(4, radioShownOn ? WaitClosing : WaitStarting, this);
    RunModalPopup(busy);
}

void CModeDlg::ShowRadioOff()
{
    networkGrid.DeleteNonFixedRows();
    networkGrid.Invalidate();
    connectedGrid.Show(false);
    refreshButton.Enable(false);
    // Nothing to add or shift to without a radio, whoever switched it off.
    manualAddLink.Enable(false);
    EnableTabs(false);
    ShowRadioButtonImage(false);
}

void CModeDlg::OnRadioTimer()
{
    // The state is read back rather than assumed, so a switch that failed shows the real state.
    radioShownOn = !ReadRadio();
    EnableControls(true);
    if (!radioShownOn) {
        ShowRadioOff();
        ApplyLayout(false);
    } else {
        // Any leftover scan is cleared first so that StartScan's guard does not refuse the new
        // scan.
        KillTimer(scanTimer);
        scanTicks = 0;
        scanning = false;
        StartScan();
        ShowRadioButtonImage(true);
        EnableTabs(true);
    }
    radioChangePending = false;
    KillTimer(radioTimer);
}

int CModeDlg::CheckRadio()
{
    // While a switch is in progress the radio is reported on (1) without being read.
    if (radioChangePending)
        return 1;
    const bool on = !ReadRadio();
    // Only a difference from what is shown redraws anything; the result is 1 for on and 0 for off.
    if (on != radioShownOn) {
        radioShownOn = on;
        if (!on) {
            ShowRadioOff();
        } else {
            StartScan();
            ShowRadioButtonImage(true);
        }
    }
    return on ? 1 : 0;
}

int CModeDlg::CheckLink()
{
    CApplicationApp& app = App();
    char ssid[33] = {};
    uint8_t bssid[6] = {};
    const int link = app.adapter.QueryLink(ssid, bssid);
    // Nothing is done while the link matches the state the app shows.
    if (link == app.shownLinkState)
        return link;
    UpdateList();
    // Only a loss that the user did not ask for from the connected row brings the delayed rescan.
    // The flag is cleared on any change, so it affects just the next change.
    if (link == LinkDisconnected && !userDisconnected)
        SetTimer(lostLinkScanTimer, 3000ms);
    userDisconnected = false;
    return link;
}

void CModeDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case commandRadio:
        OnRadioButton();
        break;
    case commandRefresh:
        StartScan();
        break;
    case commandConnectedRow:
        OnConnectedRowClick();
        break;
    case commandList:
        OnListClick();
        break;
    case commandManualAdd:
        OnManualAdd();
        break;
    default:
        break;
    }
}

void CModeDlg::OnConnectedRowClick()
{
    if (connectedGrid.clickedCell.row <= 0)
        return;
    CModeDisconnectDlg details(this);
    // Only OK disconnects. The connected row is hidden at once rather than at the next update.
    if (RunModalPopup(details) == ResultOk) {
        userDisconnected = true;
        App().adapter.Disconnect();
        connectedGrid.Show(false);
    }
    networkGrid.SetFocus();
}

void CModeDlg::OnListClick()
{
    const CGridCtrl::CCellId cell = networkGrid.clickedCell;
    if (cell.row <= 0 || cell.row >= networkGrid.RowCount())
        return;
    CAdapterWirelessZadidar& adapter = App().adapter;
    // For the length of the connect flow, the redraw timer is held off and the adapter is told not
    // to scan; both are restored afterwards.
    idle = false;
    adapter.scanAllowed = false;
    // The row's item data is its snapshot index, and the clicked column goes along with it; a
    // started connection refreshes the list.
    if (ConnectFromList(int(networkGrid.ItemData(cell.row, 0)), cell.column))
        UpdateList();
    networkGrid.SetFocus();
    idle = true;
    adapter.scanAllowed = true;
}

void CModeDlg::OnManualAdd()
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    idle = false;
    adapter.scanAllowed = false;
    if (ManualAdd())
        UpdateList();
    networkGrid.SetFocus();
    idle = true;
    adapter.scanAllowed = true;
}

void CModeDlg::OnMouseMove(CPoint point)
{
    // Moving the mouse within the list's band gives the list focus, so it takes wheel and key
    // input without a click.
    if (point.y >= focusBandTop && point.y <= focusBandBottom)
        networkGrid.SetFocus();
}

int CModeDlg::WaitSeconds() const
{
    // 15 for osKind values up to 4, and 12 for the rest.
    return App().osKind <= 4 ? 15 : 12;
}
