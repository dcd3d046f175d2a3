#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

// A Unix socket (mode 0600) that takes one command line per connection and
// answers one line. A client has 2 s from its connection to the end of its
// answer; then it is cut off. It serves on its own thread, one client at a
// time, and stops, removing its socket, when destroyed.
class CLineServer {
public:
    static constexpr size_t maxLine = 4096;
    // How long a client may take from its connection to the end of its
    // answer, so that a slow one cannot hold the server for more than that.
    static constexpr std::chrono::milliseconds clientTime{2000};

    // `answer` gives the answer to one line, without its newline; it runs on
    // the server's thread.
    CLineServer(std::string path, std::function<std::string(std::string_view)> answer);
    ~CLineServer();
    CLineServer(const CLineServer&) = delete;
    CLineServer& operator=(const CLineServer&) = delete;

    // False when the socket cannot be made, or another server answers on it.
    // A socket file left by a run that ended without removing it is replaced.
    bool Start();
    const std::string& Path() const { return path; }

    // The answer to one command line, without its newline.
    std::string Answer(std::string_view line);

    // Whether `path` is short enough to name a Unix socket.
    static bool Fits(const std::string& path);

    // A client's side: sends `line` to the server at `path` and reads its
    // answer, within clientTime; false when nobody answers.
    static bool Ask(const std::string& path, std::string_view line, std::string& reply);

private:
    void Serve();
    void ServeConnection(int connection);

    std::string path;
    std::function<std::string(std::string_view)> answer;
    int listener = -1;
    int wake[2] = {-1, -1};
    std::thread thread;
};
