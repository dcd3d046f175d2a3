/*
 * Drives the WPS window's progress panel, which switches between a waiting animation and a result
 * picture under a coloured headline. OnInitDialog styles the texts, starts the animation and
 * leaves the panel showing a push-button failure. ShowWpsResult picks which of the animation,
 * result picture and reason are visible from `display`. It then picks the reason text from `view`
 * and `status`.
 */
#include "ui/wps/CWpsConnectDlg.h"

#include "shell/CApplicationApp.h"
#include "ui/shared/WindowTexts.h"

namespace {
// The view number the parent passes for push-button mode; every other view gets the PIN reason.
constexpr int pushButtonView = 1;
}

CWpsConnectDlg::CWpsConnectDlg(CWindow* parent) : CTDialog(templateId, parent)
{
    Bind(1017, headline);
    Bind(1059, reason);
    Bind(1092, router);
    Bind(1093, card);
    Bind(1094, result);
    Bind(1058, animation);
}

bool CWpsConnectDlg::OnInitDialog()
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    TranslateWindow(*this, app.language);
    SetBackground(app.skin.wpsChildBack);
    card.SetImages(app.skin.wpsCard, app.skin.wpsCard, app.skin.wpsCard);
    router.SetImages(app.skin.wpsRoute, app.skin.wpsRoute, app.skin.wpsRoute);
    ApplyTextStyle(reason, settings.textRedColor, settings);
    // Two pixels under the other texts, the longest reason fits the part's width.
    reason.SetFont(settings.staticFontHeight - 2, settings.fontName, settings.staticFontWeight);
    reason.alignment = 4;
    ApplyTextStyle(headline, settings.textBlackColor, settings);
    headline.alignment = 4;
    if (animation.LoadFile(app.skin.wpsConnectWait))
        animation.Play();
    // The animation keeps playing while hidden; ShowWpsResult makes it visible only for
    // WpsDisplayWaiting.
    animation.Show(false);
    ShowWpsResult(2, 1, WpsDisplayFailure);
    return true;
}

void CWpsConnectDlg::ShowWpsResult(int status, int view, int display)
{
    CApplicationApp& app = App();
    const CSettings& settings = app.settings;
    Colour colour = settings.textBlackColor;
    const char16_t* text = u"Connecting...";
    animation.Show(display == WpsDisplayWaiting);
    result.Show(display != WpsDisplayWaiting);
    reason.Show(display == WpsDisplayFailure || display == WpsDisplayOverlap);
    if (display == WpsDisplaySuccess) {
        result.SetImages(app.skin.wpsConnectSuccess, "", "");
        colour = settings.textGreenColor;
        text = u"Connected";
    } else if (display != WpsDisplayWaiting) {
        result.SetImages(app.skin.wpsConnectFailure, "", "");
        colour = settings.textRedColor;
        text = u"Connection failed";
        // Example: view 1 with status 2 asks to check the WPS status, view 1 with status 3 reports
        // the push-button overlap, and view 2 or 3 asks about the PIN whatever the status.
        const char16_t* why = view != pushButtonView ? u"Please check the PIN code"
                              : status == 2      ? u"Please check the WPS status"
                                                 : u"Multiple device PBC connection leads to failure";
        reason.SetText(app.language.Text(why));
    }
    headline.normalColor = headline.hoverColor = headline.pressedColor = colour;
    headline.SetText(app.language.Text(text));
    Invalidate();
}
