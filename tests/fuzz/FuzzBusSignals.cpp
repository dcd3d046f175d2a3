// The signals NetworkManager and wpa_supplicant send, with any body: each
// handler reads what it can into the state of a NetworkManager with a device,
// an access point and a link, or throws sdbus::Error before it changes
// anything; nothing else escapes, and the state reads back after.
//
// The input: which handler, the object path, then the body as a D-Bus
// signature (a one-byte length and its text) and values for it, drawn from
// the input in the signature's order; strings and paths mostly from the names
// those signals carry, so the fuzzer reaches what the handlers do with them.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <sdbus-c++/sdbus-c++.h>

#include "nm/CNmBus.h"
#include "nm/CNmDriverLibrary.h"
#include "nm/CNmState.h"
#include "nm/NmNames.h"
#include "nm/NmSignals.h"
#include "platform/RealClock.h"
#include "tests/fuzz/FuzzInput.h"

namespace sdbus {
// sdbus-c++ 1.2 exports it (Variant serializes through one) without declaring it.
PlainMessage createPlainMessage();
} // namespace sdbus

namespace {

// Object paths are picked by one input byte modulo the count, both for the handler's path and for
// every 'o' value. Indices 0 to 4 are the objects Linked() loads. Paths 5 to 7 have no entry
// there, so signals naming them point at objects the state does not hold.
const char* const Paths[] = {
    "/org/freedesktop/NetworkManager",
    "/org/freedesktop/NetworkManager/Devices/1",
    "/org/freedesktop/NetworkManager/AccessPoint/1",
    "/org/freedesktop/NetworkManager/ActiveConnection/1",
    "/org/freedesktop/NetworkManager/IP4Config/1",
    "/org/freedesktop/NetworkManager/Devices/2",
    "/org/freedesktop/NetworkManager/AgentManager",
    "/",
};

// Candidate strings for 's' values: the interface, property and value names these signals carry,
// so handlers see names they act on rather than only random text.
const char* const Words[] = {
    "org.freedesktop.NetworkManager", "org.freedesktop.NetworkManager.Device",
    "org.freedesktop.NetworkManager.Device.Wireless", "org.freedesktop.NetworkManager.AccessPoint",
    "org.freedesktop.NetworkManager.Connection.Active", "org.freedesktop.NetworkManager.IP4Config",
    "State", "StateReason", "ActiveConnection", "AccessPoints", "ActiveAccessPoint", "Ip4Config", "Interface",
    "Driver", "DeviceType", "Managed", "HwAddress", "PermHwAddress", "Mode", "Bitrate", "WirelessCapabilities",
    "Ssid", "Strength", "Frequency", "Flags", "WpaFlags", "RsnFlags", "Devices", "Connection", "Uuid", "Id",
    "AddressData", "address", "prefix", "Version", "WirelessEnabled", "WirelessHardwareEnabled", "Udi", "Path",
    "SSID", "AuthType", "EncrType", "Key", "KeyIndex", "BSSID", "wpa2-psk", "aes", "open", "none",
    "remote certificate verification", "Domain mismatch", "success", "192.168.1.100", "wlan0",
};

// Bounds nesting through variants, arrays and structs. Without it, a variant signature drawn from
// the input could recurse as deep as the input is long. Depth starts at 0 at the top level, and
// anything past 6 is refused.
constexpr int MaxDepth = 6;

// Appends values to the message as each type in a signature asks, drawing every value from the
// fuzz input. On a false return the message may be half written, and the caller then discards it.
class CBodyWriter {
public:
    CBodyWriter(CFuzzInput& input, sdbus::Message& message) : input(input), message(message) {}

    // Writes one value of each complete type in `signature`; false when the
    // signature is no D-Bus signature this writer takes.
    bool WriteAll(const std::string& signature)
    {
        // Writes one value per complete type at top level. For example, "sa{sv}u" writes three
        // values. An empty signature writes nothing and still succeeds.
        size_t at = 0;
        while (at < signature.size())
            if (!Write(signature, at, 0))
                return false;
        return true;
    }

private:
    // The complete type at `at` in `signature`, its end after it.
    static bool TypeEnd(const std::string& signature, size_t at, size_t& end)
    {
        // Running off the end covers a trailing "a" or an unclosed "(", both of which are refused.
        if (at >= signature.size())
            return false;
        char c = signature[at];
        // An array ends where its element type ends, so "aai" spans three characters.
        if (c == 'a')
            return TypeEnd(signature, at + 1, end);
        if (c == '(' || c == '{') {
            char close = c == '(' ? ')' : '}';
            size_t next = at + 1;
            while (next < signature.size() && signature[next] != close) {
                // Members are skipped one complete type at a time, with next updated in place. For
                // "a{sv}i" at 0, this walks 's' to 3 and 'v' to 4, finds '}' at 4 and ends at 5.
                if (!TypeEnd(signature, next, next))
                    return false;
            }
            // Refuses a missing closing bracket and an empty "()" or "{}".
            if (next >= signature.size() || next == at + 1)
                return false;
            end = next + 1;
            return true;
        }
        end = at + 1;
        return true;
    }

    std::string Text()
    {
        // Byte values below 0xc0, 192 of the 256, choose a known word, and the remaining quarter
        // take free text from the input.
        uint8_t pick = input.Byte();
        if (pick < 0xc0)
            return Words[pick % std::size(Words)];
        return input.Text();
    }

    bool Write(const std::string& signature, size_t& at, int depth)
    {
        size_t end = 0;
        if (depth > MaxDepth || !TypeEnd(signature, at, end))
            return false;
        const std::string type = signature.substr(at, end - at);
        // `at` moves past the type before any value is written, so callers looping over a
        // signature continue at the next type.
        at = end;
        switch (type[0]) {
        case 'y': message << input.Byte(); return true;
        case 'b': message << bool(input.Byte() & 1); return true;
        case 'n': message << int16_t(input.Word()); return true;
        case 'q': message << uint16_t(input.Word()); return true;
        case 'i': message << int32_t(input.Word()); return true;
        case 'u': message << input.Word(); return true;
        // Two 32-bit words fill 64 bits, the first as the high half.
        case 'x': message << (int64_t(input.Word()) << 32 | input.Word()); return true;
        case 't': message << (uint64_t(input.Word()) << 32 | input.Word()); return true;
        // Dividing by 7 gives fractional values from integer input.
        case 'd': message << double(int32_t(input.Word())) / 7.0; return true;
        case 's': message << Text(); return true;
        case 'o': message << sdbus::ObjectPath(Paths[input.Byte() % std::size(Paths)]); return true;
        case 'g': message << sdbus::Signature("a{sv}"); return true;
        case 'v': {
            // The variant's own signature comes from the input and must be exactly one complete
            // type. "ai" passes, but "ii" stops at 1 of 2 and is refused.
            std::string inner = input.Text();
            size_t innerEnd = 0;
            if (!TypeEnd(inner, 0, innerEnd) || innerEnd != inner.size())
                return false;
            message.openVariant(inner);
            size_t innerAt = 0;
            if (!Write(inner, innerAt, depth + 1))
                return false;
            message.closeVariant();
            return true;
        }
        case 'a': {
            const std::string element = type.substr(1);
            message.openContainer(element);
            // Arrays get 0 to 5 elements, and an empty array is still opened and closed.
            for (int count = input.Byte() % 6; count > 0; --count) {
                size_t elementAt = 0;
                if (element[0] == '{') {
                    // Stripping the braces gives the entry's contents, "{sv}" becoming "sv".
                    // entryAt starts past '{', and the two Writes read key then value.
                    message.openDictEntry(element.substr(1, element.size() - 2));
                    size_t entryAt = 1;
                    if (!Write(element, entryAt, depth + 1) || !Write(element, entryAt, depth + 1))
                        return false;
                    message.closeDictEntry();
                } else if (!Write(element, elementAt, depth + 1)) {
                    return false;
                }
            }
            message.closeContainer();
            return true;
        }
        case '(': {
            // The struct's field signature is the type without its parentheses, written field by
            // field.
            const std::string fields = type.substr(1, type.size() - 2);
            message.openStruct(fields);
            size_t fieldAt = 0;
            while (fieldAt < fields.size())
                if (!Write(fields, fieldAt, depth + 1))
                    return false;
            message.closeStruct();
            return true;
        }
        default: return false; // file descriptors, a dictionary entry outside an array
        }
    }

    CFuzzInput& input;
    sdbus::Message& message;
};

// NetworkManager as it is read at the start: a device linked to an access
// point, with its address.
std::map<sdbus::ObjectPath, CNmState::Interfaces> Linked()
{
    using sdbus::ObjectPath;
    using sdbus::Variant;
    // These four paths match the device's references, so the loaded state is consistent: the
    // device lists the point, active connection and IPv4 config that exist.
    const ObjectPath device(Paths[1]), point(Paths[2]), active(Paths[3]), config(Paths[4]);
    CNmState::Interfaces manager{{nm::ManagerInterface,
                                  {{"Version", Variant(std::string("1.42.4"))},
                                   {"Devices", Variant(std::vector<ObjectPath>{device})},
                                   {"WirelessEnabled", Variant(true)},
                                   {"WirelessHardwareEnabled", Variant(true)}}}};
    CNmState::Interfaces wifi{
        {nm::DeviceInterface,
         {{"Interface", Variant(std::string("wlan0"))},
          {"DeviceType", Variant(nm::DeviceTypeWifi)},
          {"State", Variant(nm::DeviceActivated)},
          {"Managed", Variant(true)},
          {"ActiveConnection", Variant(active)},
          {"Ip4Config", Variant(config)}}},
        {nm::WirelessInterface,
         {{"AccessPoints", Variant(std::vector<ObjectPath>{point})}, {"ActiveAccessPoint", Variant(point)}}}};
    CNmState::Interfaces accessPoint{
        {nm::AccessPointInterface,
         {{"Ssid", Variant(std::vector<uint8_t>{'H', 'o', 'm', 'e'})}, {"Strength", Variant(uint8_t(70))}}}};
    CNmState::Interfaces link{{nm::ActiveInterface, {{"State", Variant(uint32_t(2))}}}};
    CNmState::Interfaces address{
        {nm::Ip4ConfigInterface,
         {{"AddressData",
           Variant(std::vector<std::map<std::string, Variant>>{
               {{"address", Variant(std::string("192.168.1.100"))}, {"prefix", Variant(uint32_t(24))}}})}}}};
    return {{ObjectPath(Paths[0]), manager},
            {device, wifi},
            {point, accessPoint},
            {active, link},
            {config, address}};
}

} // namespace

// The clock, the bus and the start state are built once and shared by all inputs. The bus address
// names a socket path, "/nonexistent". The state and library are rebuilt for each input, so one
// input's changes never carry into the next.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CRealClock clock;
    static CNmBus bus(clock, "unix:path=/nonexistent");
    static const auto start = Linked();
    CFuzzInput input(data, size);
    // Values 0 to 3 choose the four named readers, and 4 chooses the WPS credential reader.
    const uint8_t handler = input.Byte() % 5;
    const std::string path = Paths[input.Byte() % std::size(Paths)];
    const std::string signature = input.Text();

    sdbus::PlainMessage message = sdbus::createPlainMessage();
    try {
        CBodyWriter writer(input, message);
        if (!writer.WriteAll(signature))
            return -1;
        message.seal();
        // Sealing fixes the body, and rewinding to the start lets each reader take the arguments
        // from the first one.
        message.rewind(true);
    } catch (const sdbus::Error&) {
        return -1; // no body D-Bus could carry
    }

    CNmState state;
    state.Load(start);
    CNmDriverLibrary library(state, bus, CNmPlaces{"fuzz", "", "/nonexistent"});
    try {
        switch (handler) {
        case 0: nm::ReadPropertiesChanged(message, path, state); break;
        // One reader serves both signals, and the member name tells it whether interfaces are
        // being added or removed.
        case 1: nm::ReadObjectsChanged(message, "InterfacesAdded", state); break;
        case 2: nm::ReadObjectsChanged(message, "InterfacesRemoved", state); break;
        case 3: nm::ReadEapStatus(message, path, library); break;
        default: {
            // The outputs are not checked; only that the reader either fills them or throws
            // sdbus::Error.
            WpsCredential credential;
            std::array<uint8_t, 6> bssid;
            nm::ReadWpsCredentials(message, credential, bssid);
        }
        }
    } catch (const sdbus::Error&) {
        // Unreadable: dropped by the caller.
    }
    // Reads back every object the device names, then the address and device name, under one lock.
    // Whatever a handler left in the state must still be readable through these accessors.
    auto s = state.Lock();
    if (const NmDevice* device = s.Device()) {
        for (const std::string& point : device->accessPoints)
            (void)s.AccessPoint(point);
        (void)s.Active(device->activeConnection);
        (void)s.Ip4Config(device->ip4Config);
    }
    (void)s.Address();
    (void)s.DeviceName();
    return 0;
}
