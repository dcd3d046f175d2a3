// The control socket's command lines: split into words and answered on a
// fresh simulated world, and every word written back by the quoting rule
// reads back whole.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/RealClock.h"
#include "sim/CSimControlServer.h"
#include "sim/CSimWorld.h"
#include "sim/SimCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > CSimControlServer::maxLine)
        return -1; // the server answers longer lines with an error unread
    std::string_view line(reinterpret_cast<const char*>(data), size);

    std::vector<std::string> words;
    std::string error;
    if (SimSplitCommand(line.substr(0, line.find('\n')), words, error)) {
        for (const std::string& word : words) {
            std::vector<std::string> again;
            if (!SimSplitCommand(SimQuoteWord(word), again, error) || again.size() != 1 || again[0] != word)
                abort();
        }
    }

    static CRealClock clock;
    CSimWorld world(clock);
    CSimControlServer server(world, "");
    // A few lines in a row, as clients send them one after another.
    for (int i = 0; i < 4 && !line.empty(); ++i) {
        std::size_t newline = line.find('\n');
        server.Answer(line.substr(0, newline));
        line.remove_prefix(newline == std::string_view::npos ? line.size() : newline + 1);
    }
    return 0;
}
