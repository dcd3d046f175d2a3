/*
 * Photographs the station side: first a stand-alone copy of the panel's two network grids plus the
 * busy dialog in each wait kind, then the Station tab of the main window over the simulated world.
 * The grid copy, CListPicture, is built from a template written to `templates` just before it is
 * created and filled with a fixed set of networks. PhotographStationWindows runs a scan,
 * temporarily rewrites the scan snapshot's bands, opens every connect, password, enterprise and
 * manual-add dialog with fixed inputs, connects and disconnects, and finally turns the radio off.
 * Each modal dialog is photographed from a timer queued before its DoModal, since DoModal runs its
 * own loop.
 */
#include "StationPictures.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "adapter/driver_library/CRecordingDriverLibrary.h"
#include "adapter/driver_library/WifiBand.h"
#include "shell/CApplicationApp.h"
#include "ui/CApplicationDlg.h"
#include "ui/controls/CGridCtrl.h"
#include "ui/framework/CUiDriver.h"
#include "ui/shared/CChangeWaitDlg.h"
#include "ui/shared/CTDialog.h"
#include "ui/station/CModeAddDlg.h"
#include "ui/station/CModeConnectAckDlg.h"
#include "ui/station/CModeConnectDlg.h"
#include "ui/station/CModeDisconnectDlg.h"
#include "ui/station/CModeDlg.h"
#include "ui/station/CModeEnterpriseDlg.h"
#include "ui/station/CModePasswordDlg.h"
#include "ui/station/CModeRiskDlg.h"

using namespace std::chrono_literals;

namespace {

// `signal` runs from 0 to 3 and is used directly as the image index of the matching signal icon.
struct Network {
    const char16_t* name;
    bool secured;
    int signal;
};

// Nine networks, repeated three times in the list; one name is longer than its column, for the tip
// picture.
const Network networks[] = {
    {u"Kavlo-Office", true, 3},       {u"HomeNet 5G", true, 3},     {u"Cafe Lumen (free)", false, 2},
    {u"\u6D4B\u8BD5\u7F51\u7EDC", true, 2}, {u"Printer-Direct-7F3A", true, 1},
    {u"A network whose name is far too long for its column", false, 1}, {u"Guest", false, 1},
    {u"Lab-WEP-64", true, 0},         {u"Neighbour", true, 0},
};

// The two grids of the station panel at the template's places, dressed as the
// panel dresses them.
class CListPicture : public CTDialog {
public:
    CListPicture() : CTDialog(9901, nullptr)
    {
        Bind(1010, connected);
        Bind(1011, list);
    }
    bool OnInitDialog() override
    {
        CApplicationApp& app = App();
        const CSettings& settings = app.settings;
        InitSkinnedWindow(app.skin.modeBackConnect);
        // The icons are added in this order, which fixes the indices AddRow uses: 0 to 3 signal, 4
        // secure, 5 info, 6 connect, 7 limit.
        icons.Create({14, 18});
        for (const std::string* icon : {&app.skin.gridSignal0, &app.skin.gridSignal1, &app.skin.gridSignal2,
                                        &app.skin.gridSignal3, &app.skin.gridSecure, &app.skin.gridInfo,
                                        &app.skin.gridConnect, &app.skin.gridLimit})
            icons.Add(*icon, Rgb(255, 255, 255));
        for (CGridCtrl* grid : {&connected, &list}) {
            // Widths come from the panel's own ColumnWidths for this grid's width, so columns
            // match the real panel.
            const std::array<int, 6> widths = CModeDlg::ColumnWidths(grid->Rect().width);
            grid->selectionEnabled = true;
            grid->backColour = settings.gridBackColor;
            grid->lineColour = settings.gridLineColor;
            // Only the network list draws horizontal lines; the connected grid has none.
            grid->gridLines = grid == &list ? CGridCtrl::GridLinesHorizontal : CGridCtrl::GridLinesNone;
            grid->SetFixedRowCount(1);
            grid->SetColumnCount(6);
            for (int column = 0; column < 6; ++column) {
                grid->SetColumnWidth(column, widths[column]);
                grid->handColumns.insert(column);
            }
            grid->imageList = &icons;
            // Row 0 is the single fixed header row; height 0 hides it.
            grid->SetRowHeight(0, 0);
        }
        list.hoverColour = settings.gridMoveColor;
        // 3 × 9 = 27 rows, giving the wheel picture rows to scroll.
        for (int i = 0; i < 3; ++i)
            for (const Network& network : networks)
                AddRow(list, network.name, network.secured, network.signal, 5);
        // State 6 selects the connect icon in column 1.
        AddRow(connected, u"Kavlo-Office", true, 3, 6);
        return true;
    }
    void AddRow(CGridCtrl& grid, const std::u16string& name, bool secured, int signal, int state)
    {
        const CSettings& settings = App().settings;
        // One font object is built per row and set on all six cells.
        const CFont font(settings.listFont.height, settings.listFont.weight, settings.listFont.faceName);
        int row = grid.AppendRow();
        for (int column = 0; column < 6; ++column) {
            grid.SetItemFont(row, column, font);
            grid.SetItemFgColour(row, column, settings.textBlackColor);
            grid.SetItemFormat(row, column, CGridCtrl::FormatLeft | CGridCtrl::FormatVCentre);
        }
        // AppendRow counts the fixed header row, so the first data row is 1 and its item data is
        // 0.
        grid.SetItemData(row, 0, row - 1);
        if (&grid == &connected)
            grid.SetItemImage(row, 1, state);
        grid.SetItemText(row, 2, name);
        // -1 leaves the lock cell without an image for open networks.
        grid.SetItemImage(row, 3, secured ? 4 : -1);
        grid.SetItemImage(row, 4, signal);
        grid.SetItemImage(row, 5, 5);
        grid.SetRowHeight(row, settings.gridRowHeight);
    }

    CImageList icons;
    CGridCtrl connected;
    CGridCtrl list;
};

} // namespace

void PhotographStationPieces(CUiDriver& driver, const std::string& templates,
                             const std::function<void(CWindow&, const std::string&)>& save)
{
    // Written before Create so the dialog finds template 9901; the grid rectangles stand where the
    // station panel's template puts them.
    std::ofstream(templates + "Dialog9901.ini") << "[Dialog]\nSize=182,234\nStyle=popup\n"
                                                   "[Control1]\nId=1010\nClass=MFCGridCtrl\nRect=0,31,182,20\n"
                                                   "[Control2]\nId=1011\nClass=MFCGridCtrl\nRect=0,73,182,125\n";
    CListPicture picture;
    picture.Create();
    picture.Show(true);
    driver.RunFor(100ms);
    save(picture, "grid-networks");
    // y = 31 × 2 + 15 = 77 in list coordinates, in the list's third row if rows are 31 high.
    driver.MoveMouse(picture.list, {100, 31 * 2 + 15});
    save(picture.list, "grid-networks-hover");
    // The list gets focus before the wheel is turned over it.
    picture.list.SetFocus();
    driver.Wheel(picture.list, {100, 15}, -1);
    save(picture.list, "grid-networks-scrolled");
    // The long name, cut by its column, whole in the tip.
    driver.MoveMouse(picture.list, {120, 31 * 2 + 15});
    // Half a second of virtual time lets the tip appear before it is photographed.
    driver.RunFor(500ms);
    save(picture.list.titleTip, "grid-networks-tip");
    picture.Show(false);

    // Taken before the first tick, so no kind has ended yet.
    struct Kind {
        int kind;
        const char* name;
    };
    for (Kind kind : {Kind{WaitShifting, "busy-shifting"}, {WaitSharing, "busy-sharing"},
                      {WaitConnecting, "busy-connecting"}, {WaitStarting, "busy-starting"},
                      {WaitClosing, "busy-closing"}}) {
        // The loop variable `kind` is captured by reference; this holds because the timer fires
        // during DoModal, before the iteration ends.
        CChangeWaitDlg busy(120, kind.kind);
        driver.After(500ms, [&] {
            save(busy, kind.name);
            busy.EndDialog(CDialog::ResultCancel);
        });
        busy.DoModal();
    }
}

void PhotographStationWindows(CUiDriver& driver, CApplicationDlg& window, CRecordingDriverLibrary& library,
                              const std::function<void(CWindow&, const std::string&)>& save)
{
    CModeDlg& panel = window.stationPanel;
    CAdapterWirelessZadidar& adapter = App().adapter;
    // Each dialog is photographed from inside its own loop.
    auto modal = [&](CDialog& dialog, const std::string& name, const std::function<void()>& act) {
        // `act` runs first, then 100 ms pass so its effects are drawn before the picture is taken.
        driver.After(300ms, [&, name] {
            if (act)
                act();
            driver.RunFor(100ms);
            save(dialog, name);
            dialog.EndDialog(CDialog::ResultCancel);
        });
        dialog.DoModal();
    };

    window.OnCommand(1005);
    // A scan is started only if the panel is not already scanning.
    if (!panel.scanning)
        panel.StartScan();
    driver.RunFor(1000ms);
    save(window, "station-scanning");
    driver.RunFor(20000ms);
    save(window, "station-list");

    // A copy of the first scanned network, reused for the password dialogs and for connecting
    // later.
    const NetworkRecord home = panel.scanSnapshot.records[0];
    CModeConnectDlg details(panel.MakeNetworkSummary(0), &window);
    modal(details, "station-network-details", nullptr);

    // The list as it marks the bands NetworkManager tells: the first network
    // on 5 GHz, the second on 6 GHz, the others on 2.4 GHz.
    const SurveyBuffer heard = panel.scanSnapshot;
    // Every counted record is first set to 2.4 GHz, then the first two are overridden.
    for (int i = 0; i < panel.snapshotCount; ++i)
        panel.scanSnapshot.records[i].band = Band24;
    panel.scanSnapshot.records[0].band = Band5;
    panel.scanSnapshot.records[0].channel = 36;
    panel.scanSnapshot.records[1].band = Band6;
    panel.scanSnapshot.records[1].channel = 5;
    // Rows are rebuilt from the edited snapshot; nothing is scanned again.
    panel.BuildNetworkRows(nullptr);
    save(window, "station-list-bands");
    CModeConnectDlg bandDetails(panel.MakeNetworkSummary(0), &window);
    modal(bandDetails, "station-network-details-band", nullptr);
    panel.scanSnapshot = heard;
    panel.BuildNetworkRows(nullptr);
    // The flag selects the failed-attempt form of the same prompt, shot next.
    CModeConnectAckDlg ask(u"Cafe Amsel Guest", false, &window);
    modal(ask, "station-connect-open", nullptr);
    CModeConnectAckDlg askAgain(u"Cafe Amsel Guest", true, &window);
    modal(askAgain, "station-connect-open-failed", nullptr);

    NetworkDescription description = {};
    // snprintf with "%s" truncates to the buffer and always terminates it.
    std::snprintf(description.ssid, sizeof description.ssid, "%s", home.ssid);
    description.securityKind = 4;
    CModePasswordDlg password(&description, &window);
    modal(password, "station-password", nullptr);
    CModePasswordDlg refused(&description, &window);
    // The message-box check is queued before the click, so it still runs if the click opens a box
    // that holds the loop; if no window 65535 exists, nothing is saved.
    modal(refused, "station-password-refused-key", [&] {
        driver.Type(refused.passwordEdit, u"short");
        driver.After(300ms, [&] {
            if (CDialog* box = driver.FindWindow(65535)) {
                save(*box, "station-password-message");
                box->EndDialog(CDialog::ResultOk);
            }
        });
        driver.Click(refused.okButton);
    });
    // Prefilled and marked as a retry, with a passphrase; the act clicks the show button so the
    // key is visible.
    description.prefilled = 1;
    description.retryAfterFailure = 1;
    std::snprintf(description.passphrase, sizeof description.passphrase, "%s", "wrong horse battery");
    CModePasswordDlg retry(&description, &window);
    modal(retry, "station-password-retry", [&] { driver.Click(retry.showButton); });

    NetworkDescription wep = {};
    std::snprintf(wep.ssid, sizeof wep.ssid, "%s", "Workshop WEP");
    wep.securityKind = 2;
    wep.prefilled = 1;
    wep.wepKeyIndex = 3;
    wep.wepAuthentication = 1;
    // Index 3 selects which of the key texts holds the key, matching wepKeyIndex.
    std::snprintf(wep.wepKeyText[3], sizeof wep.wepKeyText[3], "%s", "OldPrinter!13");
    CModePasswordDlg wepPassword(&wep, &window);
    modal(wepPassword, "station-password-wep", nullptr);

    // Enterprise sign-in: a new PEAP network, a saved TTLS one whose password
    // the network manager keeps, TLS after a failed try, and the questions
    // before connecting without checking the server and with a domain that
    // names no server.
    EapSettings peap;
    peap.serverCheck = CheckSystemCas;
    CModeEnterpriseDlg enterprise(u"eduroam", &peap, false, false, &window);
    modal(enterprise, "station-enterprise-peap", [&] {
        driver.Type(enterprise.identityEdit, u"ana.lindqvist@example.edu");
        driver.Type(enterprise.anonymousEdit, u"anonymous@example.edu");
        driver.Type(enterprise.passwordEdit, u"correct horse");
        driver.Type(enterprise.domainEdit, u"radius.example.edu");
    });
    EapSettings ttls;
    ttls.method = EapTtls;
    ttls.inner = InnerPap;
    ttls.identity = "ana.lindqvist";
    ttls.serverCheck = CheckCaFile;
    ttls.caCertificate = "/etc/ssl/certs/Example_Root_CA.pem";
    ttls.domain = "wifi.example.com";
    CModeEnterpriseDlg enterpriseSaved(u"Rosewood Office", &ttls, false, true, &window);
    modal(enterpriseSaved, "station-enterprise-ttls", nullptr);
    EapSettings tls;
    tls.method = EapTls;
    tls.identity = "ana.lindqvist";
    tls.clientCertificate = "/home/ana/certs/ana.crt";
    tls.privateKey = "/home/ana/certs/ana.key";
    tls.serverCheck = CheckSystemCas;
    tls.domain = "wifi.example.com";
    CModeEnterpriseDlg enterpriseRetry(u"Rosewood Office", &tls, true, false, &window);
    modal(enterpriseRetry, "station-enterprise-tls", nullptr);
    EapSettings unchecked;
    unchecked.identity = "ana.lindqvist@example.edu";
    unchecked.password = "correct horse";
    unchecked.serverCheck = CheckNothing;
    CModeEnterpriseDlg enterpriseUnchecked(u"eduroam", &unchecked, false, false, &window);
    // Clicking OK without a server check opens the risk question, which is saved and cancelled;
    // the enterprise dialog itself is then saved by the helper.
    modal(enterpriseUnchecked, "station-enterprise-unchecked", [&] {
        driver.After(300ms, [&] {
            if (CDialog* risk = driver.FindWindow(CModeRiskDlg::templateId)) {
                save(*risk, "station-enterprise-no-check");
                risk->EndDialog(CDialog::ResultCancel);
            }
        });
        driver.Click(enterpriseUnchecked.okButton);
    });
    EapSettings wide = unchecked;
    wide.serverCheck = CheckSystemCas;
    wide.domain = "com";
    CModeEnterpriseDlg enterpriseWide(u"eduroam", &wide, false, false, &window);
    // Built by hand rather than with the helper: only the risk dialog is photographed, and the
    // enterprise dialog is ended in the same callback, 300 ms after the click.
    driver.After(300ms, [&] {
        driver.After(300ms, [&] {
            if (CDialog* risk = driver.FindWindow(CModeRiskDlg::templateId)) {
                save(*risk, "station-enterprise-wide-domain");
                risk->EndDialog(CDialog::ResultCancel);
            }
            enterpriseWide.EndDialog(CDialog::ResultCancel);
        });
        driver.Click(enterpriseWide.okButton);
    });
    enterpriseWide.DoModal();

    NetworkDescription manual = {};
    CModeAddDlg add(&manual, &window);
    modal(add, "station-manual-add", nullptr);
    // The WEP description is reused with the retry flag and a new name for the manual-add retry
    // picture.
    wep.retryAfterFailure = 1;
    std::snprintf(wep.ssid, sizeof wep.ssid, "%s", "Basement Lab");
    CModeAddDlg addAgain(&wep, &window);
    modal(addAgain, "station-manual-add-retry", nullptr);
    // The override lasts only for the dialog below; overrides and recorded calls are both cleared
    // afterwards.
    library.OverrideResult("RT_GetSecuritySupport", SupportsSae | SupportsOwe | SupportsEnterprise);
    NetworkDescription hidden = {};
    CModeAddDlg addEnterprise(&hidden, &window);
    modal(addEnterprise, "station-manual-add-enterprise", [&] {
        driver.Type(addEnterprise.ssidEdit, u"Archive");
        // Picks the second-to-last security entry, however many the list holds.
        driver.Choose(addEnterprise.securityList, addEnterprise.securityList.ItemCount() - 2);
    });
    library.ClearOverrides();
    library.ClearCalls();

    // Connected: the row above the list, and its details.
    NetworkDescription key = {};
    std::snprintf(key.ssid, sizeof key.ssid, "%s", home.ssid);
    key.securityKind = 4;
    std::snprintf(key.passphrase, sizeof key.passphrase, "%s", "correct horse battery");
    // The length is stored beside the passphrase; it is computed from the buffer after snprintf,
    // so it matches what was copied.
    key.passphraseLength = uint32_t(std::strlen(key.passphrase));
    adapter.ConnectToNetwork(home, key);
    driver.RunFor(8000ms);
    save(window, "station-connected");
    CModeDisconnectDlg connection(&window);
    modal(connection, "station-connection-details", nullptr);
    adapter.Disconnect();
    driver.RunFor(4000ms);

    // The radio off: "Closing..." for 4 s, then the emptied panel.
    driver.After(1500ms, [&] {
        if (CDialog* busy = driver.FindWindow(CChangeWaitDlg::templateId))
            save(*busy, "station-radio-closing");
    });
    driver.Click(panel.radioButton);
    driver.RunFor(1000ms);
    save(window, "station-radio-off");
    // The main window is hidden at the end; main shows it again before the next pictures.
    window.Show(false);
}
