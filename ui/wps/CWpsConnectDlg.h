#pragma once

#include "ui/controls/CTPicture.h"
#include "ui/controls/CTStaticPng.h"
#include "ui/shared/CTDialog.h"

// What ShowWpsResult shows.
enum WpsDisplay { WpsDisplayWaiting = 0, WpsDisplaySuccess = 1, WpsDisplayFailure = 2, WpsDisplayOverlap = 3 };

// The WPS window's progress part: the router and the adapter, an animation
// while the attempt runs, then its result with the reason of a failure.
class CWpsConnectDlg : public CTDialog {
public:
    static constexpr int templateId = 141;

    explicit CWpsConnectDlg(CWindow* parent);

    bool OnInitDialog() override;

    // `status` 2 with the push-button view is a failure to find a partner,
    // any other status there an overlap; the PIN views fail on the PIN.
    void ShowWpsResult(int status, int view, int display);

    CTStaticPng headline;
    CTStaticPng reason;
    CTStaticPng router;
    CTStaticPng card;
    CTStaticPng result;
    CTPicture animation;
};
