/*
 * Splits control-socket lines into words, writes words back so that they split the same way, and
 * finds the socket's path. SimQuoteWord's output always goes back through SimSplitCommand as the
 * same single word.
 */
#include "sim/SimCommand.h"

#include <cstdlib>

#include "platform/RuntimeDirectory.h"
#include "platform/StateDirectory.h"

bool SimSplitCommand(std::string_view line, std::vector<std::string>& words, std::string& error)
{
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        if (i == line.size())
            break;
        std::string word;
        // A quote may open anywhere inside a word, so ssid="My Network" gives the one word ssid=My
        // Network; blanks end a word only outside quotes.
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != '\n') {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    c = line[i++];
                word += c;
            }
            if (!closed) {
                error = "unterminated quote";
                return false;
            }
        }
        // A bare "" reaches here with `word` empty, so it yields an empty word rather than none.
        words.push_back(word);
    }
    return true;
}

std::string SimQuoteWord(std::string_view word)
{
    // An empty word does not count as plain, so it is written as "" and survives splitting.
    bool plain = !word.empty() && word.find_first_of(" \t\r\n\"\\") == std::string_view::npos;
    if (plain)
        return std::string(word);
    size_t equals = word.find('=');
    std::string out;
    // The key stays bare only if it holds no blanks, quotes or backslashes: ssid=My Net becomes
    // ssid="My Net".
    if (equals != std::string_view::npos && equals > 0 &&
        word.substr(0, equals).find_first_of(" \t\r\n\"\\") == std::string_view::npos) {
        out = std::string(word.substr(0, equals + 1));
        word.remove_prefix(equals + 1);
    }
    out += '"';
    for (char c : word) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + '"';
}

std::string SimSocketPath()
{
    const char* path = std::getenv("ZARNWELL_SIM_SOCKET");
    if (path && *path)
        return path;
    const std::string runtime = RuntimeDirectory();
    if (!runtime.empty())
        return runtime + "/zarnwell-sim.sock";
    std::string state = StateDirectory();
    return state.empty() ? std::string() : state + "/zarnwell-sim.sock";
}
