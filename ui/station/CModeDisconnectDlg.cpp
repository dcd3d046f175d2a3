/*
 * Shows the current connection and offers Disconnect. OnInitDialog styles the controls, registers
 * three tooltips with empty text, refreshes once and starts a two-second timer; each Refresh reads
 * the adapter's connection details and rewrites every value and tooltip. lastSignal carries the
 * last nonzero quality from one refresh to the next. Disconnect or Enter end it with ResultOk,
 * Escape or the close button with ResultCancel.
 */
#include "ui/station/CModeDisconnectDlg.h"

#include <charconv>
#include <cstring>

#include "adapter/LinkState.h"
#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "shell/SecurityKindName.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ShownTexts.h"

using namespace std::chrono_literals;

namespace {
constexpr int commandDisconnect = 1075;

// "54.0 Mbps": one decimal place, with a point whatever the C library's locale.
std::u16string SpeedText(double mbps)
{
    char number[32] = {};
    // Fixed notation with one decimal: 54 gives "54.0" and 144.44 gives "144.4"; to_chars writes
    // no terminator, so the text runs to written.ptr.
    const auto written = std::to_chars(number, number + sizeof number - 1, mbps, std::chars_format::fixed, 1);
    return Utf8ToUtf16(std::string(number, written.ptr) + " Mbps");
}
} // namespace

CModeDisconnectDlg::CModeDisconnectDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    BindTitleBar();
    const int labelIds[8] = {1078, 1018, 1065, 1067, 1076, 1069, 1080, 1082};
    // labels[i] is bound to labelIds[i].
    for (int i = 0; i < 8; ++i)
        Bind(labelIds[i], labels[i]);
    Bind(1079, status);
    Bind(1027, ssid);
    Bind(1066, security);
    Bind(1068, channel);
    Bind(1077, speed);
    Bind(1087, signal);
    Bind(1081, ipAddress);
    Bind(1083, macAddress);
    Bind(commandDisconnect, disconnectButton);
}

bool CModeDisconnectDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.aboutBack);
    for (CTStaticPng& label : labels)
        StyleText(label, settings.textBlackColor, 6);
    for (CTStaticPng* value : {&status, &ssid, &security, &channel, &speed, &ipAddress, &macAddress})
        StyleText(*value, settings.textBlackColor, 5);
    ssid.alignment = 0;
    StyleButton(disconnectButton, app.skin.btnCancelLong, settings.textOrangeColor);
    tips.Create(*this);
    tips.SetDelay(500ms);
    // Registered with empty text; Refresh fills these, so it must run after them.
    tips.AddTool(ssid, u"");
    tips.AddTool(signal, u"");
    tips.AddTool(status, u"");
    // Runs once now so the values show before the first timer tick.
    Refresh();
    // Refreshes every two seconds while open; OnTimer reacts only to refreshTimer.
    SetTimer(refreshTimer, 2000ms);
    return true;
}

void CModeDisconnectDlg::Refresh()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    ConnectionDetails details = {};
    const int link = app.adapter.GetConnectionDetails(details);
    // A zero reading shows the last nonzero one instead: readings of 60 then 0 show 60 both times.
    if (details.quality != 0)
        lastSignal = details.quality;
    else
        details.quality = lastSignal;

    // A connection that ended while the dialog is open reads as no connection.
    const bool connected = IsLinked(link);
    // Not being linked counts as restricted, so the status reads "Restricted or no connection" in
    // orange.
    const bool restricted = details.restricted || !connected;
    const std::u16string statusText =
        app.language.Text(restricted ? u"Restricted or no connection" : u"Connected");
    // All three state colours are set so the status keeps its colour under hover and press.
    status.normalColor = status.hoverColor = status.pressedColor =
        restricted ? settings.textOrangeColor : settings.textGreenColor;
    status.SetText(statusText);
    // The SSID is shown even when not linked, from whatever the details hold.
    const std::u16string name = NetworkName(details.ssid, sizeof details.ssid);
    ssid.SetText(name);
    // When not linked, security, channel and speed are blank.
    security.SetText(connected ? SecurityKindName(app.language, details.securityKind) : u"");
    channel.SetText(connected ? ChannelText(details.channel, details.band) : u"");
    speed.SetText(connected ? SpeedText(details.rateMbps) : u"");
    signal.SetImages(app.skin.SignalPicture(details.quality), "", "");
    signal.SetAccessibleName(SignalName(details.quality));
    // Each fixed char field is read up to its first zero or its full size, so a field with no
    // terminator stays in bounds.
    ipAddress.SetText(Utf8ToUtf16(std::string(details.ipAddress, strnlen(details.ipAddress, sizeof details.ipAddress))));
    macAddress.SetText(Utf8ToUtf16(std::string(details.bssidText, strnlen(details.bssidText, sizeof details.bssidText))));
    tips.UpdateTipText(ssid, name);
    tips.UpdateTipText(signal, Utf8ToUtf16(std::to_string(details.quality) + "%"));
    tips.UpdateTipText(status, statusText);
    // The whole dialog repaints after every refresh.
    Invalidate();
}

void CModeDisconnectDlg::OnTimer(int timerId)
{
    if (timerId == refreshTimer)
        Refresh();
}

void CModeDisconnectDlg::OnCommand(int commandId)
{
    // Disconnect ends with ResultOk and close with ResultCancel; any other command is ignored.
    if (commandId == commandDisconnect)
        EndDialog(ResultOk);
    else if (commandId == closeId)
        EndDialog(ResultCancel);
}

bool CModeDisconnectDlg::PreTranslateKey(int key)
{
    // Enter and Escape end the dialog, and the key is still passed on to CTDialog.
    if (key == KeyReturn)
        EndDialog(ResultOk);
    else if (key == KeyEscape)
        EndDialog(ResultCancel);
    return CTDialog::PreTranslateKey(key);
}
