/*
 * Reads a profile file into memory and answers lookups from it. Open or Read bounds the bytes,
 * Decode picks the encoding from a byte-order mark, and Parse splits the text into sections and
 * entries kept in file order. Each is also indexed by its ASCII-folded name, and a stored index is
 * never replaced, so lookups return the first occurrence.
 */
#include "platform/ProfileFile.h"

#include "platform/AsciiCase.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <fstream>

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v' || c == u'\f';
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::u16string Utf16FromBytes(std::string_view bytes, bool bigEndian)
{
    // An odd final byte is dropped: five bytes after the mark give two characters.
    std::u16string text(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto first = static_cast<uint8_t>(bytes[2 * i]);
        auto second = static_cast<uint8_t>(bytes[2 * i + 1]);
        text[i] = bigEndian ? char16_t(first << 8 | second) : char16_t(second << 8 | first);
    }
    return text;
}

std::u16string Decode(std::string_view bytes)
{
    // FF FE is the little-endian mark; without any mark the bytes are taken in the local code
    // page.
    if (bytes.starts_with("\xFF\xFE"))
        return Utf16FromBytes(bytes.substr(2), false);
    if (bytes.starts_with("\xFE\xFF"))
        return Utf16FromBytes(bytes.substr(2), true);
    if (bytes.starts_with("\xEF\xBB\xBF"))
        return Utf8ToUtf16(bytes.substr(3));
    std::u16string text;
    LocalToUtf16(bytes, text); // invalid bytes arrive as U+FFFD, which is fine here
    return text;
}

bool IsLineEnd(char16_t c)
{
    // A NUL ends a line like CR or LF; CR LF yields an empty line that Parse skips.
    return c == u'\n' || c == u'\r' || c == u'\0';
}

} // namespace

// The profile is emptied first, so a file that cannot be opened leaves no entries of an earlier
// one.
bool CProfileFile::Open(const std::string& path)
{
    sections.clear();
    sectionByName.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // One byte more than is kept tells that the file was cut.
    std::string bytes;
    char chunk[65536];
    // Reading stops once more than maxFileBytes bytes are kept, which is enough for Read to see
    // that the file was cut.
    while (bytes.size() <= maxFileBytes && in.read(chunk, sizeof chunk).gcount() > 0)
        bytes.append(chunk, static_cast<std::size_t>(in.gcount()));
    Read(bytes);
    return true;
}

void CProfileFile::Read(std::string_view bytes)
{
    sections.clear();
    sectionByName.clear();
    bool cut = bytes.size() > maxFileBytes;
    std::u16string text = Decode(bytes.substr(0, maxFileBytes));
    if (cut) {
        // The last line may have lost its end; a value cut short is worse than none.
        std::size_t lastEnd = text.find_last_of(u"\r\n");
        // Everything from the last CR or LF on is dropped; with no line end at all, nothing
        // remains.
        text.resize(lastEnd == std::u16string::npos ? 0 : lastEnd);
    }
    Parse(text);
}

void CProfileFile::Parse(std::u16string_view text)
{
    Section* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !IsLineEnd(text[end]))
            ++end;
        // Only the first maxLineChars characters are kept, but pos still moves past the whole
        // line.
        std::u16string_view line = Trim(text.substr(pos, std::min(end - pos, maxLineChars)));
        pos = end + 1;

        if (line.empty() || line.front() == u';' || line.front() == u'#')
            continue;
        if (line.front() == u'[') {
            std::size_t close = line.find(u']');
            // Without a closing bracket the rest of the line is the name; "[ Net ]" gives "Net".
            std::u16string_view name = Trim(line.substr(1, close == std::u16string_view::npos ? line.npos : close - 1));
            // A repeated section maps to its first index, so its later lines add to the first one.
            auto [at, added] = sectionByName.try_emplace(FoldAscii(name), sections.size());
            if (added)
                sections.push_back(Section{std::u16string(name), {}, {}});
            current = &sections[at->second];
            continue;
        }
        std::size_t equals = line.find(u'=');
        if (!current || equals == std::u16string_view::npos)
            continue;
        std::u16string_view key = Trim(line.substr(0, equals));
        std::u16string_view value = Trim(line.substr(equals + 1));
        // One matching pair is removed: "'a b'" gives a b, while a lone quote stays.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // An empty key is skipped, and a repeated key keeps its first value.
        if (!key.empty() && current->entryByKey.try_emplace(FoldAscii(key), current->entries.size()).second)
            current->entries.push_back(Entry{std::u16string(key), std::u16string(value)});
    }
}

const CProfileFile::Section* CProfileFile::FindSection(std::u16string_view section) const
{
    auto at = sectionByName.find(FoldAscii(section));
    return at == sectionByName.end() ? nullptr : &sections[at->second];
}

const CProfileFile::Entry* CProfileFile::Find(std::u16string_view section, std::u16string_view key) const
{
    const Section* s = FindSection(section);
    if (!s)
        return nullptr;
    auto at = s->entryByKey.find(FoldAscii(key));
    return at == s->entryByKey.end() ? nullptr : &s->entries[at->second];
}

std::u16string CProfileFile::GetString(std::u16string_view section, std::u16string_view key,
                                       std::u16string_view defaultValue, std::size_t bufferChars) const
{
    // With no room even for the terminator the result is empty; with 5, "abcdefg" gives "abcd".
    if (bufferChars == 0)
        return {};
    const Entry* entry = Find(section, key);
    std::u16string_view value = entry ? std::u16string_view(entry->value) : defaultValue;
    return std::u16string(value.substr(0, bufferChars - 1));
}

std::string CProfileFile::GetLocalString(std::u16string_view section, std::u16string_view key,
                                         std::u16string_view defaultValue, std::size_t bufferChars) const
{
    std::string local;
    Utf16ToLocal(GetString(section, key, defaultValue, bufferChars), local);
    return local;
}

int CProfileFile::GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) const
{
    const Entry* entry = Find(section, key);
    if (!entry || entry->value.empty())
        return defaultValue;
    std::u16string_view s = entry->value;
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    uint32_t number = 0;
    for (; i < s.size() && s[i] >= u'0' && s[i] <= u'9'; ++i)
        number = number * 10 + uint32_t(s[i] - u'0');
    // Digits accumulate modulo 2^32 and the cast keeps those bits, so "4294967295" gives -1 and
    // "-12x" gives -12.
    return static_cast<int>(negative ? 0u - number : number);
}

std::vector<std::u16string> CProfileFile::Sections() const
{
    std::vector<std::u16string> names;
    for (const Section& s : sections)
        names.push_back(s.name);
    return names;
}

std::vector<std::u16string> CProfileFile::Keys(std::u16string_view section) const
{
    std::vector<std::u16string> keys;
    if (const Section* s = FindSection(section))
        for (const Entry& e : s->entries)
            keys.push_back(e.key);
    return keys;
}
