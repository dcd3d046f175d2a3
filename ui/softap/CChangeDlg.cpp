/*
 * Runs the SoftAP panel: a state picture, the sharing result, a count line, and one of three pages
 * built and placed below them. ShowState sets these for a SoftApPanelState, and ShowSubPanel picks
 * the page. ShowShifting swaps the picture for an animation while a shift runs. The client timer
 * reads the adapter's station list into roster only while the adapter is ready, in SoftAP mode and
 * on its active tab. The count opens the client popup only in the running state.
 */
#include "ui/softap/CChangeDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/framework/CUi.h"
#include "ui/shared/ModalPopup.h"
#include "ui/shared/WindowTexts.h"
#include "ui/softap/CChangeClientsDlg.h"

using namespace std::chrono_literals;

CChangeDlg::CChangeDlg(CWindow* parent, CSoftApOwner& owner)
    : CTDialog(templateId, parent), shiftPanel(this, owner), retryPanel(this, owner), settingsPanel(this)
{
    Bind(countId, countText);
    Bind(1017, resultText);
    Bind(1089, picture);
    Bind(1103, shiftAnimation);
}

bool CChangeDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    SetBackground(app.skin.changeBack);
    // Each page is created once here, placed at subPanelTop under the count and hidden;
    // ShowSubPanel later shows at most one.
    for (CTDialog* page : std::initializer_list<CTDialog*>{&shiftPanel, &retryPanel, &settingsPanel}) {
        page->Create();
        const CSize size = page->ClientSize();
        page->Move({0, subPanelTop, size.width, size.height});
        page->Show(false);
    }
    ApplyTextStyle(countText, settings.textBlackColor, settings);
    countText.alignment = 4;
    countText.SetFont(settings.btnFontHeight, countText.fontFace, countText.fontWeight);
    ApplyTextStyle(resultText, settings.textGreenColor, settings);
    // It is read and played only once shown: a hidden animation would hold
    // its frames and wake the program ten times a second for nothing.
    shiftAnimation.Show(false);
    tips.Create(*this);
    tips.SetDelay(500ms);
    tips.AddTool(countText, u"");
    countText.MakeClickable();
    ShowState(app.currentMode);
    return true;
}

void CChangeDlg::ShowState(int state)
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    const CLanguageCatalog& language = app.language;
    // The access point came up, went down or the mode shifted: whoever was on
    // it before counts from when the list next shows it.
    roster.clients.clear();
    // Outside 0 to 3, the picture, animation, cursor and tip keep what they had, the texts are
    // left alone, and ShowSubPanel hides every page.
    if (state >= PanelApDown && state <= PanelOfferStation) {
        // Indexed by the state: the failure picture for the access point down, the Wi-Fi picture
        // for up and for offering Station, and the mode picture for offering SoftAP.
        const std::string* images[] = {&app.skin.changeFailure, &app.skin.changeWifi, &app.skin.changeMode,
                                       &app.skin.changeWifi};
        picture.SetImages(*images[state], "", "");
        shiftAnimation.Show(false);
        shiftAnimation.Stop();
        picture.Show(true);
        // Only the running access point's count opens the list of its clients.
        const bool clientsShown = state == PanelApUp;
        countText.cursor = clientsShown ? CTPngFace::CursorHand : CTPngFace::CursorNone;
        countText.SetHandCursor(clientsShown);
        countOpensList = clientsShown;
        tips.UpdateTipText(countText, clientsShown ? language.Text(u"Show the connected devices") : u"");
    }
    switch (state) {
    case PanelApDown:
        ApplyTextStyle(resultText, settings.textRedColor, settings);
        resultText.alignment = 4;
        resultText.SetText(language.Text(u"Sharing failure"));
        resultText.Show(true);
        countText.Show(false);
        break;
    case PanelApUp:
        ApplyTextStyle(resultText, settings.textGreenColor, settings);
        resultText.alignment = 4;
        resultText.SetText(language.Text(u"Sharing success"));
        resultText.Show(true);
        ShowClientCount(0);
        countText.Show(true);
        break;
    case PanelOfferSoftAp:
    case PanelOfferStation:
        resultText.Show(false);
        // The current mode is named here: offering SoftAP means the adapter is now in Station
        // mode, and the other way round.
        countText.SetText(language.Text(state == PanelOfferSoftAp ? u"Current Mode: Station Mode"
                                                                  : u"Current Mode: SoftAP Mode"));
        countText.Show(true);
        break;
    default:
        break;
    }
    ShowSubPanel(state);
}

void CChangeDlg::ShowSubPanel(int state)
{
    for (CWindow* page : std::initializer_list<CWindow*>{&shiftPanel, &retryPanel, &settingsPanel})
        page->Show(false);
    switch (state) {
    case PanelApDown:
        retryPanel.Show(true);
        break;
    case PanelApUp:
        settingsPanel.Show(true);
        settingsPanel.LoadSettings();
        break;
    case PanelOfferSoftAp:
    case PanelOfferStation:
        shiftPanel.SetShiftKind(state);
        shiftPanel.Show(true);
        break;
    default:
        break;
    }
}

void CChangeDlg::ShowShifting()
{
    CApplicationApp& app = App();
    ApplyTextStyle(resultText, app.settings.textBlackColor, app.settings);
    resultText.alignment = 4;
    resultText.SetText(app.language.Text(u"Shifting..."));
    resultText.Show(true);
    // The animation file is read on the first shift only and kept afterwards; ShowState hides and
    // stops the animation again.
    if (!shiftAnimation.ready)
        shiftAnimation.LoadFile(app.skin.changeShift);
    shiftAnimation.Show(true);
    if (!shiftAnimation.IsPlaying())
        shiftAnimation.Play();
    picture.Show(false);
}

void CChangeDlg::ShowClientCount(int count)
{
    std::u16string text = App().language.Text(u"Current Connection: %d");
    const std::size_t at = text.find(u"%d");
    if (at != std::u16string::npos) {
        const std::string number = std::to_string(count);
        // Each digit is widened to a char16_t: with 3 clients, "Current Connection: %d" becomes
        // "Current Connection: 3".
        text.replace(at, 2, std::u16string(number.begin(), number.end()));
    }
    countText.SetText(text);
}

void CChangeDlg::RestartClientTimer()
{
    KillTimer(clientTimer);
    SetTimer(clientTimer, 1000ms);
}

void CChangeDlg::ShowAccessPointUp()
{
    ShowState(PanelApUp);
    RestartClientTimer();
}

std::vector<StationEntry> CChangeDlg::ReadClients()
{
    std::vector<StationEntry> clients;
    App().adapter.RefreshStationList(clients);
    // The list goes to the roster with the current time, and the client popup measures each
    // client's time against the since values the roster keeps.
    roster.Update(clients, CUi::Instance().Clock().Now());
    return clients;
}

void CChangeDlg::OnTimer(int timerId)
{
    if (timerId != clientTimer)
        return;
    const CApplicationApp& app = App();
    // In any other case the tick does nothing, so a hidden panel, a panel outside SoftAP mode or
    // an adapter that is not ready leaves the count as it is.
    if (app.shownAdapterState != AdapterReady || app.currentMode != ModeSoftAp || !app.softApTabActive)
        return;
    ShowClientCount(int(ReadClients().size()));
}

void CChangeDlg::OnCommand(int commandId)
{
    if (commandId == countId && countOpensList)
        ShowClientList();
    else
        CTDialog::OnCommand(commandId);
}

void CChangeDlg::ShowClientList()
{
    // Parented to the top-level window and run modally; while it is open, its own refresh reads
    // the clients through this panel.
    CChangeClientsDlg list(*this, TopLevel());
    RunModalPopup(list);
}
