#pragma once

#include <functional>
#include <string>

class CApplicationDlg;
class CRecordingDriverLibrary;
class CSimWorld;
class CUiDriver;
class CWindow;

// The SoftAP tab over the simulated world: the offer, the shift running, the
// access point up with phones on it, the settings in both faces, the phone
// help, the list of connected devices, the QR code, the Station tab's offer
// and a shift that fails without Internet; the settings with the band's row,
// as an adapter that runs its access point on 5 GHz too shows them (`library`
// answers so for a while). `window` is created and shown; time runs on from
// where it is.
void PhotographSoftApWindows(CUiDriver& driver, CApplicationDlg& window, CSimWorld& world,
                             CRecordingDriverLibrary& library,
                             const std::function<void(CWindow&, const std::string&)>& save);
