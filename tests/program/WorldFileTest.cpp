#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/TempDir.h"
#include "tests/support/ZarnwellProcess.h"

namespace {

// The lines of `output` that hold `text`.
std::vector<std::string> LinesWith(const std::string& output, const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos)
            found.push_back(line);
    return found;
}

// A world file the program refuses, whole or a key of it, is said on standard
// error in one line naming the file, the key and the limit; the program runs on.
TEST(WorldFileTest, ARefusedFileOrKeyIsSaidInOneLineAndTheProgramRunsOn)
{
    CTempDir home;
    const std::string world = home.File("World.ini");
    std::ofstream(world) << "[Adapter]\nconnection=" << std::string(50, 'c') << "\n";
    struct Case {
        std::string file;
        std::vector<std::string> said; // in the one line
    };
    for (const Case& c : {Case{world, {"[Adapter] connection", "49 bytes", "not 50", "refused", "default"}},
                          Case{home.File("missing.ini"), {"cannot be read"}}}) {
        CZarnwellProcess process(home, {}, {"ZARNWELL_WORLD=" + c.file});
        ASSERT_TRUE(process.WaitForOutput("zarnwell: running")) << process.output;
        const std::vector<std::string> lines = LinesWith(process.output, "zarnwell: " + c.file + ": ");
        ASSERT_EQ(lines.size(), 1u) << process.output;
        for (const std::string& part : c.said)
            EXPECT_NE(lines[0].find(part), std::string::npos) << part << " in " << lines[0];
        process.Terminate();
        EXPECT_EQ(process.WaitForExit(), 0) << process.output;
    }
}

} // namespace
