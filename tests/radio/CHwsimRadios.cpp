/*
 * Creates and deletes mac80211_hwsim radios over generic netlink, then describes each new one from
 * sysfs. The constructor opens one socket and resolves the family. Command builds a request, sends
 * it with an acknowledgement requested and turns the answer into an int; Add and Remove both go
 * through Command. Every new radio is flagged for destruction when its socket closes, so freeing
 * the socket in the destructor also takes down any radio Remove did not.
 */
#include "tests/radio/CHwsimRadios.h"

#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/netlink.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/lab/CLabProcess.h"

namespace {

// mac80211_hwsim's generic netlink interface (its uapi numbering).
constexpr int HwsimCmdNewRadio = 4;
constexpr int HwsimCmdDelRadio = 5;
constexpr int HwsimAttrRadioId = 10;
constexpr int HwsimAttrRegCustomReg = 12;
// hwsim_world_regdom_custom_01: 2.4 GHz, and 5150 to 5250 MHz with no
// initiating-radiation limit.
constexpr uint32_t HwsimRegdomFiveGhz = 0;
constexpr int HwsimAttrDestroyRadioOnClose = 16;
constexpr int HwsimAttrRadioName = 17;

// Stores the kernel's error field unchanged, which is negative when the kernel refused the
// request; returning NL_STOP ends nl_recvmsgs.
int KeepError(sockaddr_nl*, nlmsgerr* error, void* result)
{
    // A new radio's id comes back as the acknowledgement's "error".
    *static_cast<int*>(result) = error->error;
    return NL_STOP;
}

// A plain acknowledgement, which is the answer a deletion gets, leaves 0.
int Acknowledged(nl_msg*, void* result)
{
    *static_cast<int*>(result) = 0;
    return NL_STOP;
}

// Strips trailing newlines and spaces only, e.g. "aa:bb\n" becomes "aa:bb".
std::string Trimmed(std::string text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

} // namespace

CHwsimRadios::CHwsimRadios()
{
    socket = nl_socket_alloc();
    if (!socket || genl_connect(socket) != 0)
        throw std::runtime_error("radios: no generic netlink");
    family = genl_ctrl_resolve(socket, "MAC80211_HWSIM");
    if (family < 0)
        throw std::runtime_error("radios: mac80211_hwsim is not loaded");
}

CHwsimRadios::~CHwsimRadios()
{
    nl_socket_free(socket);
}

int CHwsimRadios::Command(int command, int radioId, const std::string& phy, bool fiveGhz)
{
    nl_msg* message = nlmsg_alloc();
    // Asking for an acknowledgement means every request, deletion included, gets an answer that
    // one of the two callbacks below turns into result.
    genlmsg_put(message, NL_AUTO_PORT, NL_AUTO_SEQ, family, 0, NLM_F_ACK, uint8_t(command), 1);
    if (radioId >= 0)
        nla_put_u32(message, HwsimAttrRadioId, uint32_t(radioId));
    if (!phy.empty())
        nla_put_string(message, HwsimAttrRadioName, phy.c_str());
    if (command == HwsimCmdNewRadio)
        nla_put_flag(message, HwsimAttrDestroyRadioOnClose);
    if (fiveGhz)
        nla_put_u32(message, HwsimAttrRegCustomReg, HwsimRegdomFiveGhz);
    // Stays -1 if neither callback runs, becomes 0 after a plain acknowledgement, and otherwise
    // holds the kernel's error or new id.
    int result = -1;
    nl_cb* callbacks = nl_cb_alloc(NL_CB_DEFAULT);
    nl_cb_err(callbacks, NL_CB_CUSTOM, KeepError, &result);
    nl_cb_set(callbacks, NL_CB_ACK, NL_CB_CUSTOM, Acknowledged, &result);
    if (nl_send_auto(socket, message) < 0 || nl_recvmsgs(socket, callbacks) < 0)
        result = result >= 0 ? result : -1;
    nl_cb_put(callbacks);
    nlmsg_free(message);
    return result;
}

CHwsimRadios::Radio CHwsimRadios::Add(const std::string& phy, bool fiveGhz)
{
    Radio radio;
    // Passing -1 as the radio id leaves the id attribute out, so the kernel picks the id.
    radio.id = Command(HwsimCmdNewRadio, -1, phy, fiveGhz);
    if (radio.id < 0)
        throw std::runtime_error("radios: the kernel made no radio " + phy);
    radio.phy = phy;
    // Its first interface is made with it.
    std::error_code error;
    // An error leaves the range empty; if several interfaces are listed, the last one the iterator
    // yields is taken.
    for (const auto& entry :
         std::filesystem::directory_iterator("/sys/class/ieee80211/" + phy + "/device/net", error))
        radio.interfaceName = entry.path().filename();
    if (radio.interfaceName.empty())
        throw std::runtime_error("radios: " + phy + " has no interface");
    radio.mac = Trimmed(ReadTextFile("/sys/class/ieee80211/" + phy + "/macaddress"));
    return radio;
}

void CHwsimRadios::Remove(const Radio& radio)
{
    // Any answer other than a plain acknowledgement counts as failure, including -1 from a failed
    // send.
    if (Command(HwsimCmdDelRadio, radio.id, "") != 0)
        throw std::runtime_error("radios: the kernel did not remove " + radio.phy);
}
