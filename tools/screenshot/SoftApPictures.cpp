/*
 * Drives the main window's SoftAP tab through a fixed script in virtual time and hands each look
 * to `save` under a name. The shift is started, the access point comes up and two simulated phones
 * join with its current passphrase. The settings editor is then shown in its edit, hidden and band
 * views, the last while the recording library answers the band query with 5 GHz support. Three
 * modal dialogs are each photographed from inside their own loop, and finally the Station tab's
 * offer is shot and a shift is run after every phone and connection is taken away.
 */
#include "SoftApPictures.h"

#include "adapter/driver_library/CRecordingDriverLibrary.h"
#include "shell/CApplicationApp.h"
#include "sim/CSimWorld.h"
#include "ui/CApplicationDlg.h"
#include "ui/framework/CUiDriver.h"
#include "ui/softap/CChangeClientsDlg.h"
#include "ui/softap/CChangeQrDlg.h"
#include "ui/softap/CChangeWifiHelpDlg.h"

using namespace std::chrono_literals;

namespace {

// Command ids passed to OnCommand to switch the main window's tab.
constexpr int stationTab = 1005;
constexpr int softApTab = 1006;

// Clicks the shift button of `panel` and lets the shift run to its end.
void Shift(CUiDriver& driver, CChangeDlg& panel)
{
    driver.Click(panel.shiftPanel.shiftButton);
    // Waits one second at a time while the adapter is switching or the panel still counts ticks,
    // but at most 130 s, so a shift that never ends cannot hang the tool.
    for (int second = 0; second < 130 && (App().adapter.modeSwitching || panel.shiftPanel.shiftTicks > 0); ++second)
        driver.RunFor(1000ms);
    driver.RunFor(1100ms);
}

void AddPhone(CSimWorld& world, const std::string& name, const std::string& passphrase)
{
    SimPhone phone;
    phone.name = name;
    phone.passphrase = passphrase;
    std::string error;
    // The error text is ignored; a phone that cannot be added is simply absent from the pictures.
    world.AddPhone(phone, error);
}

} // namespace

void PhotographSoftApWindows(CUiDriver& driver, CApplicationDlg& window, CSimWorld& world,
                             CRecordingDriverLibrary& library,
                             const std::function<void(CWindow&, const std::string&)>& save)
{
    CChangeDlg& panel = window.softApPanel;
    CChangeWifiDlg& editor = panel.settingsPanel;
    // The timer must be queued before DoModal, which blocks in the dialog's own loop; the callback
    // saves the dialog and ends it, which makes DoModal return.
    auto modal = [&](CDialog& dialog, const std::string& name) {
        driver.After(1500ms, [&, name] {
            save(dialog, name);
            dialog.EndDialog(CDialog::ResultCancel);
        });
        dialog.DoModal();
    };

    window.OnCommand(softApTab);
    driver.RunFor(500ms);
    save(window, "softap-offer");
    driver.Click(panel.shiftPanel.shiftButton);
    driver.RunFor(500ms);
    save(window, "softap-shifting");
    Shift(driver, panel);
    // Read after the shift so the phones use the passphrase of the profile actually running.
    const std::string passphrase = App().adapter.SoftApProfile().passphrase;
    AddPhone(world, "Talvo", passphrase);
    AddPhone(world, "Orrin", passphrase);
    driver.RunFor(20000ms);
    save(window, "softap-success");

    driver.Click(editor.changeButton);
    driver.RunFor(300ms);
    save(window, "softap-settings-edit");
    driver.Click(editor.cancelButton);
    // Clicked once to switch the settings face for the picture and once more below to switch it
    // back.
    driver.Click(editor.showButton);
    driver.RunFor(300ms);
    save(window, "softap-settings-hidden");
    driver.Click(editor.showButton);

    // An adapter that runs its access point on 5 GHz too offers the band.
    library.OverrideResult("RT_GetBandSupport", SupportsAccessPoint5Ghz);
    // The settings are reloaded after each change to the override, so the editor shows what the
    // library now reports.
    editor.LoadSettings();
    driver.RunFor(300ms);
    save(window, "softap-settings-band");
    driver.Click(editor.changeButton);
    driver.Choose(editor.bandList, 1);
    driver.RunFor(300ms);
    save(window, "softap-settings-band-edit");
    driver.Click(editor.cancelButton);
    library.ClearOverrides();
    editor.LoadSettings();

    CChangeWifiHelpDlg help(&window);
    modal(help, "softap-phone-help");
    CChangeClientsDlg clients(panel, &window);
    modal(clients, "softap-client-list");
    CChangeQrDlg qr(editor.apSettings, &window);
    modal(qr, "softap-qr-code");

    window.OnCommand(stationTab);
    driver.RunFor(500ms);
    save(window, "softap-offer-station");
    Shift(driver, window.stationSoftApPanel);
    // With no phones and every connection down, the shift that follows has no Internet and ends in
    // the failure picture.
    world.RemoveAllPhones();
    for (const SimConnection& connection : world.Connections())
        world.SetConnectionUp(connection.name, false);
    window.OnCommand(softApTab);
    Shift(driver, panel);
    save(window, "softap-failure");
}
