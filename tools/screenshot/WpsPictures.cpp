#include "WpsPictures.h"

#include <utility>
#include <vector>

#include "shell/CApplicationApp.h"
#include "sim/CSimWorld.h"
#include "ui/framework/CUiDriver.h"
#include "ui/wps/CWpsDlg.h"

using namespace std::chrono_literals;

namespace {

using Step = std::pair<std::chrono::milliseconds, std::function<void(CWpsDlg&)>>;

} // namespace

void PhotographWpsWindows(CUiDriver& driver, CWindow& owner, CSimWorld& world,
                          const std::function<void(CWindow&, const std::string&)>& save)
{
    std::string error;
    // One window per look: the steps run inside its loop, each after the one
    // before; the picture is taken at the end.
    auto shoot = [&](bool available, const std::string& name, std::vector<Step> steps) {
        CWpsDlg dialog(available, &owner);
        std::chrono::milliseconds at = 300ms;
        for (auto& [after, step] : steps) {
            at += after;
            driver.After(at, [&dialog, step] { step(dialog); });
        }
        driver.After(at + 300ms, [&, name] {
            save(dialog, name);
            dialog.EndDialog(CDialog::ResultCancel);
        });
        dialog.DoModal();
    };
    auto connect = [&](CWpsDlg& dialog) { driver.Click(dialog.connectButton); };
    auto adapterPin = [&](CWpsDlg& dialog) { driver.Click(dialog.modeRadios[1]); };

    shoot(true, "wps-choice", {});
    shoot(true, "wps-pin", {{0ms, adapterPin}});
    shoot(true, "wps-connecting", {{0ms, connect}, {1500ms, [](CWpsDlg&) {}}});
    shoot(true, "wps-failed-status", {{0ms, connect}, {121s, [](CWpsDlg&) {}}});
    // Before the overlap: the one router pressed is the only partner, and
    // handing out its credential closes its two-minute window.
    shoot(true, "wps-success", {{0ms, [&](CWpsDlg& dialog) {
                                      world.PressRouterWps("Lindqvist Home", error);
                                      connect(dialog);
                                  }},
                                 {3s, [](CWpsDlg&) {}}});
    // Both routers' windows stay open after this; the PIN method below does
    // not meet them.
    shoot(true, "wps-failed-overlap", {{0ms, [&](CWpsDlg& dialog) {
                                             world.PressRouterWps("Lindqvist Home", error);
                                             world.PressRouterWps("Rosewood Office", error);
                                             connect(dialog);
                                         }},
                                        {3s, [](CWpsDlg&) {}}});
    shoot(true, "wps-failed-pin", {{0ms, adapterPin}, {200ms, connect}, {121s, [](CWpsDlg&) {}}});
    shoot(false, "wps-unavailable", {});
}
