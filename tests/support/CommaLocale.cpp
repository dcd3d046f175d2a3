#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdlib>
#include <fstream>

namespace {
constexpr const char* localeName = "comma";
}

CCommaLocale::CCommaLocale()
{
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    previous = current ? current : "C";
    std::ofstream(folder.File("definition")) << "LC_NUMERIC\n"
                                                "decimal_point \",\"\n"
                                                "thousands_sep \".\"\n"
                                                "grouping 3;3\n"
                                                "END LC_NUMERIC\n";
    // The other categories are missing on purpose: -c writes the locale anyway.
    const std::string command = "localedef -c -f ANSI_X3.4-1968 -i '" + folder.File("definition") + "' '" +
                                folder.File(localeName) + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1)
        return;
    setenv("LOCPATH", folder.Path().c_str(), 1);
    // LC_ALL would win over LC_NUMERIC: what it named goes on naming the characters.
    if (const char* all = std::getenv("LC_ALL"); all && *all) {
        setenv("LC_CTYPE", all, 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_NUMERIC", localeName, 1);
    ready = std::setlocale(LC_NUMERIC, localeName) != nullptr;
}

CCommaLocale::~CCommaLocale()
{
    std::setlocale(LC_NUMERIC, previous.c_str());
}
