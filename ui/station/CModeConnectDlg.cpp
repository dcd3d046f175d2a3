/*
 * Shows a scanned network's details before connecting: the constructor binds labels and values,
 * OnInitDialog fills them from the summary copied at construction and adds two tooltips, and
 * Connect, Enter, Escape or the close button end it.
 */
#include "ui/station/CModeConnectDlg.h"

#include <cstring>

#include "platform/CodePage.h"
#include "shell/CApplicationApp.h"
#include "ui/shared/DialogLooks.h"
#include "ui/shared/ShownTexts.h"

using namespace std::chrono_literals;

namespace {
constexpr int commandConnect = 1055;
}

CModeConnectDlg::CModeConnectDlg(const NetworkSummary& summary, CWindow* parent)
    : CTDialog(templateId, parent), summary(summary)
{
    BindTitleBar();
    // labels[i] is bound to labelIds[i].
    const int labelIds[4] = {1018, 1065, 1067, 1069};
    for (int i = 0; i < 4; ++i)
        Bind(labelIds[i], labels[i]);
    Bind(1027, ssid);
    Bind(1066, security);
    Bind(1068, channel);
    Bind(1087, signal);
    Bind(commandConnect, connectButton);
}

bool CModeConnectDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    InitSkinnedWindow(app.skin.aboutBack);
    for (CTStaticPng& label : labels)
        StyleText(label, settings.textBlackColor, 6);
    for (CTStaticPng* value : {&ssid, &security, &channel})
        StyleText(*value, settings.textBlackColor, 5);
    // Only the SSID value gets alignment 0; the other values keep their style's alignment.
    ssid.alignment = 0;
    StyleButton(connectButton, app.skin.btnOkLong, settings.textWhiteColor);

    // The SSID is read from its fixed field, at most sizeof bytes, in the local code page, and
    // reused as the SSID tooltip.
    const std::u16string name = LocalText(summary.ssid, sizeof summary.ssid);
    ssid.SetText(name);
    security.SetText(LocalText(summary.securityName, sizeof summary.securityName));
    channel.SetText(ChannelText(summary.channel, summary.band));
    // Signal is a picture chosen by quality, with an accessible name giving the same level as
    // text.
    signal.SetImages(app.skin.SignalPicture(summary.quality), "", "");
    signal.SetAccessibleName(SignalName(summary.quality));
    tips.Create(*this);
    // Tooltips appear after half a second.
    tips.SetDelay(500ms);
    tips.AddTool(ssid, name);
    // The signal tooltip gives the quality as a percent, e.g. 73 gives "73%".
    tips.AddTool(signal, Utf8ToUtf16(std::to_string(summary.quality) + "%"));
    return true;
}

void CModeConnectDlg::OnCommand(int commandId)
{
    if (commandId == commandConnect)
        EndDialog(ResultOk);
    else if (commandId == closeId)
        EndDialog(ResultCancel);
}

bool CModeConnectDlg::PreTranslateKey(int key)
{
    if (key == KeyReturn)
        EndDialog(ResultOk);
    else if (key == KeyEscape)
        EndDialog(ResultCancel);
    return CTDialog::PreTranslateKey(key);
}
