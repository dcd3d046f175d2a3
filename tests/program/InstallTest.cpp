/*
 * Checks the packaged program from the outside by running the build's own tools and the system
 * validators as child processes through RunTool. One test validates the desktop entries and
 * metadata with whichever validators are installed. The other two install the build into a
 * temporary prefix or build and extract a Debian package, then check the files, the launcher
 * symlink, the desktop entries and the icon sizes. Both end in ExpectItRunsOnItsOwnData, which
 * edits the installed world file, starts the installed program with a fresh home, and asks the
 * installed sim tool over that home's socket what it sees.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/ZarnwellProcess.h"

namespace {

namespace fs = std::filesystem;

// Each size must exist as a square PNG under share/icons/hicolor/NxN/apps.
const std::vector<int> iconSizes = {16, 22, 24, 32, 48, 64, 96, 128, 256};

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps every byte as stored, which PngSize needs to read the header.
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// A tool of the build run to its end: its status and what it wrote.
int RunTool(const std::string& exe, const std::vector<std::string>& args, std::string& output,
            std::vector<std::string> env = {})
{
    // Appended after the caller's entries, so each tool runs with only the system's own
    // directories on its path.
    env.push_back("PATH=/usr/bin:/bin");
    CChildProcess tool(exe, args, env);
    // Up to 240000 ms, since a CPack run or an install can take minutes.
    int status = tool.WaitForExit(240000);
    output = tool.output;
    return status;
}

// The width and height a PNG file's header gives.
std::pair<int, int> PngSize(const fs::path& path)
{
    std::string bytes = ReadText(path);
    // A PNG starts with one signature byte followed by "PNG"; a shorter file cannot hold width and
    // height, and {0, 0} never matches an expected size.
    if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0)
        return {0, 0};
    // Reads a big-endian 32-bit number; the uint8_t cast stops a negative char from filling the
    // upper bits, so bytes 00 00 01 00 give 256.
    auto number = [&](int at) {
        return (int(uint8_t(bytes[at])) << 24) | (int(uint8_t(bytes[at + 1])) << 16) |
               (int(uint8_t(bytes[at + 2])) << 8) | int(uint8_t(bytes[at + 3]));
    };
    // The IHDR chunk's width sits at offset 16 and its height at 20, after the 8-byte signature
    // and the chunk's length and type.
    return {number(16), number(20)};
}

// Starts the program of an install tree with its own state and socket, adds a
// network to the world file beside it first, and checks that the running
// program's world has it: the program took its data from its own folder.
void ExpectItRunsOnItsOwnData(const fs::path& bin, const fs::path& exeDir)
{
    // Only the installed copy of World.ini gets this section, so the network shows up only if the
    // program reads the world beside its executable.
    std::ofstream(exeDir / "Sim/World.ini", std::ios::app)
        << "\n[Network Installed]\nssid=Beside Itself\nbssid=02:00:00:00:00:77\nchannel=1\nquality=70\n"
           "security=open\n";
    CTempDir home;
    // The fresh home keeps this run's state and socket apart from any other program.
    CZarnwellProcess program((bin / "zarnwell").string(), home, {});
    ASSERT_TRUE(program.WaitForOutput("zarnwell: running")) << program.output;
    EXPECT_EQ(program.output.find("cannot read"), std::string::npos) << program.output;

    std::string answer;
    EXPECT_EQ(RunTool((bin / "zarnwell-sim").string(), {"networks"}, answer,
                      {"ZARNWELL_SIM_SOCKET=" + home.File("sim.sock")}),
              0)
        << answer;
    EXPECT_NE(answer.find("Beside Itself"), std::string::npos) << answer << program.output;
    // A network from the world file itself must still be listed beside the added one.
    EXPECT_NE(answer.find("Lindqvist Home"), std::string::npos) << answer;

    // The program must stop on the termination request and exit with status 0.
    program.Terminate();
    EXPECT_EQ(program.WaitForExit(10000), 0) << program.output;
}

TEST(InstallTest, TheDesktopEntriesAndTheMetadataPassTheirValidators)
{
    const std::string packaging = std::string(ZARNWELL_SOURCE_DIR) + "packaging/";
    std::string output;
    // Each validator runs only where it is installed; desktop-file-validate must also print
    // nothing, so warnings fail the test too.
    if (fs::exists("/usr/bin/desktop-file-validate")) {
        EXPECT_EQ(RunTool("/usr/bin/desktop-file-validate",
                          {packaging + "zarnwell.desktop", packaging + "zarnwell-autostart.desktop"}, output),
                  0)
            << output;
        EXPECT_EQ(output, "");
    }
    if (fs::exists("/usr/bin/appstreamcli")) {
        EXPECT_EQ(RunTool("/usr/bin/appstreamcli",
                          {"validate", "--no-net", "--pedantic", packaging + "com.kavlo.zarnwell.metainfo.xml"}, output),
                  0)
            << output;
    }
}

TEST(InstallTest, AnInstallToAPrefixRunsFromItsOwnFolderWithTheDesktopEntries)
{
    CTempDir scratch;
    const fs::path prefix = scratch.File("prefix");
    std::string output;
    // ASSERT, since every check below reads the installed tree.
    ASSERT_EQ(RunTool(ZARNWELL_CMAKE_COMMAND, {"--install", ZARNWELL_BUILD_DIR, "--prefix", prefix.string()}, output),
              0)
        << output;

    const fs::path exeDir = prefix / "lib/zarnwell";
    for (const char* file : {"zarnwell", "Setting/Setting.ini", "Languages/Language.ini", "Languages/English.lng",
                             "Skin/main_back.bmp", "Skin/main.ico", "Sim/World.ini", "dialogs/Dialog102.ini"})
        EXPECT_TRUE(fs::is_regular_file(exeDir / file)) << file;
    EXPECT_TRUE(fs::is_symlink(prefix / "bin/zarnwell"));
    // The target is relative, so the link resolves wherever the prefix tree sits.
    EXPECT_EQ(fs::read_symlink(prefix / "bin/zarnwell"), "../lib/zarnwell/zarnwell");
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin/zarnwell-sim"));

    std::string menu = ReadText(prefix / "share/applications/zarnwell.desktop");
    EXPECT_NE(menu.find("\nExec=zarnwell\n"), std::string::npos) << menu;
    EXPECT_NE(menu.find("\nIcon=zarnwell\n"), std::string::npos) << menu;
    std::string autostart = ReadText(prefix / "etc/xdg/autostart/zarnwell.desktop");
    // The autostart entry starts the program with the "hide" argument.
    EXPECT_NE(autostart.find("\nExec=zarnwell hide\n"), std::string::npos) << autostart;
    EXPECT_NE(ReadText(prefix / "share/metainfo/com.kavlo.zarnwell.metainfo.xml").find("zarnwell.desktop"),
              std::string::npos);
    for (int size : iconSizes) {
        std::string name = std::to_string(size) + "x" + std::to_string(size);
        EXPECT_EQ(PngSize(prefix / "share/icons/hicolor" / name / "apps/zarnwell.png"), std::make_pair(size, size))
            << name;
    }

    ExpectItRunsOnItsOwnData(prefix / "bin", exeDir);
}

TEST(InstallTest, TheDebianPackageHoldsTheSameTreeAndItsProgramRuns)
{
    if (!fs::exists("/usr/bin/dpkg-deb"))
        GTEST_SKIP() << "no dpkg-deb";
    CTempDir scratch;
    std::string output;
    ASSERT_EQ(RunTool(ZARNWELL_CPACK_COMMAND,
                      {"--config", std::string(ZARNWELL_BUILD_DIR) + "/CPackConfig.cmake", "-B", scratch.File("out")},
                      output),
              0)
        << output;
    fs::path package;
    for (const fs::directory_entry& entry : fs::directory_iterator(scratch.File("out")))
        if (entry.path().extension() == ".deb")
            package = entry.path();
    ASSERT_FALSE(package.empty()) << output;

    std::string contents;
    ASSERT_EQ(RunTool("/usr/bin/dpkg-deb", {"--contents", package.string()}, contents), 0) << contents;
    for (const char* entry : {"./usr/bin/zarnwell -> ../lib/zarnwell/zarnwell", "./usr/bin/zarnwell-sim",
                              "./usr/lib/zarnwell/zarnwell", "./usr/lib/zarnwell/Sim/World.ini",
                              "./usr/lib/zarnwell/Skin/main_back.bmp", "./usr/share/applications/zarnwell.desktop",
                              "./etc/xdg/autostart/zarnwell.desktop",
                              "./usr/share/icons/hicolor/256x256/apps/zarnwell.png",
                              "./usr/share/metainfo/com.kavlo.zarnwell.metainfo.xml"})
        EXPECT_NE(contents.find(entry), std::string::npos) << entry << "\n" << contents;
    // The xdg autostart entry must sit under the root's etc, not under usr/etc.
    EXPECT_EQ(contents.find("./usr/etc"), std::string::npos) << contents;

    std::string depends;
    ASSERT_EQ(RunTool("/usr/bin/dpkg-deb", {"--field", package.string(), "Depends"}, depends), 0) << depends;
    EXPECT_NE(depends.find("libqt6widgets6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("qt6-qpa-plugins"), std::string::npos) << depends;

    const fs::path root = scratch.File("root");
    ASSERT_EQ(RunTool("/usr/bin/dpkg-deb", {"--extract", package.string(), root.string()}, output), 0) << output;
    // The extracted tree is run in place, without installing the package.
    ExpectItRunsOnItsOwnData(root / "usr/bin", root / "usr/lib/zarnwell");
}

} // namespace
