/*
 * Runs the WPS window. The radios choose a mode, OnCommand shows the matching sub-panel and shifts
 * the Connect button, and OnConnect either builds and starts a request or stops the current one.
 * While an attempt runs, a one-second timer calls PollWps, which reads the adapter's wpsStatus and
 * counts wpsSeconds down. OnConnect sets wpsRunning and blocks the adapter's scans on start, and
 * undoes both on the next press. OnDestroy stops an attempt that is unfinished and allows scans
 * again.
 */
#include "ui/wps/CWpsDlg.h"

#include <cstring>

#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/ShownTexts.h"
#include "ui/shared/WindowTexts.h"

using namespace std::chrono_literals;

namespace {

constexpr int commandSwitch = 1046;
constexpr int commandConnect = 1055;
constexpr int radioIds[3] = {1047, 1048, 1051};
constexpr int textIds[3] = {1052, 1053, 1054};
// Polls allowed before a quiet attempt is shown as failed; at one poll per 1000 ms that is about
// 120 seconds.
constexpr int wpsSecondsLimit = 120;
// The sub-panels lie 1 pixel in from the left and this far down; below one,
// the button keeps a gap of 7 pixels from its edge.
constexpr int pagesTop = 272;
// Extra drop of the Connect button while the PIN panel is shown.
constexpr int pinPageDrop = 48;
// Extra drop of the Connect button while the progress panel is shown.
constexpr int progressPageDrop = 96;

} // namespace

CWpsDlg::CWpsDlg(bool wpsAvailable, CWindow* parent)
    : CTDialog(templateId, parent), wpsAvailable(wpsAvailable), connectPanel(this), pinPanel(this)
{
    BindTitleBar();
    Bind(1050, wpsLabel);
    Bind(commandSwitch, switchButton);
    Bind(1049, selectText);
    for (int i = 0; i < 3; ++i) {
        Bind(radioIds[i], modeRadios[i]);
        Bind(textIds[i], modeTexts[i]);
    }
    Bind(commandConnect, connectButton);
}

bool CWpsDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.wpsBack);
    // Both sub-panels are created hidden at the same spot under the radios; their template sizes
    // are in dialog units and are converted to pixels here.
    for (CTDialog* page : {static_cast<CTDialog*>(&connectPanel), static_cast<CTDialog*>(&pinPanel)}) {
        page->Create();
        const CSize size = page->Template().size;
        page->Move({1, pagesTop, DluToPixelsX(size.width), DluToPixelsY(size.height)});
        page->Show(false);
    }
    ApplyTextStyle(wpsLabel, settings.textBlackColor, settings);
    ApplyTextStyle(selectText, settings.textBlackColor, settings);
    for (CTStaticPng& text : modeTexts)
        StyleText(text, settings.textBlackColor, 0);
    SetConnectLook(LookConnect);
    switchButton.SetImages(switchOn ? app.skin.btnOn : app.skin.btnOff, "", "");
    switchButton.Enable(false);
    switchButton.Show(false);
    // The template position of Connect is kept as the base that PlaceConnect offsets from, so
    // repeated moves do not add up.
    connectRect = connectButton.Rect();
    modeRadios[0].SetCheck(true);
    if (!wpsAvailable) {
        EnableRadios(false);
        connectButton.Enable(false);
    }
    // Entering the router's PIN here is not offered.
    modeRadios[2].Show(false);
    modeTexts[2].Show(false);
    return true;
}

void CWpsDlg::OnDestroy()
{
    CAdapterWirelessZadidar& adapter = App().adapter;
    // An attempt started here may not have begun yet (still idle); one the
    // engine has ended needs no stop.
    const int status = adapter.wpsStatus;
    if (status == WpsRunning || (wpsRunning && status == WpsIdle))
        adapter.StopWps();
    adapter.scanAllowed = true;
    CTDialog::OnDestroy();
}

void CWpsDlg::PlaceConnect(int down)
{
    CRect rect = connectRect;
    rect.y += down;
    connectButton.Move(rect);
}

// Views: 0 is the progress panel, 1 is push button with no panel, 2 shows the adapter PIN and 3
// the PIN edit. Both panels are hidden first, so at most one is visible.
void CWpsDlg::ShowModeArea(int view)
{
    connectPanel.Show(false);
    pinPanel.Show(false);
    switch (view) {
    case 0:
        PlaceConnect(progressPageDrop);
        connectPanel.Show(true);
        break;
    case 1:
        PlaceConnect(0);
        break;
    case 2:
    case 3:
        PlaceConnect(pinPageDrop);
        pinPanel.Show(true);
        pinPanel.SetEditMode(view == 3);
        break;
    default:
        break;
    }
}

void CWpsDlg::SetConnectLook(int look)
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    std::string image = app.skin.btnOkLong;
    Colour colour = settings.textWhiteColor;
    const char16_t* text = u"Connect";
    if (look == LookCancel || look == LookBack) {
        image = app.skin.btnCancelLong;
        colour = settings.textOrangeColor;
        text = look == LookCancel ? u"Cancel" : u"Back";
    }
    StyleButton(connectButton, image, colour, app.skin.btnCancelLongDisable);
    connectButton.SetText(app.language.Text(text));
    connectButton.Invalidate();
}

void CWpsDlg::GeneratePin()
{
    char pin[9] = {};
    App().adapter.GeneratePin(pin);
    pinPanel.SetPin(LocalText(pin, sizeof pin));
}

bool CWpsDlg::BuildWpsRequest(WpsRequest& request)
{
    // The last checked radio wins; if none is checked, modeIndex keeps its earlier value.
    for (int i = 0; i < 3; ++i)
        if (modeRadios[i].IsChecked())
            modeIndex = i;
    if (modeIndex == 0) {
        request.method = WpsPushButton;
        return true;
    }
    request.method = modeIndex == 1 ? WpsAdapterPin : WpsRouterPin;
    // The typed text counts only in edit mode; otherwise the generated PIN on display is used.
    const std::u16string text = pinPanel.pinEditMode ? pinPanel.pinEdit.Text() : pinPanel.pinText.text;
    char pin[sizeof request.pin] = {};
    // A PIN that does not fit is no PIN.
    if (!CopyLocal(text, pin, sizeof pin))
        pin[0] = '\0';
    // request.pin is filled even when verification then fails; OnConnect drops the request in that
    // case.
    memcpy(request.pin, pin, sizeof request.pin);
    return VerifyPin(pin);
}

bool CWpsDlg::VerifyPin(const std::string& pin)
{
    // Example: "1234" and "12345678" pass the length check and go on to the adapter's check, while
    // "123456" or an empty PIN gets the popup.
    if ((pin.size() == 4 || pin.size() == 8) && App().adapter.VerifyPin(pin.c_str()))
        return true;
    ShowMessagePopup(this, App().language.Text(u"Please input correct PIN Code!"));
    return false;
}

void CWpsDlg::EnableRadios(bool enable)
{
    for (CWindow& radio : modeRadios)
        radio.Enable(enable);
}

void CWpsDlg::OnConnect()
{
    CApplicationApp& app = App();
    CAdapterWirelessZadidar& adapter = app.adapter;
    if (!wpsRunning) {
        WpsRequest request = {};
        if (!BuildWpsRequest(request))
            return;
        wpsRunning = true;
        adapter.scanAllowed = false;
        adapter.StartWps(request);
        SetConnectLook(LookCancel);
        ShowModeArea(0);
        connectPanel.ShowWpsResult(0, 1, WpsDisplayWaiting);
        EnableRadios(false);
        wpsSeconds = wpsSecondsLimit;
        // Restarts the countdown at 120 and polls once a second until a result or a cancel kills
        // the timer.
        SetTimer(pollTimer, 1000ms);
        app.wpsListRefresh = 1;
        return;
    }
    // After a failure the button reads Back while wpsRunning is still true, so that press also
    // lands here, stopping the engine and restoring the chosen mode view.
    wpsRunning = false;
    KillTimer(pollTimer);
    adapter.StopWps();
    adapter.scanAllowed = true;
    SetConnectLook(LookConnect);
    ShowModeArea(modeView);
    connectButton.Show(true);
    EnableRadios(true);
}

void CWpsDlg::PollWps()
{
    const int status = App().adapter.wpsStatus;
    int display = -1;
    // On success the Connect button is hidden instead of turning to Back, and wpsRunning stays
    // true.
    if (status == WpsSucceeded) {
        connectPanel.ShowWpsResult(1, 1, WpsDisplaySuccess);
        SetConnectLook(LookConnect);
        EnableRadios(true);
        connectButton.Show(false);
        KillTimer(pollTimer);
        return;
    }
    if (status == WpsFailed)
        display = WpsDisplayFailure;
    else if (status == WpsOverlap)
        display = WpsDisplayOverlap;
    else if (--wpsSeconds <= 0)
        display = WpsDisplayFailure;
    if (display < 0)
        return;
    // The time limit reads as the engine's own failure.
    connectPanel.ShowWpsResult(display == WpsDisplayOverlap ? 3 : 2, modeView, display);
    SetConnectLook(LookBack);
    EnableRadios(true);
    KillTimer(pollTimer);
}

void CWpsDlg::OnTimer(int timerId)
{
    if (timerId == pollTimer)
        PollWps();
}

void CWpsDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case 1047:
        modeView = 1;
        ShowModeArea(1);
        connectButton.Show(true);
        break;
    case 1048:
    case 1051:
        // 1051 is the hidden third radio; its view 3 switches the PIN panel to the edit.
        modeView = commandId == 1048 ? 2 : 3;
        ShowModeArea(modeView);
        // A new PIN each time a PIN mode is chosen; SetPin also empties the edit.
        GeneratePin();
        connectButton.Show(true);
        break;
    case commandConnect:
        OnConnect();
        break;
    case closeId:
        EndDialog(ResultOk);
        break;
    default:
        break;
    }
}
