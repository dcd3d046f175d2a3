#pragma once

#include "ui/controls/CTButtonPng.h"
#include "ui/shared/CTDialog.h"
#include "ui/softap/CSoftApOwner.h"

// The page under a failed access point: "Retry" starts the adapter's retry
// and waits for it in the busy panel; on success the SoftAP panel shows the
// running access point.
class CChangeRetryDlg : public CTDialog {
public:
    static constexpr int templateId = 133;
    static constexpr int retryButtonId = 1016;

    CChangeRetryDlg(CWindow* parent, CSoftApOwner& owner);

    bool OnInitDialog() override;
    void OnCommand(int commandId) override;

    CTButtonPng retryButton;

private:
    CSoftApOwner& owner;
};
