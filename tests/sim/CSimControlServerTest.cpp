/*
 * Tests the simulator's control server. It listens on a Unix stream socket, reads one command line
 * per connection, applies it to SimFixture's simulated world and answers with one line that begins
 * with "ok" or "error:". Send blocks with socket timeouts and closes its writing side. ConnectTo,
 * Readable and SendWithin instead poll a non-blocking socket and stop at the first newline. The
 * tests cover what commands change, their errors and argument counts, clients that trickle or
 * never read, running out of descriptors, stale and live socket files, the command-line tool and
 * the status report. Answer gives the same text without the newline and works without Start.
 */
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

#include "sim/CSimControlServer.h"
#include "sim/SimCommand.h"
#include "sim/SimVerbs.h"
#include "tests/sim/SimFixture.h"
#include "tests/support/TempDir.h"

namespace {

// How long a test waits for anything the server must do: far beyond the time
// it gives a client, so only a server that never does it fails the test.
constexpr std::chrono::milliseconds patience = CSimControlServer::clientTime * 10;
// Socket timeouts and poll take their time as an int number of milliseconds.
constexpr int patienceMs = int(patience.count());

// One command over a fresh connection, as zarnwell-sim sends it. A server
// that never answers fails the test after `patience` instead of hanging it.
std::string Send(const std::string& path, const std::string& line)
{
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Only whole seconds are kept: a patience of 2500 ms gives 2 s.
    timeval bound{patienceMs / 1000, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return "no connection";
    }
    (void)!write(fd, line.data(), line.size());
    // Closing the writing side gives the server the end of input, so a line without a newline,
    // like the 20000-byte one below, still ends.
    shutdown(fd, SHUT_WR);
    std::string answer;
    char buffer[4096];
    ssize_t n;
    // Reads until the server closes the connection.
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
        answer.append(buffer, size_t(n));
    // A receive timeout shows up as EAGAIN or EWOULDBLOCK; after any other error, whatever had
    // arrived is returned.
    bool timedOut = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    close(fd);
    return timedOut ? "no answer" : answer;
}

// A non-blocking connection to `path`, -1 when nobody listens.
int ConnectTo(const std::string& path)
{
    // Any failure of connect gives -1, and the socket is closed.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Whether `fd` becomes readable (data or the server hanging up) within `ms`.
bool Readable(int fd, int ms)
{
    pollfd wait{fd, POLLIN, 0};
    // poll also reports a hang-up or an error as ready, so a closed connection counts as readable.
    return poll(&wait, 1, ms) > 0;
}

// Like Send, over a connection that does not block: gives up when nothing
// comes for `ms`.
std::string SendWithin(const std::string& path, const std::string& line, int ms = patienceMs)
{
    int fd = ConnectTo(path);
    if (fd < 0)
        return "no connection";
    (void)!send(fd, line.data(), line.size(), MSG_NOSIGNAL);
    std::string answer;
    bool ended = false;
    char buffer[4096];
    while (!ended && Readable(fd, ms)) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        answer.append(buffer, size_t(n));
        // The answer is complete once it ends with a newline; a hang-up or silence before that
        // gives "no answer".
        ended = answer.back() == '\n';
    }
    close(fd);
    return ended ? answer : "no answer";
}

// The process runs out of descriptors while this lives: a low limit, and every
// descriptor below it taken.
class CDescriptorsExhausted {
public:
    explicit CDescriptorsExhausted(int anyOpen)
    {
        getrlimit(RLIMIT_NOFILE, &saved);
        rlimit low = saved;
        // The soft limit is lowered to at most 256, so the loop below takes few descriptors.
        low.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
        setrlimit(RLIMIT_NOFILE, &low);
        // dup takes the lowest free descriptor until it fails at the limit, which leaves none free
        // anywhere in the process, the server included.
        for (int fd; (fd = dup(anyOpen)) >= 0;)
            taken.push_back(fd);
    }
    ~CDescriptorsExhausted() { Release(); }
    // Calling this again after a release closes nothing more and sets the saved limit again.
    void Release()
    {
        for (int fd : taken)
            close(fd);
        taken.clear();
        setrlimit(RLIMIT_NOFILE, &saved);
    }

private:
    rlimit saved{};
    std::vector<int> taken;
};

// CPU time of the whole process, all its threads included, in milliseconds.
double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// A monotonic clock, compared with the CPU time over the same span.
double WallMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

class CSimControlServerTest : public SimFixture {
protected:
    CTempDir temp;
    // Declared after temp, so temp exists when the path inside it is built.
    std::string path = temp.File("sim.sock");
};

TEST_F(CSimControlServerTest, CommandsChangeTheWorldThroughARealSocket)
{
    CSimControlServer server(world, path);
    ASSERT_TRUE(server.Start());
    struct stat info;
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // Only the owner may read and write the socket.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // A quoted word keeps its space, and \" inside quotes becomes a plain quote in the passphrase.
    // The answer fills in defaults that the line did not give, such as channel 6 and quality 70.
    EXPECT_EQ(Send(path, "add-network \"ssid=Guest Net\" security=wpa2-psk passphrase=\"say \\\"hi\\\" now\" "
                         "bssid=00:aa:bb:cc:dd:01\n"),
              "ok added bssid=00:aa:bb:cc:dd:01 ssid=\"Guest Net\" security=wpa2-psk channel=6 quality=70 "
              "type=infrastructure in_range=yes dhcp=yes\n");
    std::vector<SimNetworkState> networks = world.Networks();
    ASSERT_EQ(networks.size(), 1u);
    EXPECT_EQ(networks[0].network.passphrase, "say \"hi\" now");

    // Without a BSSID the answer shows the one the world gave.
    EXPECT_EQ(Send(path, "add-network ssid=Second channel=11\n"),
              "ok added bssid=02:5a:00:00:00:01 ssid=\"Second\" security=open channel=11 quality=70 "
              "type=infrastructure in_range=yes dhcp=yes\n");
    // Removing by BSSID answers with the number of networks removed.
    EXPECT_EQ(Send(path, "remove-network 02:5a:00:00:00:01\n"), "ok removed 1\n");

    EXPECT_EQ(Send(path, "signal 00:aa:bb:cc:dd:01 12\n"), "ok 00:aa:bb:cc:dd:01\n");
    EXPECT_EQ(world.Networks()[0].quality, 12);
    EXPECT_EQ(Send(path, "range 00:aa:bb:cc:dd:01 out\n"), "ok 00:aa:bb:cc:dd:01\n");
    EXPECT_FALSE(world.Networks()[0].network.inRange);
    EXPECT_EQ(Send(path, "set-network 00:aa:bb:cc:dd:01 channel=11 in_range=yes\n"), "ok 00:aa:bb:cc:dd:01\n");
    EXPECT_EQ(world.Networks()[0].network.channel, 11);

    EXPECT_EQ(Send(path, "unplug\n"), "ok unplugged\n");
    EXPECT_FALSE(world.Status().plugged);
    // A second unplug is refused.
    EXPECT_EQ(Send(path, "unplug\n"), "error: the adapter is not plugged in\n");
    EXPECT_EQ(Send(path, "status\n"), "ok adapter=unplugged radio=on mode=station link=down address=0.0.0.0\n");
    EXPECT_EQ(Send(path, "plug\n"), "ok plugged\n");
    // remove-network also takes an SSID.
    EXPECT_EQ(Send(path, "remove-network \"Guest Net\"\n"), "ok removed 1\n");
    EXPECT_TRUE(world.Networks().empty());
}

TEST_F(CSimControlServerTest, BadCommandsAreAnsweredWithAnError)
{
    CSimControlServer server(world, path);
    ASSERT_TRUE(server.Start());
    const std::pair<const char*, const char*> cases[] = {
        {"fly\n", "error: unknown command \"fly\""},
        {"signal 00:11\n", "error: usage: signal bssid quality"},
        {"signal nothere 50\n", "error: \"nothere\" is not a bssid"},
        {"signal 00:aa:bb:cc:dd:09 50\n", "error: no network with bssid 00:aa:bb:cc:dd:09"},
        {"add-network security=wpa2-psk ssid=x\n", "error: wpa needs a passphrase of 8 to 63 characters or psk_hex"},
        {"add-network ssid=x colour=blue\n", "error: unknown key colour"},
        {"add-network \"ssid=unclosed\n", "error: unterminated quote"},
        {"\n", "error: no command"},
    };
    // rfind at position 0 tests for a prefix, so an answer may carry more text after the expected
    // one.
    for (const auto& [line, answer] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Send(path, line).rfind(answer, 0), 0u) << Send(path, line);
    }
    // An endless line is cut off, and the server serves the next client.
    EXPECT_EQ(Send(path, std::string(20000, 'x')), "error: line longer than 4096 bytes\n");
    EXPECT_EQ(Send(path, "enable\n"), "error: the adapter is not plugged in and disabled\n");
}

TEST_F(CSimControlServerTest, RoutersWpsButtonAndPinByName)
{
    CSimControlServer server(world, path);
    // Answer is called directly, without Start, and its answers carry no trailing newline.
    EXPECT_EQ(server.Answer("add-network ssid=Home security=wpa2-psk passphrase=secret123 wps=yes "
                            "bssid=00:aa:bb:cc:dd:07")
                  .rfind("ok added", 0),
              0u);
    EXPECT_NE(server.Answer("networks").find("ssid=\"Home\" security=wpa2-psk channel=6 quality=70 "
                                             "type=infrastructure in_range=yes dhcp=yes wps=yes"),
              std::string::npos);
    // A router without WPS, for the refusals below.
    server.Answer("add-network ssid=Plain security=open");
    // A router is named by SSID or by BSSID. Four-digit PINs are taken as they are; eight-digit
    // ones only with a correct checksum digit.
    const std::pair<const char*, const char*> cases[] = {
        {"router-wps-button Home", "ok \"Home\" in push-button mode for 120 s"},
        {"router-wps-button 00:aa:bb:cc:dd:07", "ok \"00:aa:bb:cc:dd:07\" in push-button mode for 120 s"},
        {"router-wps-button Plain", "error: no router \"Plain\" runs WPS"},
        {"router-wps-pin Home 12345670", "ok \"Home\" waits 120 s for the device with PIN 12345670"},
        {"router-wps-pin Home 1234", "ok \"Home\" waits 120 s for the device with PIN 1234"},
        {"router-wps-pin Home 12345671", "error: the router refuses \"12345671\": not a PIN of 4 digits or 8 "
                                         "with their checksum"},
        {"router-wps-pin Nowhere 12345670", "error: no router \"Nowhere\" runs WPS"},
    };
    for (const auto& [line, answer] : cases)
        EXPECT_EQ(server.Answer(line), answer) << line;
}

TEST_F(CSimControlServerTest, EveryVerbRefusesTheWrongNumberOfArguments)
{
    CSimControlServer server(world, path);
    for (const SimVerb& verb : SimVerbs()) {
        SCOPED_TRACE(verb.name);
        // A verb whose maximum lies within 10 of its minimum gets one argument too many; a verb
        // with a larger, open-ended maximum gets one too few. Minimum 2 and maximum 2 give 3
        // arguments.
        bool bounded = verb.maxArguments < verb.minArguments + 10;
        size_t count = bounded ? verb.maxArguments + 1 : verb.minArguments - 1;
        std::string line = verb.name;
        for (size_t i = 0; i < count; ++i)
            line += " 00:aa:bb:cc:dd:01";
        std::string usage = std::string("error: usage: ") + verb.name;
        EXPECT_EQ(server.Answer(line).substr(0, usage.size()), usage);
    }
    // A verb given the right count can still refuse a word it does not know.
    EXPECT_EQ(server.Answer("range 00:aa:bb:cc:dd:01 sideways"), "error: usage: range bssid in|out");
}

TEST_F(CSimControlServerTest, AClientTricklingItsLineIsCutOffAndTheNextOneServed)
{
    CSimControlServer server(world, path);
    ASSERT_TRUE(server.Start());
    // The client's time is measured from the connection.
    auto connected = std::chrono::steady_clock::now();
    int slow = ConnectTo(path);
    ASSERT_GE(slow, 0);
    // A byte at a time, each far within the time a client has for its whole line.
    bool hungUp = false;
    while (!hungUp && std::chrono::steady_clock::now() - connected < patience) {
        char byte = 'x';
        // Each byte is followed by up to 50 ms of waiting. The socket turning readable means the
        // server answered or hung up, and a failing send means it closed.
        hungUp = send(slow, &byte, 1, MSG_NOSIGNAL) != 1 || Readable(slow, 50);
    }
    EXPECT_TRUE(hungUp) << "a slow client held the server";
    // Cut off at its deadline, not before.
    EXPECT_GE(std::chrono::steady_clock::now() - connected, CSimControlServer::clientTime);
    close(slow);
    // The plugged world refuses plug, which shows that the next client's line was read and
    // applied.
    EXPECT_EQ(SendWithin(path, "plug\n"), "error: the adapter is plugged in already\n");
}

TEST_F(CSimControlServerTest, AClientThatNeverReadsHoldsNeitherTheServerNorItsDestruction)
{
    // An answer of some 600 KB, far more than the socket buffers take (200 KB).
    for (int i = 0; i < int(CSimWorld::maxNetworks); ++i) {
        SimNetwork n;
        n.ssid = std::string(32, char('a' + i % 26));
        // The last two bytes hold i, so every BSSID differs.
        n.bssid = {0x02, 0x10, 0, 0, uint8_t(i >> 8), uint8_t(i)};
        std::string error;
        ASSERT_TRUE(world.AddNetwork(n, error)) << error;
    }
    auto server = std::make_unique<CSimControlServer>(world, path);
    ASSERT_TRUE(server->Start());
    int stalled = ConnectTo(path);
    ASSERT_GE(stalled, 0);
    ASSERT_EQ(send(stalled, "networks\n", 9, MSG_NOSIGNAL), 9);
    EXPECT_TRUE(Readable(stalled, patienceMs)); // the answer begins; the client reads none of it
    // While the stalled client leaves its answer unread, a new client is still served.
    EXPECT_EQ(SendWithin(path, "plug\n"), "error: the adapter is plugged in already\n");

    // A second client does the same, so destruction faces two unread answers.
    int another = ConnectTo(path);
    ASSERT_GE(another, 0);
    ASSERT_EQ(send(another, "networks\n", 9, MSG_NOSIGNAL), 9);
    EXPECT_TRUE(Readable(another, patienceMs));
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    // The server is destroyed on another thread, and the pipe reports its end. A destructor that
    // hangs then fails the wait below instead of hanging the test.
    std::thread destroyer([&] {
        server.reset();
        (void)!write(done[1], "x", 1);
    });
    EXPECT_TRUE(Readable(done[0], patienceMs)) << "destruction waited for a client that never reads";
    // Closing the clients lets a stuck server go, so that the thread can be joined either way.
    close(another);
    close(stalled);
    destroyer.join();
    close(done[0]);
    close(done[1]);
}

TEST_F(CSimControlServerTest, OutOfDescriptorsTheServerWaitsInsteadOfSpinning)
{
    CSimControlServer server(world, path);
    ASSERT_TRUE(server.Start());
    // Opened before the exhaustion, so it already has a descriptor; it is also the one that dup
    // copies.
    int client = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ASSERT_GE(client, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    CDescriptorsExhausted exhausted(client);
    // connect needs no new descriptor in this process, so it succeeds; it is the server's accept
    // that fails.
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(send(client, "plug\n", 5, MSG_NOSIGNAL), 5);
    // accept fails for half a second. A spinning server would burn a core for
    // that long, however fast the machine; a waiting one a small share of it.
    double cpuBefore = ProcessCpuMs();
    double wallBefore = WallMs();
    // No answer can come while accept cannot get a descriptor.
    EXPECT_FALSE(Readable(client, 500));
    // Process-wide CPU time must stay under a quarter of the elapsed time.
    EXPECT_LT(ProcessCpuMs() - cpuBefore, (WallMs() - wallBefore) / 4);

    // With descriptors again the waiting client is served.
    exhausted.Release();
    ASSERT_TRUE(Readable(client, patienceMs));
    char answer[128] = {};
    EXPECT_GT(read(client, answer, sizeof answer - 1), 0);
    EXPECT_STREQ(answer, "error: the adapter is plugged in already\n");
    close(client);
}

TEST_F(CSimControlServerTest, AStaleSocketIsReplacedAndALiveOneKept)
{
    {
        // A socket file whose server is gone.
        int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        // Binding creates the socket file; closing the socket leaves the file with no one
        // listening.
        ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(fd);
    }
    CSimControlServer first(world, path);
    // The stale file is replaced.
    ASSERT_TRUE(first.Start());
    CSimControlServer second(world, path);
    // A live socket is kept: the second server fails, and the first one still answers.
    EXPECT_FALSE(second.Start());
    EXPECT_EQ(Send(path, "plug\n"), "error: the adapter is plugged in already\n");

    std::string file = temp.File("plain");
    std::ofstream(file) << "not a socket";
    // A path that holds a regular file is refused, and the file is left in place.
    CSimControlServer third(world, file);
    EXPECT_FALSE(third.Start());
    EXPECT_EQ(access(file.c_str(), F_OK), 0);
}

TEST_F(CSimControlServerTest, DestructionRemovesTheSocket)
{
    {
        CSimControlServer server(world, path);
        ASSERT_TRUE(server.Start());
    }
    // The socket file is gone, so a client finds no one to connect to.
    EXPECT_NE(access(path.c_str(), F_OK), 0);
    EXPECT_EQ(Send(path, "status\n"), "no connection");
}

TEST_F(CSimControlServerTest, TheToolSendsItsArgumentsAndExitsByTheAnswer)
{
    const std::string bin = ZARNWELL_TEST_BIN_DIR;
    CSimControlServer server(world, path);
    ASSERT_TRUE(server.Start());
    // Runs the tool through the shell with the socket path in its environment and stderr merged
    // into the output. Returns the exit status, or -1 when the tool did not exit normally.
    auto run = [&](const std::string& arguments, std::string& output) {
        std::string command = "ZARNWELL_SIM_SOCKET='" + path + "' '" + bin + "/zarnwell-sim' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[4096];
        output.clear();
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            output.append(buffer, n);
        int status = pclose(pipe);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    std::string output;
    // Single quotes keep "ssid=Two Words" as one argument.
    EXPECT_EQ(run("add-network 'ssid=Two Words' bssid=00:aa:bb:cc:dd:02", output), 0);
    EXPECT_EQ(output.rfind("ok added bssid=00:aa:bb:cc:dd:02 ssid=\"Two Words\"", 0), 0u) << output;
    // An "error:" answer gives exit status 1.
    EXPECT_EQ(run("plug", output), 1);
    EXPECT_EQ(output, "error: the adapter is plugged in already\n");

    // The lambda captures path by reference, so the next run points at a socket that nobody
    // serves.
    path = temp.File("nobody.sock");
    EXPECT_EQ(run("status", output), 1);
    EXPECT_NE(output.find("no Zarnwell is running"), std::string::npos) << output;
}

TEST_F(CSimControlServerTest, StatusShowsWhatTheAdapterWasToldToDo)
{
    CSimControlServer server(world, path);
    const char* name = "Kavlo 802.11n USB Wireless LAN Card";
    // The library calls below act on the world that the server reports.
    Open();
    library.RT_Debug_Methodflag(1);
    // While WPS runs, status shows the method set just before and the PIN.
    library.RT_WPS("12345670");
    EXPECT_EQ(server.Answer("status"), "ok adapter=plugged radio=on mode=station wps=running method=1 "
                                       "pin=\"12345670\" link=down address=0.0.0.0");
    // WPS is stopped before the mode switch.
    library.RT_WS2_stop();

    library.RT_AP_SwitchToAPMode();
    char ssid[33] = "Zarnwell_AP";
    library.RT_ACM_LinkVuvProfileNew(VuvProfile{}, ssid, ssid, 0, 1, 1);
    // In access-point mode the access point shows as stopped until it is set up.
    EXPECT_EQ(server.Answer("status"), "ok adapter=plugged radio=on mode=access-point access-point=stopped link=down "
                                       "address=0.0.0.0");
    clock.FastForwardBy(1000ms);
    library.RT_SetChannel(6);
    library.RT_SetAuthenticaionMode(6);
    library.RT_SetEncryptionStatus(6);
    char passphrase[256] = "40718293";
    library.RT_AP_SetPassphrase(passphrase, 8);
    library.RT_SetSSID("Zarnwell_AP");
    SimConnection ethernet;
    ethernet.name = "Ethernet";
    std::string error;
    // Sharing names this connection, so it must exist in the world.
    ASSERT_TRUE(world.AddConnection(ethernet, error)) << error;
    library.ICS_Ordinal2(1, name, "Ethernet");
    library.RT_EnableSoftAP_ICS(name, "Ethernet");
    library.ICS_DHCP_Enable(name, "192.168.159.1", "192.168.159.2", "192.168.159.254");
    library.RT_SetNicTcpipAddr(name, 0, "192.168.159.1", "255.255.255.0", "", "");
    // The pid is part of the expected status.
    uint32_t pid = world.StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    std::string joined = server.Answer("phone-join name=\"Talvo 7\" passphrase=40718293");
    ASSERT_EQ(world.Phones().size(), 1u);
    const std::string talvoMac = SimMacText(world.Phones()[0].phone.mac);
    EXPECT_EQ(joined, "ok phone \"Talvo 7\" mac=" + talvoMac + " tries to join");
    // A wrong passphrase: the join is still answered with "ok", and status later shows this phone
    // as refused.
    EXPECT_EQ(server.Answer("phone-join name=Guest passphrase=40718294").rfind("ok", 0), 0u);
    // Time passes so that both joins are settled before status is read.
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(server.Answer("status"),
              "ok adapter=plugged radio=on mode=access-point access-point=running ssid=\"Zarnwell_AP\" channel=6 "
              "security=wpa-psk cipher=aes passphrase=\"40718293\" clients=1 phone=\"Talvo 7\" joined "
              "address=192.168.159.2 phone=\"Guest\" refused sharing=\"Ethernet\" internet=up "
              "softap-ics=\"Ethernet\" sharing-dhcp=\"192.168.159.1 192.168.159.2-192.168.159.254\" "
              "dhcp-server=running pid=" + std::to_string(pid) + " range=192.168.159.2-192.168.159.254 link=down "
              "address=192.168.159.1");
    // Taking the shared connection down shows as internet=down.
    EXPECT_EQ(server.Answer("connection Ethernet down"), "ok \"Ethernet\" down");
    EXPECT_NE(server.Answer("status").find("sharing=\"Ethernet\" internet=down"), std::string::npos);
    EXPECT_EQ(server.Answer("sharing refuse"), "ok sharing refused");
    EXPECT_NE(server.Answer("status").find("sharing=\"Ethernet\" internet=down sharing-allowed=no "),
              std::string::npos)
        << "refused from now on; what is on stays on";
    EXPECT_EQ(server.Answer("sharing maybe"), "error: usage: sharing allow|refuse");
    EXPECT_EQ(server.Answer("sharing allow"), "ok sharing allowed");
    // Once sharing is allowed again, the field is left out.
    EXPECT_EQ(server.Answer("status").find("sharing-allowed"), std::string::npos);
    EXPECT_EQ(server.Answer("phone-leave Guest"), "ok phone \"Guest\" left");
    // Guest has left, so only one phone remains.
    EXPECT_EQ(server.Answer("phones"), "ok 1 phones: name=\"Talvo 7\" mac=" + talvoMac +
                                           " state=joined address=192.168.159.2");
}

TEST(SimCommandTest, QuotedWordsComeBackWhole)
{
    // Covers a space, quotes, a backslash, an empty value after "=" and an empty word.
    const std::string words[] = {"plain", "ssid=Two Words", "say \"hi\"", "back\\slash", "key=", ""};
    std::string line;
    for (const std::string& word : words)
        line += SimQuoteWord(word) + " ";
    std::vector<std::string> split;
    std::string error;
    ASSERT_TRUE(SimSplitCommand(line, split, error));
    EXPECT_EQ(split, std::vector<std::string>(std::begin(words), std::end(words)));
    // The quotes enclose only the part after "=".
    EXPECT_EQ(SimQuoteWord("ssid=Two Words"), "ssid=\"Two Words\"");
}

} // namespace
