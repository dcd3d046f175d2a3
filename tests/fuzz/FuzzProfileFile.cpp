// The profile (INI) reader as the settings and the language catalogue use it:
// the input is Setting/Setting.ini, Languages/Language.ini and the language
// files at once, read in the code page CP1252 with English fonts or, for
// inputs of odd length, CP936 with Chinese ones; then every key of the file
// is looked up and translated.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "shell/CLanguageCatalog.h"
#include "shell/CSettings.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// One file under every name the program reads, so one write changes them all.
const std::string& ExeDir()
{
    static const std::string dir = [] {
        std::string dir = FuzzFolder() + "/";
        mkdir((dir + "Setting").c_str(), 0700);
        mkdir((dir + "Languages").c_str(), 0700);
        FuzzWriteFile(dir + "Setting/Setting.ini", nullptr, 0);
        for (const char* name : {"Languages/Language.ini", "Languages/English.lng", "Languages/Chinese.lng"})
            link((dir + "Setting/Setting.ini").c_str(), (dir + name).c_str());
        return dir;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& dir = ExeDir();
    SetLocalCodePage(size % 2 ? "CP936" : "CP1252");
    FuzzWriteFile(dir + "Setting/Setting.ini", data, size);

    CSettings settings;
    settings.LoadSettings(dir, size % 2 ? 0x0804 : 0x0409);

    CLanguageCatalog catalog;
    catalog.Load(dir, 2052);
    CProfileFile file;
    file.Read(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const std::u16string& section : file.Sections()) {
        for (const std::u16string& key : file.Keys(section)) {
            std::u16string translated;
            catalog.TitleTranslation(key, translated);
            catalog.ControlTranslation(key, translated);
            file.GetInt(section, key, -1);
            file.GetLocalString(section, key, u"", 64);
        }
    }
    return 0;
}
