#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "adapter/AdapterState.h"
#include "adapter/ConnectionDetails.h"
#include "adapter/LinkState.h"
#include "adapter/NetworkDescription.h"
#include "adapter/WpsRequest.h"
#include "adapter/driver_library/CDriverGate.h"
#include "platform/CPlatformServices.h"
#include "platform/ClockMutex.h"
#include "platform/Event.h"
#include "platform/WorkerThread.h"


// A polymorphic member with no data, kept for the object's layout.
class CWirelessFeature {
public:
    virtual ~CWirelessFeature() = default;
};

// The adapter service: every conversation with the driver library, the state
// the windows poll, and the workers that do the long or periodic work so the
// windows never block. Flags and counters shared with the workers are
// atomics written by one side and polled by the other; the network list is
// replaced and read whole, under networksLock.
class CAdapterWirelessZadidar {
public:
    // Worker slots, in table order.
    enum WorkerSlot {
        SlotTicker,
        SlotDeviceWatch,
        SlotButtonWatch,
        SlotStationMode,
        SlotSoftApMode,
        SlotAutoConnect,
        SlotConnect,
        SlotSoftApConfig,
        SlotWps,
        SlotSurvey,
        SlotRadio,
        SlotSoftApRetry,
        WorkerSlotCount
    };

    CAdapterWirelessZadidar(CDriverLibrary& library, const CPlatformServices& services);
    virtual ~CAdapterWirelessZadidar();
    CAdapterWirelessZadidar(const CAdapterWirelessZadidar&) = delete;
    CAdapterWirelessZadidar& operator=(const CAdapterWirelessZadidar&) = delete;

    // Workers and device watch
    void StartTicker();
    void StartDeviceWatch();
    void StartButtonWatch();
    void StartSurveyWorker();
    void BeginRadioChange(bool on);
    // The library's radio reading, for the station panel's switch.
    bool IsRadioOff();
    void BeginAutoConnect();
    void BeginConnect();
    bool OnDeviceChange(uint32_t eventType, const void* eventData);
    void PollAdapter();

    // Site survey and network records
    void SiteSurvey();
    void RequestScan();
    static int GetSecurityKind(const NetworkRecord& record);
    static bool MatchesNetwork(const NetworkRecord& record, const VuvProfile& profile);
    bool IsProfileInRange(const VuvProfile& profile);
    int IsSavedNetwork(const NetworkRecord& record, VuvProfile& profile);
    void TryAutoConnect();
    // The list as one consistent copy; returns networkCount.
    int CopyNetworks(SurveyBuffer& out);

    // Station connection
    void ConnectToNetwork(const NetworkRecord& record, const NetworkDescription& description);
    // An 802.1X network, on a library that answers SupportsEnterprise: the
    // EAP settings go with the profile, and are kept beside it when it is stored.
    void ConnectToEnterprise(const NetworkRecord& record, const NetworkDescription& description,
                             const EapSettings& eap);
    // The securities beyond the chip maker's this library joins (Supports*).
    uint32_t SecuritySupport();
    // `eap`: an 802.1X network's settings, for a library that answers SupportsEnterprise.
    void ConnectManual(const NetworkDescription& description, const std::optional<EapSettings>& eap = std::nullopt);
    void BuildProfileFromNetwork(const NetworkRecord& record, const NetworkDescription& description,
                                 VuvProfile& profile);
    void BuildProfileFromDescription(const NetworkDescription& description, VuvProfile& profile);
    // `eap`: the settings of an 802.1X profile, for a library that joins them.
    void ApplyProfile(const VuvProfile& profile, const EapSettings* eap = nullptr);
    void SaveConnectProfile();
    void AutoSaveProfile();
    void Disconnect();

    // Link status and addressing
    LinkState QueryLink(char (&ssid)[33], uint8_t (&bssid)[6]);
    LinkState GetConnectionDetails(ConnectionDetails& details);
    void GetSignalQuality(int& quality);
    double GetLinkRate();
    int GetLinkSecurityKind();
    void GetIpAddress(char (&out)[16]);
    static bool IsUnusableAddress(const char* address);
    // DriverLinkStation or DriverLinkAssociating as the library says, else LinkDisconnected.
    int GetLinkState();
    // The user's connect: QueryLink's answer while the link is to the network
    // it asked for, LinkDisconnected while it is to any other.
    LinkState QueryConnectLink();
    // Why the user's connect has not linked (a LinkFailure); none while its
    // worker still runs.
    int ConnectFailure();
    // The seconds within which a connect has the library's verdict at the
    // latest; 0 when the library tells none.
    int VerdictSeconds();

    // Profile store
    bool LoadProfile(const std::string& name, VuvProfile& out);
    void SaveProfile(const std::string& name, const VuvProfile& profile);
    void FindAutoSavedProfile(const char* ssid, VuvProfile& profile, bool& found, bool& full,
                              std::string& oldestName, std::string& matchedName);
    void StoreAutoSavedProfile(const VuvProfile& profile, const std::string& valueName);
    void DeleteAutoSavedProfile(const std::string& valueName);
    // The EAP settings stored beside a profile: beside "Profile", or beside the
    // automatic store's entry of an SSID. No secrets among them.
    bool LoadEapSettings(const std::string& name, EapSettings& out);
    bool FindAutoSavedEapSettings(const char* ssid, EapSettings& out);
    int LoadNetworkMode();
    void SaveNetworkMode(int mode);

    // Mode switching
    void BeginStationMode();
    // `atStart`: the mode restored at start-up, which leaves a radio switch of
    // the whole PC as the user left it.
    void BeginSoftApMode(bool atStart = false);
    void BeginSoftApRetry();
    void SwitchToStation();
    void SwitchToSoftAp(bool atStart = false);
    void RetrySoftAp();
    void RestoreMode();
    // The system's name of the adapter's connection, in the local code page;
    // `out` is left alone when there is none.
    bool GetConnectionName(const char* device, std::string& out);

    // SoftAP profile and configuration
    void LoadSoftApProfile(VuvProfile& out);
    std::string MakeDefaultSsid();
    std::string MakeDefaultPassphrase();
    void MakeDefaultSoftApProfile(VuvProfile& out);
    void GetSoftApSettings(NetworkDescription& out);
    // The access point's band is the user's to choose (2.4 or 5 GHz): the
    // library runs it on 5 GHz too.
    bool OffersAccessPointBand();
    void ApplySoftApSettings(const NetworkDescription& description);
    void BeginSoftApConfig();
    void ConfigureSoftAp(const VuvProfile& profile);
    void RefreshStationList(std::vector<StationEntry>& list);
    bool WaitForSoftApAddress(int tries);
    // softApProfile as one consistent copy.
    VuvProfile SoftApProfile();

    // WPS engine
    void StartWps(const WpsRequest& request);
    void StopWps();
    void BeginWps();
    void RunWps(const WpsRequest& request);
    void ConnectWithWpsCredential(const WpsCredential& credential);
    void BuildProfileFromWpsCredential(const WpsCredential& credential, VuvProfile& profile);
    // connectProfile as one consistent copy.
    VuvProfile ConnectProfile();
    std::optional<EapSettings> ConnectEap();
    // Kept beside "Profile" (as "ProfileEap") or beside the automatic store's
    // entry; none removes what was there.
    void SaveEapSettings(const std::optional<EapSettings>& eap);
    void StoreAutoSavedEapSettings(const std::optional<EapSettings>& eap, const std::string& valueName);
    // The library's PIN services for the WPS window: a new PIN of the
    // adapter, and whether a PIN is one the exchange takes.
    void GeneratePin(char (&pin)[9]);
    bool VerifyPin(const char* pin);

    // Internet sharing and DHCP server
    // False when sharing was asked for and is not on: no connection to
    // share, or the system's sharing never took.
    bool SetInternetSharing(bool enable);
    bool ChooseInternetConnection(char (&out)[260]);
    bool EnumerateSharingConnections(const char* device, ConnectionTable& table, int& count);
    void StartDhcpServer(const char* server, const char* first, const char* last);
    void StopDhcpServer();
    bool FindDhcpServerProcess(uint32_t& pid);

    char adapterName[50] = {}; // written by the device watch under adapterNameLock
    std::string AdapterName();
    std::atomic<bool> tickerRun = true;
    std::atomic<bool> deviceWatchRun = true;
    std::atomic<bool> surveyRun = true;
    std::atomic<bool> buttonWatchRun = true;
    std::atomic<bool> wpsRun = true;
    CEvent deviceWatchEvent;
    CEvent surveyEvent;
    CEvent buttonWatchEvent;
    std::atomic<bool> radioWanted = true;
    std::atomic<bool> radioOn = true;
    std::atomic<bool> deviceWatchBusy = false;
    std::atomic<bool> connectBusy = false;
    std::atomic<bool> surveyBusy = false;
    std::atomic<bool> autoConnectBusy = false;
    std::atomic<int32_t> autoConnectRetries = 3;
    VuvProfile autoConnectProfile = {};
    std::optional<EapSettings> autoConnectEap; // written by the survey worker only
    VuvProfile connectProfile = {}; // guarded by connectProfileLock
    std::optional<EapSettings> connectEap; // guarded by connectProfileLock
    VuvProfile softApProfile = {}; // guarded by softApProfileLock
    WpsRequest wpsRequest = {}; // guarded by wpsLock
    CWirelessFeature feature;
    CWorkerThread workers[WorkerSlotCount];
    std::atomic<int32_t> adapterState = AdapterNone;
    std::atomic<bool> scanAllowed = true;
    std::atomic<bool> autoConnectEnabled = true;
    std::atomic<int32_t> networkMode = 0;
    std::atomic<bool> forceSurvey = false;
    SurveyBuffer networks = {};      // guarded by networksLock
    SurveyBuffer surveyBuffer = {};  // the survey worker's own
    int32_t networkCount = 0;        // guarded by networksLock
    std::atomic<int32_t> tickCount = 0;
    char internetConnection[260] = {};
    std::atomic<bool> modeSwitching = false;
    std::atomic<bool> modeSwitchDone = true;
    std::atomic<int32_t> wpsCountdown = 120;
    std::atomic<int32_t> wpsStatus = 0;
    std::atomic<bool> sharingEnumFirst = true;
    std::atomic<bool> initialised = false;
    // The last StopDhcpServer left no server running; false when one
    // survived every attempt to end it.
    std::atomic<bool> dhcpServerStopped = true;

    // Set by start-up before the workers start, read-only afterwards: the
    // operating-system kind decides a few driver sequences; the install
    // folder holds the DHCP program; the access point's default name begins
    // with the settings' prefix, and its default passphrase depends on the
    // language.
    int osKind = 13;
    std::string exeDir;
    char apDefaultSsid[33] = {};
    uint32_t lcid = 1033;
    std::mutex networksLock;
    std::mutex adapterNameLock;
    std::mutex softApProfileLock;
    // The WPS worker writes connectProfile while the windows may store it.
    std::mutex connectProfileLock;

private:
    void StartWorker(WorkerSlot slot, std::function<void()> body);
    void StopWorker(WorkerSlot slot);
    void StopWorkerLocked(WorkerSlot slot);
    void StopSwitchesLocked();
    void TickerThread();
    void DeviceWatchThread();
    void ButtonWatchThread();
    void SurveyThread();
    void RadioThread();
    void SortNetworks(int low, int high);
    int PartitionNetworks(int low, int high);
    bool GetAdapterAddressFromSystem(char (&out)[16]);
    void KeepRadioSettings();
    bool WaitForAccessPoint();
    void EnterApMode(int attempts);
    void TurnRadioOn();
    // Stops the WPS worker and leaves the engine idle, whatever it was doing;
    // the Locked one with wpsLock held. A user connect ends WPS before
    // connectProfile is written or copied, so the engine cannot overwrite it.
    void EndWps();
    void EndWpsLocked();
    // The EAP settings go with the profile they were given with, or none.
    void SetConnectProfile(const VuvProfile& profile, const std::optional<EapSettings>& eap = std::nullopt);
    // The 802.1X profile's join: the library's support for it, asked only of
    // profiles that name one; 0 for the chip maker's kinds.
    int ModernAuthMode(const VuvProfile& profile, const EapSettings* eap);
    void RunIpconfig(const char* command, const char* connection);
    // The sharing library's word on whether sharing is on.
    bool SharingEnabled();
    bool RunDhcpProgram(const std::string& arguments);

    CDriverGate lib;
    CClock& clock;
    CRegistry& registry;
    CSystemAdapters& systemAdapters;
    CLauncher& launcher;
    CSharingService& sharingService;
    // A slot is stopped and started by several threads (the UI, the device
    // watch, the survey worker); one lock per slot keeps that whole.
    std::unique_ptr<CClockMutex> slotLocks[WorkerSlotCount];
    // The window and the button watch may start WPS at once; one start at a time.
    std::unique_ptr<CClockMutex> wpsLock;
    // The window and RestoreMode on the device watch may start a switch at
    // once, and the device watch stops it when the adapter leaves: one at a time.
    std::unique_ptr<CClockMutex> switchLock;
    // A DHCP server that would not end has been reported on standard error.
    std::atomic<bool> dhcpServerStuckSaid = false;
    // Set first by the destructor: from then on no worker is started.
    std::atomic<bool> destroying = false;
};
