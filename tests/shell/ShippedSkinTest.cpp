/*
 * Checks the artwork in resources/Skin against the paths that CSkinPaths builds for osKind 3 and 8
 * and for the English and Chinese language codes. Each file is recognised by header bytes read at
 * fixed offsets, little-endian except for the big-endian PNG fields, and BMP, PNG, GIF and ICO
 * each have their own rules. Each picture other than an icon must have an "@2x" twin of exactly
 * twice its size, and the tray icon must hold the larger sizes itself. The skin folder may hold
 * only those files, within size limits.
 */
#include <gtest/gtest.h>

#include "shell/CSkinPaths.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

// The artwork in resources/Skin: every path the program builds, for both menu
// sets and both languages, names a file in the format its extension promises.
namespace {

const std::filesystem::path repository =
    std::filesystem::path(ZARNWELL_SOURCE_DIR);

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// at() throws on a read past the end of the file, and the test framework reports that as a
// failure.
unsigned Byte(const std::string& s, std::size_t at) { return static_cast<uint8_t>(s.at(at)); }
// Little-endian: bytes 0x20 then 0x01 give 0x0120, which is 288.
unsigned Word(const std::string& s, std::size_t at) { return Byte(s, at) | Byte(s, at + 1) << 8; }

// Sizes (width) of the images in an icon file.
std::set<unsigned> IconSizes(const std::string& ico)
{
    std::set<unsigned> sizes;
    // The ICO header holds the image count at offset 4. Each 16-byte directory entry from offset 6
    // on begins with the width, where 0 stands for 256.
    for (unsigned i = 0; i < Word(ico, 4); ++i)
        sizes.insert(Byte(ico, 6 + 16 * i) == 0 ? 256 : Byte(ico, 6 + 16 * i));
    return sizes;
}

void ExpectFormat(const std::string& path)
{
    SCOPED_TRACE(path);
    ASSERT_TRUE(std::filesystem::is_regular_file(path));
    std::string bytes = ReadAll(path);
    // Long enough for the fixed header offsets read below.
    ASSERT_GT(bytes.size(), 32u);
    std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".bmp") {
        EXPECT_EQ(bytes.substr(0, 2), "BM");
        // Bits per pixel, from the BMP info header.
        unsigned bits = Word(bytes, 28);
        EXPECT_TRUE(bits == 24 || bits == 8) << bits;
    } else if (ext == ".png") {
        EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1A\n");
        // Colour type, from the PNG IHDR chunk.
        EXPECT_EQ(Byte(bytes, 25), 6u); // RGBA
    } else if (ext == ".gif") {
        EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
        std::size_t delays = 0;
        // Counts graphic control extensions, one per frame with a delay; each search starts one
        // byte past the last hit.
        for (std::size_t at = bytes.find("\x21\xF9\x04"); at != std::string::npos; at = bytes.find("\x21\xF9\x04", at + 1))
            ++delays;
        EXPECT_GE(delays, 4u) << "an animation has several frames";
    } else if (ext == ".ico") {
        // Reserved 0 followed by type 1 marks an icon file.
        EXPECT_EQ(bytes.substr(0, 4), std::string("\0\0\1\0", 4));
        std::set<unsigned> sizes = IconSizes(bytes);
        EXPECT_TRUE(sizes.count(16) && sizes.count(22) && sizes.count(32));
    } else {
        ADD_FAILURE() << "unexpected extension";
    }
}

TEST(ShippedSkinTest, EveryPathNamesAFileInItsFormat)
{
    const std::string exeDir = (repository / "resources").string() + "/";
    std::set<std::string> used;
    for (int osKind : {3, 8}) {
        for (uint32_t languageId : {1033u, 0x0804u}) {
            CSkinPaths skin;
            skin.BuildSkinPaths(exeDir, languageId, osKind);
            // A path produced by several runs counts only once in the set.
            for (const std::string* path : skin.Paths())
                used.insert(*path);
        }
    }
    EXPECT_EQ(used.size(), CSkinPaths::count + 6); // the XP menu bitmaps and the Chinese pictures
    for (const std::string& path : used)
        ExpectFormat(path);
}

// "name@2x.ext" beside "name.ext".
std::string Doubled(const std::string& path)
{
    const std::size_t dot = path.rfind('.');
    return path.substr(0, dot) + "@2x" + path.substr(dot);
}

// Width and height of a BMP, PNG or GIF file.
std::pair<unsigned, unsigned> PictureSize(const std::string& path)
{
    std::string bytes = ReadAll(path);
    // A file too short for a header gives 0 by 0, which fails the caller's width check.
    if (bytes.size() < 26)
        return {0, 0};
    if (bytes.starts_with("BM"))
        return {Word(bytes, 18) | Word(bytes, 20) << 16, Word(bytes, 22) | Word(bytes, 24) << 16};
    if (bytes.starts_with("GIF"))
        return {Word(bytes, 6), Word(bytes, 8)};
    // Any other file is read as PNG, whose IHDR stores width and height big-endian at offsets 16
    // and 20.
    auto big = [&](std::size_t at) { return Byte(bytes, at) << 24 | Byte(bytes, at + 1) << 16 | Byte(bytes, at + 2) << 8 | Byte(bytes, at + 3); };
    return {big(16), big(20)};
}

TEST(ShippedSkinTest, EveryPictureHasItsTwinAtTwiceTheSizeInTheSameFormat)
{
    const std::string exeDir = (repository / "resources").string() + "/";
    // One object serves all runs; each BuildSkinPaths call rebuilds its paths.
    CSkinPaths skin;
    for (int osKind : {3, 8}) {
        for (uint32_t languageId : {1033u, 0x0804u}) {
            skin.BuildSkinPaths(exeDir, languageId, osKind);
            for (const std::string* path : skin.Paths()) {
                if (path->ends_with(".ico"))
                    continue; // icons hold every size in the one file
                SCOPED_TRACE(*path);
                ExpectFormat(Doubled(*path));
                auto [width, height] = PictureSize(*path);
                EXPECT_GT(width, 0u);
                // A 20 by 14 picture needs a 40 by 28 twin.
                EXPECT_EQ(PictureSize(Doubled(*path)), std::make_pair(2 * width, 2 * height));
            }
        }
    }
    // The tray's doubles are in its icons.
    const std::set<unsigned> tray = IconSizes(ReadAll(exeDir + "Skin/tray_sta_connect3.ico"));
    // 32, 44, 48 and 64 are the doubles of 16, 22, 24 and 32.
    for (unsigned size : {16u, 22u, 24u, 32u, 44u, 48u, 64u})
        EXPECT_TRUE(tray.count(size)) << size;
}

TEST(ShippedSkinTest, TheSkinHoldsNothingElseAndStaysSmall)
{
    const std::filesystem::path skin = repository / "resources/Skin";
    CSkinPaths paths;
    std::set<std::string> known;
    for (int osKind : {3, 8}) {
        for (uint32_t languageId : {1033u, 0x0804u}) {
            // With an empty folder each path begins with "Skin/", which substr(5) strips to leave
            // the file name.
            paths.BuildSkinPaths("", languageId, osKind);
            for (const std::string* path : paths.Paths()) {
                known.insert(path->substr(5)); // after "Skin/"
                if (!path->ends_with(".ico"))
                    known.insert(Doubled(path->substr(5)));
            }
        }
    }
    std::uintmax_t ordinary = 0;
    std::uintmax_t doubled = 0;
    for (const auto& entry : std::filesystem::directory_iterator(skin)) {
        EXPECT_TRUE(known.count(entry.path().filename().string())) << entry.path();
        (entry.path().filename().string().find("@2x") != std::string::npos ? doubled : ordinary) += entry.file_size();
    }
    // Ordinary files must stay under 2 MiB in all, and the doubled ones under four times that.
    EXPECT_LT(ordinary, 2u * 1024 * 1024);
    EXPECT_LT(doubled, 4 * 2u * 1024 * 1024);
}

} // namespace
