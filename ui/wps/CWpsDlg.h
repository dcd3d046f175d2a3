#pragma once

#include <string>

#include "adapter/WpsRequest.h"
#include "ui/controls/CTButtonPng.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/framework/CRadioButton.h"
#include "ui/framework/Geometry.h"
#include "ui/shared/CTDialog.h"
#include "ui/wps/CWpsConnectDlg.h"
#include "ui/wps/CWpsPinDlg.h"

// The WPS window: the WPS modes as radio buttons, a Connect button that
// starts the adapter's WPS engine, and below them the PIN part or the
// progress part. Once a second it reads the engine's status, and gives up
// after 120 seconds. Closing it stops an attempt that still runs.
class CWpsDlg : public CTDialog {
public:
    static constexpr int templateId = 139;
    static constexpr int pollTimer = 1000;

    // Looks of the Connect button
    enum ConnectLook { LookConnect = 0, LookCancel = 1, LookBack = 2 };

    // `wpsAvailable`: station mode with the radio shown on.
    CWpsDlg(bool wpsAvailable, CWindow* parent);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;
    void OnTimer(int timerId) override;
    void OnDestroy() override;

    void ShowModeArea(int view);
    void SetConnectLook(int look);
    void GeneratePin();
    bool BuildWpsRequest(WpsRequest& request);
    bool VerifyPin(const std::string& pin);

    CTStaticPng wpsLabel;
    CTButtonPng switchButton;
    CTStaticPng selectText;
    CRadioButton modeRadios[3];
    CTStaticPng modeTexts[3];
    CTButtonPng connectButton;

    bool wpsAvailable;
    int modeIndex = 0;
    int modeView = 1;
    bool wpsRunning = false;
    int wpsSeconds = 120;
    bool switchOn = true;
    CRect connectRect;
    CWpsConnectDlg connectPanel;
    CWpsPinDlg pinPanel;

private:
    void OnConnect();
    void EnableRadios(bool enable);
    void PollWps();
    void PlaceConnect(int down);
};
