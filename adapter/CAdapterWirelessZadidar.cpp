/*
 * Runs the adapter's background work on named worker threads, one per slot, each slot started and
 * stopped under its own lock. The ticker wakes every 500 ms: it signals the device watch and the
 * button watch each time, and the survey every 60 ticks. The device watch polls the library's
 * adapter list; when a new or re-enabled adapter initialises, it restores the saved mode and then
 * starts the survey and button-watch workers. When the adapter goes away it stops those again. The
 * destructor clears every run flag and signals every event, so that each waiting loop ends before
 * its slot is stopped.
 */
#include "adapter/CAdapterWirelessZadidar.h"

#include <cstring>

#include "adapter/driver_library/DeviceBroadcast.h"
#include "platform/Clock.h"
#include "platform/ThreadName.h"

using namespace std::chrono_literals;

namespace {
// Counted in the ticker's 500 ms sleeps: a periodic survey is asked for about every 30 seconds,
// and only while the conditions in TickerThread hold.
constexpr int TicksPerSurveyRequest = 60;
}

CAdapterWirelessZadidar::CAdapterWirelessZadidar(CDriverLibrary& library, const CPlatformServices& services)
    : deviceWatchEvent(services.clock, CEvent::AutoReset),
      surveyEvent(services.clock, CEvent::AutoReset),
      buttonWatchEvent(services.clock, CEvent::AutoReset),
      lib(library),
      clock(services.clock),
      registry(services.registry),
      systemAdapters(services.systemAdapters),
      launcher(services.launcher),
      sharingService(services.sharingService)
{
    // StartWorker and StopWorker take only their own slot's lock, so stopping one worker does not
    // hold up starts and stops in other slots.
    for (auto& lock : slotLocks)
        lock = std::make_unique<CClockMutex>(clock);
    wpsLock = std::make_unique<CClockMutex>(clock);
    switchLock = std::make_unique<CClockMutex>(clock);
}

CAdapterWirelessZadidar::~CAdapterWirelessZadidar()
{
    // destroying is set before anything else, so a worker that calls StartWorker while it is being
    // stopped starts nothing. Run flags are cleared before the events are set, so each woken loop
    // sees false and returns within StopWorkerLocked's 1000 ms wait.
    destroying = true;
    wpsCountdown = 0;
    tickerRun = false;
    deviceWatchRun = false;
    surveyRun = false;
    buttonWatchRun = false;
    wpsRun = false;
    deviceWatchEvent.Set();
    surveyEvent.Set();
    buttonWatchEvent.Set();
    // Slots stop one after another, so teardown can take up to 1000 ms per worker that does not
    // end.
    for (int slot = 0; slot < WorkerSlotCount; ++slot)
        StopWorker(static_cast<WorkerSlot>(slot));
}

namespace {

// The workers' names as the system shows them, in slot order.
const char* const WorkerNames[CAdapterWirelessZadidar::WorkerSlotCount] = {
    "ticker",  "device watch",  "button watch", "station mode", "softap mode", "auto connect",
    "connect", "softap config", "wps",          "survey",       "radio",       "softap retry"};

} // namespace

void CAdapterWirelessZadidar::StartWorker(WorkerSlot slot, std::function<void()> body)
{
    // The old thread is stopped under the same lock the new one is started under, so two callers
    // cannot each leave a thread in one slot.
    std::lock_guard lock(*slotLocks[slot]);
    StopWorkerLocked(slot);
    // A worker still running while the object goes away (the survey handing
    // over an automatic connect) must not start another.
    if (!destroying)
        workers[slot].Start(clock, [name = WorkerNames[slot], body = std::move(body)] {
            // The name is looked up by slot index, so WorkerNames must stay in WorkerSlot order.
            NameThisThread(name);
            body();
        });
}

void CAdapterWirelessZadidar::StopWorker(WorkerSlot slot)
{
    std::lock_guard lock(*slotLocks[slot]);
    StopWorkerLocked(slot);
}

// A worker gets 1000 ms to end by itself; then it is ended forcibly.
void CAdapterWirelessZadidar::StopWorkerLocked(WorkerSlot slot)
{
    CWorkerThread& worker = workers[slot];
    if (!worker.HasThread())
        return;
    if (!worker.WaitFor(1000ms))
        worker.Terminate();
    worker.Release();
}

void CAdapterWirelessZadidar::StartTicker()
{
    StartWorker(SlotTicker, [this] { TickerThread(); });
}

void CAdapterWirelessZadidar::StartDeviceWatch()
{
    // Clear the flag, then signal: the old worker wakes, sees false and returns, so StopWorker
    // usually waits less than its 1000 ms.
    deviceWatchRun = false;
    deviceWatchEvent.Set();
    StopWorker(SlotDeviceWatch);
    // The signal was for the old worker; the ticker wakes the new one.
    deviceWatchEvent.Reset();
    deviceWatchRun = true;
    StartWorker(SlotDeviceWatch, [this] { DeviceWatchThread(); });
}

void CAdapterWirelessZadidar::StartButtonWatch()
{
    wpsStatus = 0;
    buttonWatchRun = false;
    buttonWatchEvent.Set();
    StopWorker(SlotButtonWatch);
    buttonWatchEvent.Reset();
    buttonWatchRun = true;
    StartWorker(SlotButtonWatch, [this] { ButtonWatchThread(); });
}

void CAdapterWirelessZadidar::StartSurveyWorker()
{
    // Unlike the other starts, the event is not reset, so a pending survey request survives the
    // restart.
    surveyRun = false;
    surveyEvent.Set();
    StopWorker(SlotSurvey);
    // A signal no old worker took stays set: the new worker surveys at once.
    surveyRun = true;
    StartWorker(SlotSurvey, [this] { SurveyThread(); });
}

void CAdapterWirelessZadidar::BeginRadioChange(bool on)
{
    // Outside AdapterReady the request is dropped and radioWanted is left unchanged.
    if (adapterState != AdapterReady)
        return;
    radioWanted = on;
    StartWorker(SlotRadio, [this] { RadioThread(); });
}

bool CAdapterWirelessZadidar::IsRadioOff()
{
    return lib.RT_GetIsRadioOff();
}

void CAdapterWirelessZadidar::TickerThread()
{
    while (tickerRun) {
        // From a count of 60 the count resets to 0 and then goes up to 1, so requests come every
        // 60 loops, about 30 s plus the time spent in Sleep overruns.
        if (tickCount >= TicksPerSurveyRequest) {
            tickCount = 0;
            // Only in network mode 0, with the radio on and scanning allowed, and never while a
            // survey is still running. forceSurvey is cleared before the signal.
            if (adapterState == AdapterReady && networkMode == 0 && scanAllowed && radioOn && !surveyBusy) {
                forceSurvey = false;
                surveyEvent.Set();
            }
        }
        ++tickCount;
        // Skipped while a poll runs: an auto-reset event set during the poll would start another
        // poll straight after it.
        if (!deviceWatchBusy)
            deviceWatchEvent.Set();
        buttonWatchEvent.Set();
        clock.Sleep(500ms);
    }
}

void CAdapterWirelessZadidar::DeviceWatchThread()
{
    for (;;) {
        deviceWatchEvent.Wait();
        if (!deviceWatchRun)
            return;
        // deviceWatchBusy is read by the ticker, which holds back its signal while this is true.
        deviceWatchBusy = true;
        PollAdapter();
        deviceWatchBusy = false;
    }
}

void CAdapterWirelessZadidar::PollAdapter()
{
    // Zero-filled before the call, and the last byte is forced to a terminator so a name that
    // fills the field still ends.
    AdapterList list = {};
    lib.RT_GetAdapterList(list, 0);
    list.deviceName[sizeof list.deviceName - 1] = '\0';

    bool initialise = false;
    if (list.count == 0) {
        adapterState = AdapterNone;
    } else {
        bool disabled = list.disabled == 1;
        if (disabled)
            adapterState = AdapterDisabled;
        // adapterName keeps the first 49 bytes of a longer name.
        bool sameAdapter = strncmp(list.deviceName, adapterName, sizeof adapterName - 1) == 0;
        // An adapter stays as it is when the state is known, the name matches, and it is not a
        // disabled adapter whose flag has just cleared. Example: the state is AdapterNone and an
        // enabled adapter is listed, so keep is false and it initialises.
        bool keep = adapterState != AdapterNone && sameAdapter && !(!disabled && adapterState == AdapterDisabled);
        // A listed but disabled adapter stays disabled until its flag clears.
        initialise = !keep && !disabled;
    }

    if (initialise) {
        {
            std::lock_guard lock(adapterNameLock);
            // At most 49 bytes are copied, matching the comparison above, so the same long name
            // compares equal on the next poll.
            size_t length = strnlen(list.deviceName, sizeof adapterName - 1);
            memcpy(adapterName, list.deviceName, length);
            adapterName[length] = '\0';
        }
        lib.RT_SetDefaultAdapterIndex(0);
        adapterState = AdapterInitialising;
        // A failed initialise sets the state back to AdapterNone, so the next poll sees keep false
        // and tries again.
        if (!lib.RT_Initialize(0)) {
            adapterState = AdapterNone;
        } else {
            StopDhcpServer();
            if (lib.RT_Get_HW_PBCStatus())
                lib.RT_Set_HW_PBCStatus(); // forget a press made before the adapter was ready
            clock.Sleep(2000ms);
            // The remembered mode first: the survey never starts in station
            // mode just before a switch to the access point.
            RestoreMode();
            // Ready before the workers start, so that the survey their start
            // signals always runs instead of racing this thread.
            adapterState = AdapterReady;
            // initialised makes the teardown below run once for each successful initialise.
            initialised = true;
            StartSurveyWorker();
            StartButtonWatch();
        }
    }

    // The button watch is stopped the same way StartButtonWatch stops it. Mode switches are
    // stopped under switchLock and WPS is ended. The survey worker is left running.
    if ((adapterState == AdapterNone || adapterState == AdapterDisabled) && initialised) {
        initialised = false;
        buttonWatchRun = false;
        buttonWatchEvent.Set();
        StopWorker(SlotButtonWatch);
        {
            std::lock_guard lock(*switchLock);
            StopSwitchesLocked();
        }
        EndWps();
    }
}

std::string CAdapterWirelessZadidar::AdapterName()
{
    std::lock_guard lock(adapterNameLock);
    return adapterName;
}

bool CAdapterWirelessZadidar::OnDeviceChange(uint32_t eventType, const void* eventData)
{
    bool removed = false;
    bool concernsAdapter = false;
    std::string name = AdapterName();
    bool result = lib.EnumDevicesChange(name.c_str(), eventType, eventData, removed, concernsAdapter);
    // The library is stopped only when it reports a removal of this adapter.
    if (result && removed && concernsAdapter)
        lib.RT_Stop();
    // Arrivals and node changes that the library did not handle prompt a device check.
    if (!result && (eventType == DeviceNodesChanged || eventType == DeviceArrival))
        lib.RT_PnPX_Check_Device();
    return result;
}

void CAdapterWirelessZadidar::ButtonWatchThread()
{
    for (;;) {
        buttonWatchEvent.Wait();
        if (!buttonWatchRun)
            return;
        // A press starts push-button WPS only when the adapter is ready, in mode 0, and WPS is not
        // already running. The hardware flag is cleared first, so one press starts WPS once.
        if (adapterState == AdapterReady && networkMode == 0 && wpsStatus != WpsRunning &&
            lib.RT_Get_HW_PBCStatus()) {
            lib.RT_Set_HW_PBCStatus();
            StartWps(WpsRequest{WpsPushButton, {}});
        }
    }
}

void CAdapterWirelessZadidar::SurveyThread()
{
    for (;;) {
        surveyEvent.Wait();
        if (!surveyRun)
            return;
        // surveyBusy is read by the ticker, which stops asking for surveys while this one runs.
        surveyBusy = true;
        SiteSurvey();
        surveyBusy = false;
    }
}

void CAdapterWirelessZadidar::RadioThread()
{
    // radioWanted is read once: a later BeginRadioChange restarts this worker with the new value.
    // radioOn follows only after the 1000 ms settle. When the radio goes off, the network list is
    // emptied under networksLock.
    bool wanted = radioWanted;
    lib.RT_SetRadioOff(!wanted);
    clock.Sleep(1000ms);
    radioOn = wanted;
    if (!wanted) {
        std::lock_guard lock(networksLock);
        networks = {};
        networkCount = 0;
    }
}
