/*
 * Reads a dialog template from its ini file: the Dialog section's size, style and caption, then
 * each section named with a Control prefix, in the order Sections returns them. Numbers and Styles
 * split comma-separated values. A missing key falls back to a default, and a malformed size or
 * rect keeps the reset value.
 */
#include "ui/framework/CDialogTemplate.h"

#include <algorithm>
#include <cstdlib>

#include "platform/CodePage.h"
#include "platform/ProfileFile.h"

namespace {

// Every field becomes a number, and atoi gives 0 for an empty or non-numeric field: "172,114"
// gives {172,114}, "" gives {0}, and "1,,2" gives {1,0,2}.
std::vector<int> Numbers(const std::u16string& text)
{
    std::vector<int> numbers;
    std::string narrow = Utf16ToUtf8(text);
    std::size_t start = 0;
    while (start <= narrow.size()) {
        std::size_t comma = narrow.find(',', start);
        std::string field = narrow.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        numbers.push_back(std::atoi(field.c_str()));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return numbers;
}

// Trims spaces and drops empty fields: " notify , ,hidden" gives {"notify","hidden"}.
std::vector<std::string> Styles(const std::u16string& text)
{
    std::vector<std::string> styles;
    std::string narrow = Utf16ToUtf8(text);
    std::size_t start = 0;
    while (start < narrow.size()) {
        std::size_t comma = narrow.find(',', start);
        std::string field = narrow.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        field.erase(0, field.find_first_not_of(' '));
        field.erase(field.find_last_not_of(' ') + 1);
        if (!field.empty())
            styles.push_back(field);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return styles;
}

// The length limit passed to GetString for every value read here.
constexpr std::size_t valueChars = 1024;

} // namespace

bool CDialogTemplate::Control::Has(const std::string& style) const
{
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

bool CDialogTemplate::Has(const std::string& style) const
{
    return std::find(styles.begin(), styles.end(), style) != styles.end();
}

bool CDialogTemplate::Load(const std::string& folder, int templateId)
{
    *this = CDialogTemplate();
    CProfileFile file;
    if (!file.Open(folder + "Dialog" + std::to_string(templateId) + ".ini"))
        return false;
    id = templateId;
    std::vector<int> dialogSize = Numbers(file.GetString(u"Dialog", u"Size", u"0,0", valueChars));
    if (dialogSize.size() == 2)
        size = {dialogSize[0], dialogSize[1]};
    styles = Styles(file.GetString(u"Dialog", u"Style", u"popup", valueChars));
    caption = file.GetString(u"Dialog", u"Caption", u"", valueChars);
    for (const std::u16string& section : file.Sections()) {
        // Only sections whose names start with Control, such as Control1, describe controls;
        // Dialog and any others are skipped.
        if (section.rfind(u"Control", 0) != 0)
            continue;
        Control control;
        control.id = file.GetInt(section, u"Id", -1);
        control.className = Utf16ToUtf8(file.GetString(section, u"Class", u"Static", valueChars));
        std::vector<int> r = Numbers(file.GetString(section, u"Rect", u"0,0,0,0", valueChars));
        if (r.size() == 4)
            control.rect = {r[0], r[1], r[2], r[3]};
        control.text = file.GetString(section, u"Text", u"", valueChars);
        control.styles = Styles(file.GetString(section, u"Style", u"", valueChars));
        controls.push_back(std::move(control));
    }
    return true;
}
