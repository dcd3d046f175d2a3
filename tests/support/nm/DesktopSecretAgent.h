#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A secret agent standing in for the desktop's own (GNOME Shell, KDE,
// nm-applet): registered with NetworkManager on a connection of its own, it
// records every request NetworkManager sends it, where a desktop would pop up
// its password prompt, and answers as the test tells it.
class CDesktopSecretAgent {
public:
    using Settings = std::map<std::string, std::map<std::string, sdbus::Variant>>;
    enum Answer { AnswerSecrets, AnswerUserCanceled, AnswerNoSecrets };
    struct Request {
        std::string connectionPath, settingName;
        std::vector<std::string> hints;
        uint32_t flags = 0;
        Settings connection;
    };

    CDesktopSecretAgent(const std::string& busAddress, const std::string& identifier = "org.gnome.Shell.NetworkAgent");
    ~CDesktopSecretAgent();
    CDesktopSecretAgent(const CDesktopSecretAgent&) = delete;
    CDesktopSecretAgent& operator=(const CDesktopSecretAgent&) = delete;

    // What the next requests get: these secrets, or the user's "Cancel".
    void AnswerWith(const Settings& secrets);
    void Answer(enum Answer answer);

    std::vector<Request> Requests();
    // Real time, bounded: NetworkManager asks the agent over the bus, outside the test's clock.
    bool WaitForRequests(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    std::vector<std::string> Cancellations();
    // What NetworkManager handed the agent to keep (SaveSecrets), oldest first.
    std::vector<Settings> Saved();
    bool WaitForSaved(size_t count, std::chrono::milliseconds limit = std::chrono::seconds(10));
    void Unregister();

private:
    Settings GetSecrets(const Settings& connection, const sdbus::ObjectPath& path, const std::string& setting,
                        const std::vector<std::string>& hints, uint32_t flags);

    std::unique_ptr<sdbus::IConnection> connection;
    std::unique_ptr<sdbus::IObject> object;
    std::unique_ptr<sdbus::IProxy> agentManager;
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Request> requests;
    std::vector<std::string> cancellations;
    std::vector<Settings> saved;
    enum Answer answer = AnswerUserCanceled;
    Settings secrets;
};
