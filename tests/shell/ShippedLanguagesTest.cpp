/*
 * Checks the shipped Chinese language file against every text the program can show. Those texts
 * come from four places: the two hand-kept tables, every Text(u"...") literal that a regex scan
 * finds in the shell, ui and adapter sources, and the Text and Caption keys of the dialog
 * templates. Chinese.lng is read as a profile file whose ProgramOutStr section is keyed by the
 * English text. The tests require a Chinese value for each shown text and no key that nothing
 * shows. Each value must keep the printf formats of its key and, unless the key is in the kept
 * set, contain CJK characters.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "shell/CLanguageCatalog.h"
#include "shell/TextUtils.h"

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

// The language files shipped in resources/Languages: every text the program
// looks up has a Chinese value, so a new text cannot ship untranslated.
namespace {

// ZARNWELL_SOURCE_DIR is a macro set outside this file; the tests read the files of the source
// tree it names.
const std::filesystem::path repository =
    std::filesystem::path(ZARNWELL_SOURCE_DIR);

// Texts the code looks up through variables or conditions (security and
// cipher names, the busy panel's kinds), which a scan of the sources cannot see.
const char16_t* const programTexts[] = {
    u"AES", u"Application", u"Back", u"Cancel", u"Change", u"Closing...", u"Connect",
    u"Connect failed, please reconnect %s", u"Connect to %s ?", u"Connected", u"Connected for", u"Connecting...",
    u"Connection failed", u"Current Connection: %d", u"Current Mode: SoftAP Mode",
    u"Current Mode: Station Mode", u"Enter the password of %s", u"IP address", u"MAC address",
    u"Multiple device PBC connection leads to failure",
    u"None", u"OK", u"Open", u"Password can not be empty",
    u"Password must be 64 Hexadecimal or 8 to 63 ASCII characters!",
    u"Password must be ASCII(5 or 13) or hexadecimal(10 or 26) characters!",
    u"Please check network adapter is enabled", u"Please check the PIN code", u"Please check the WPS status",
    u"Please input correct PIN Code!", u"Please insert the network adapter", u"Restricted or no connection",
    u"SSID can not be empty", u"SSID can not exceed 32 characters (Chinese accounted for 3 characters)",
    u"Scanning WiFi...", u"Select a network...", u"Share", u"Sharing failure", u"Sharing success", u"Sharing...",
    u"Shift to SoftAP Mode", u"Shift to Station Mode",
    u"Shifting to SoftAP mode makes the adapter to be an AP and send out wireless signal.",
    u"Shifting to Station mode makes your PC able to connect to a wireless network.", u"Shifting...",
    u"Starting...", u"TKIP", u"UnKnown", u"WEP", u"WPA-Enterprise", u"WPA-PSK", u"WPA/WPA2-PSK", u"WPA2-Enterprise",
    u"WPA2-PSK", u"WPA3-SAE", u"WPA3-Enterprise", u"Enhanced Open", u"buy url",
    // What screen readers say, chosen by a condition.
    u"Turn the radio off", u"Turn the radio on", u"Hide the password", u"secured", u"not secured",
    u"limited connection",
    // Why a connect failed, chosen by the reason the adapter gives.
    u"%s was not found", u"%s gave no IP address", u"%s did not answer in time", u"The adapter cannot join %s",
    u"You are not allowed to join %s",
    // Why an 802.1X join failed, where the sign-in can mend it.
    u"%s refused the identity or the password",
    u"The server of %s could not be verified with the CA certificate given",
    u"The server of %s is not in the domain given",
    u"%s refused the sign-in: check the identity, the password and the server check",
};

// Window, control and menu texts of the windows.
const char16_t* const windowTexts[] = {
    u"Kavlo Network Adapter", u"Station Mode", u"SoftAP Mode",
    u"Launch UI", u"Exit", u"WPS", u"About", u"No network adapter, to buy !", u"Sure to exit?", u"Version :",
    u"Contact us :", u"Phone", u"WiFi", u"Manual add", u"SSID :", u"Encryption :", u"Channel :", u"Signal :",
    u"Authentication :", u"Key index :", u"Connect failed, please reconnect", u"Security Mode :", u"Password :",
    u"Connection status :", u"Speed :", u"IP Address :", u"MAC Address :", u"Disconnect", u"Retry",
    u"How does a phone connect to the WiFi?", u"Follow the steps below to make your phone connected",
    u"Select Kavlo_xxxxxx", u"Enter the password", u"Switching...", u"Please select WPS mode...",
    u"Press the WPS button on the adapter and wireless router",
    u"Copy the PIN code of the adapter to wireless router",
    u"Copy the PIN code of wireless router into the adapter", u"PIN :", u"Copy",
};

// Every Text(u"...") literal of the program's sources.
std::set<std::u16string> LiteralsLookedUpInSources()
{
    std::set<std::u16string> found;
    // Group 1 is the literal's body with its escapes still in it: for Text(u"Say \"hi\"") it
    // captures Say \"hi\".
    const std::regex call(R"re(\bText\(\s*u"((?:[^"\\]|\\.)*)"\s*\))re");
    for (const char* folder : {"shell", "ui", "adapter"}) {
        std::filesystem::path root = repository / folder;
        // A folder that does not exist is skipped rather than failing the scan.
        if (!std::filesystem::exists(root))
            continue;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h"))
                continue;
            // Binary mode keeps the bytes as they are; the literals are treated as UTF-8 when
            // converted below.
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream content;
            content << in.rdbuf();
            std::string source = content.str();
            for (std::sregex_iterator m(source.begin(), source.end(), call), end; m != end; ++m) {
                std::string literal = std::regex_replace((*m)[1].str(), std::regex(R"(\\(["\\]))"), "$1");
                found.insert(Utf8ToUtf16(literal));
            }
        }
    }
    return found;
}

// Texts and captions of the dialog templates and menus in resources/dialogs.
std::set<std::u16string> TemplateTexts()
{
    // A text that appears in several templates is kept once in the set.
    std::set<std::u16string> found;
    for (const auto& entry : std::filesystem::directory_iterator(repository / "resources/dialogs")) {
        if (entry.path().extension() != ".ini")
            continue;
        CProfileFile file;
        file.Open(entry.path().string());
        for (const std::u16string& section : file.Sections())
            for (const char16_t* key : {u"Text", u"Caption"}) {
                // Trailing spaces are trimmed, so "OK  " and "OK" count as one text; an empty
                // value or "..." is not counted as a text to translate.
                std::u16string text = file.GetString(section, key, u"", 1023);
                while (!text.empty() && text.back() == u' ')
                    text.pop_back();
                if (!text.empty() && text != u"...")
                    found.insert(text);
            }
    }
    return found;
}

// Failure messages are written as UTF-8 through this.
std::string Narrow(std::u16string_view text)
{
    return Utf16ToUtf8(text);
}

class ShippedLanguagesTest : public ::testing::Test {
protected:
    // Every test gets a freshly opened copy of the shipped Chinese file.
    void SetUp() override { chinese.Open((repository / "resources/Languages/Chinese.lng").string()); }

    bool HasChinese(std::u16string_view english) const
    {
        // A missing key and an empty value both read as the empty default, so both count as
        // untranslated.
        return !chinese.GetString(u"ProgramOutStr", english, u"", 1023).empty();
    }

    CProfileFile chinese;
};

TEST_F(ShippedLanguagesTest, IndexMapsEnglishAndSimplifiedChinese)
{
    // Load is given the resources folder of the source tree, ending in a slash, as the folder that
    // holds the language files.
    const std::string exeDir = (repository / "resources").string() + "/";
    CLanguageCatalog catalog;
    // 2052 selects Chinese through the shipped index, as the name and lcid checked next show.
    catalog.Load(exeDir, 2052);
    EXPECT_EQ(catalog.languageName, "Chinese");
    EXPECT_EQ(catalog.lcid, CLanguageCatalog::chineseLcid);
    EXPECT_EQ(catalog.Text(u"Connect"), u"\u8FDE\u63A5");
    // This value is the same in both languages.
    EXPECT_EQ(catalog.Text(u"buy url"), u"https://example.com/kavlo-adapter");

    // Loading again into the same catalogue switches it wholly to English, as the checks below
    // show.
    catalog.Load(exeDir, 1033);
    EXPECT_EQ(catalog.languageName, "English");
    EXPECT_EQ(catalog.Text(u"Connect"), u"Connect");
    EXPECT_EQ(catalog.Text(u"buy url"), u"https://example.com/kavlo-adapter");
    // Unlike an empty catalogue, a loaded English one can map a key to a value that differs from
    // it, as here.
    EXPECT_EQ(catalog.Text(u"Phone"), u"help@example.com");
}

TEST_F(ShippedLanguagesTest, EveryProgramAndWindowTextHasAChineseValue)
{
    // Both tables list texts that the source scan cannot see, so each entry needs a value.
    for (const char16_t* text : programTexts)
        EXPECT_TRUE(HasChinese(text)) << Narrow(text);
    for (const char16_t* text : windowTexts)
        EXPECT_TRUE(HasChinese(text)) << Narrow(text);
}

TEST_F(ShippedLanguagesTest, EveryTextLookedUpInTheSourcesHasAChineseValue)
{
    // The sources are scanned again in each test that uses the scan.
    for (const std::u16string& text : LiteralsLookedUpInSources())
        EXPECT_TRUE(HasChinese(text)) << "no Chinese for \"" << Narrow(text) << "\"";
}

TEST_F(ShippedLanguagesTest, EveryTemplateAndMenuTextHasAChineseValue)
{
    std::set<std::u16string> texts = TemplateTexts();
    // A known dialog text must be among those found, so a scan that finds nothing cannot pass
    // unnoticed.
    EXPECT_TRUE(texts.count(u"Sure to exit?"));
    for (const std::u16string& text : texts)
        EXPECT_TRUE(HasChinese(text)) << "no Chinese for \"" << Narrow(text) << "\"";
}

// A window that goes takes its texts with it: no translation is left over.
TEST_F(ShippedLanguagesTest, EveryChineseValueIsForATextTheProgramShows)
{
    std::set<std::u16string> shown = TemplateTexts();
    // merge moves the scanned literals in, and a text found in both places stays once.
    shown.merge(LiteralsLookedUpInSources());
    shown.insert(std::begin(programTexts), std::end(programTexts));
    shown.insert(std::begin(windowTexts), std::end(windowTexts));
    // The reverse direction: each key of the Chinese file must be shown somewhere, so a text that
    // is removed leaves no stale translation.
    for (const std::u16string& key : chinese.Keys(u"ProgramOutStr"))
        EXPECT_TRUE(shown.count(key)) << "\"" << Narrow(key) << "\" is shown nowhere";
}

TEST_F(ShippedLanguagesTest, ChineseValuesKeepTheirFormatsAndAreNotEnglish)
{
    // Matches %s, %d, %f, %% and forms with width or precision such as %5.2f; %x or %ls do not
    // match.
    const std::regex format("%[0-9.]*[sdf%]");
    auto formats = [&](const std::string& text) {
        std::vector<std::string> found;
        for (std::sregex_iterator m(text.begin(), text.end(), format), end; m != end; ++m)
            found.push_back(m->str());
        return found;
    };
    // Names of protocols and ciphers, the bands' frequencies, the address and the contact stay as they are.
    const std::set<std::u16string> kept = {u"AES",     u"TKIP",    u"WEP",     u"WPA-PSK", u"WPA/WPA2-PSK",
                                           u"WPA2-PSK", u"WPA3-SAE", u"WPS",    u"WiFi",    u"2.4 GHz",
                                           u"5 GHz",   u"buy url", u"Phone"};
    for (const std::u16string& key : chinese.Keys(u"ProgramOutStr")) {
        std::string english = Narrow(key);
        std::string value = Narrow(chinese.GetString(u"ProgramOutStr", key, u"", 1023));
        // The lists are compared in order: for "Connect to %s ?" the value must hold exactly one
        // %s, and a key with %d then %s needs them in that order in its value.
        EXPECT_EQ(formats(value), formats(english)) << english;
        // Names in the kept set may stay as they are, so they skip the not-English and CJK checks;
        // their formats are still compared.
        if (!kept.count(key)) {
            EXPECT_NE(value, english);
            // Differing from the English is not enough: the value must contain at least one CJK
            // character.
            EXPECT_GT(CountCjk(Utf8ToUtf16(value)), 0) << english << " has no Chinese";
        }
    }
}

} // namespace
