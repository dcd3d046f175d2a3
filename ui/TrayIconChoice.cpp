/*
 * Picks a tray icon path from the skin for one tray reading. The reason for the reading decides
 * which rules apply first. Any case those rules leave open falls through to the linked or unlinked
 * icon for station or non-station mode.
 */
#include "ui/TrayIconChoice.h"

#include "shell/CSkinPaths.h"
#include "shell/TextUtils.h"

const std::string& ChooseTrayIcon(const CSkinPaths& skin, const TrayReading& reading)
{
    const bool linked = IsLinked(reading.linkState);
    switch (reading.reason) {
    case TrayAdapterChanged:
    case TrayHostReturned:
        if (reading.adapterState == AdapterNone)
            return skin.trayCardNo;
        if (reading.station)
            return skin.trayStaDisconnect;
        return reading.reason == TrayHostReturned ? skin.trayWifiConnect : skin.trayWifiDisconnect;
    case TraySignalRead:
        if (linked && reading.station) {
            const int level = SignalLevel(reading.signalQuality);
            // Signal levels 0 and 1 give the Connect1 icon and 2 gives Connect2; any higher level,
            // e.g. 5, gives Connect3.
            return level <= 1 ? skin.trayStaConnect1 : level == 2 ? skin.trayStaConnect2 : skin.trayStaConnect3;
        }
        break;
    case TrayLinkChanged:
        break;
    }
    if (linked)
        return reading.station ? skin.trayStaConnect3 : skin.trayWifiConnect;
    return reading.station ? skin.trayStaDisconnect : skin.trayWifiDisconnect;
}
