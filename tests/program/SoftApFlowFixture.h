#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "tests/program/ProgramFixture.h"
#include "ui/softap/CChangeDlg.h"
#include "ui/softap/CChangeWifiDlg.h"

// The SoftAP tab driven with the mouse, the whole program in virtual time:
// the shift, the panel's result, the access point's settings editor.
inline const char SoftApRoot[] = "Software\\Kavlo\\Zarnwell";

class SoftApFlowFixture : public ProgramFixture {
protected:
    explicit SoftApFlowFixture(uint32_t locale = 1033, const std::string& networkManagerWorld = "")
        : ProgramFixture(locale, networkManagerWorld)
    {
    }
    SoftApFlowFixture(uint32_t locale, const OnRealNetworkManager& real) : ProgramFixture(locale, real) {}

    CApplicationApp& app = program->app; // the first program's: a test that starts another reads program->app
    CChangeDlg& Panel() { return window->softApPanel; }
    CChangeDlg& StationTabPanel() { return window->stationSoftApPanel; }
    CAdapterWirelessZadidar& Adapter() { return program->app.adapter; }

    // Runs `action` once `ready` holds, looking every 250 ms from `after` on,
    // for at most three minutes.
    void When(std::chrono::milliseconds after, std::function<bool()> ready, std::function<void()> action,
              int looks = 720)
    {
        driver->After(after, [this, ready, action, looks] {
            if (ready())
                action();
            else if (looks > 0)
                When(std::chrono::milliseconds(250), ready, action, looks - 1);
            else
                ADD_FAILURE() << "never ready";
        });
    }
    // The SoftAP tab, then its shift button, as a person clicks them.
    void ShiftToSoftAp()
    {
        driver->Click(window->softApTabButton);
        ASSERT_TRUE(Panel().shiftPanel.IsVisible());
        ASSERT_EQ(Panel().shiftPanel.shiftButton.Text(), u"Shift to SoftAP Mode");
        driver->Click(Panel().shiftPanel.shiftButton);
    }
    bool ShowsSuccess() { return Panel().resultText.IsVisible() && Panel().resultText.Text() == u"Sharing success"; }
    bool ShiftRunning() { return !window->softApTabButton.IsEnabled(); }
    std::string Passphrase() { return Adapter().SoftApProfile().passphrase; }
    void End() { window->EndDialog(CDialog::ResultCancel); }
    void StoreSoftApMode()
    {
        ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, SoftApRoot));
        ASSERT_TRUE(registry.SetNumber(HiveLocalMachine, SoftApRoot, "NetworkMode", 1));
    }
    CChangeWifiDlg& Editor() { return Panel().settingsPanel; }
    // Typed as keys where the test keyboard has them; Chinese as an input method commits it.
    void Retype(CWindow& edit, const std::u16string& text)
    {
        edit.SetText(u"");
        if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80; }))
            driver->Type(edit, text);
        else
            edit.SetText(text);
    }
    // Runs the shift and `action` once the access point is up and shown.
    void OnceUp(std::function<void()> action)
    {
        At(std::chrono::milliseconds(16000), [this, action] {
            ShiftToSoftAp();
            When(std::chrono::milliseconds(1), [this] { return ShowsSuccess() && !ShiftRunning(); }, action);
        });
    }
};
