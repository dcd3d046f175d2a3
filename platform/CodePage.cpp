/*
 * Converts text between the local code page, UTF-16 and UTF-8. The local code page comes from an
 * override set by SetLocalCodePage or, failing that, from the locale environment variables, and it
 * is looked up again on every conversion. Conversions that involve it run through iconv using
 * descriptors cached per thread; each unit that fails becomes a replacement and makes the call
 * return false. Conversions between UTF-8 and UTF-16 are hand-coded on top of DecodeUtf8, which
 * rejects overlong forms, surrogates and values past U+10FFFF.
 */
#include "platform/CodePage.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <map>
#include <mutex>

namespace {

constexpr char16_t Replacement = 0xFFFD;
// Native byte order lets the bytes iconv produces be copied straight into char16_t units, with no
// byte-order mark.
constexpr const char* Utf16Name = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

std::mutex codePageMutex;
std::string codePageOverride; // guarded by codePageMutex

// Takes the first non-empty one of LC_ALL, LC_CTYPE and LANG, in that order; if all are unset or
// empty, returns an empty string.
std::string LocaleFromEnvironment()
{
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return value;
    }
    return {};
}

// Example: "ru_RU.KOI8-R@euro" loses "@euro" and yields "KOI8-R". "ja_JP" has no dot and yields
// CP932. "de_DE." ends in a dot, so it falls through to its language and yields CP1252. An empty
// locale also yields CP1252.
std::string CodePageOfLocale(const std::string& locale)
{
    std::string name = locale.substr(0, locale.find('@'));
    size_t dot = name.find('.');
    if (dot != std::string::npos && dot + 1 < name.size())
        return name.substr(dot + 1);
    // When there is no dot, dot is npos and the whole name is taken.
    std::string language = name.substr(0, dot);
    if (language == "zh_CN" || language == "zh_SG" || language == "zh")
        return "CP936";
    if (language == "zh_TW" || language == "zh_HK" || language == "zh_MO")
        return "CP950";
    std::string prefix = language.substr(0, language.find('_'));
    if (prefix == "ja")
        return "CP932";
    if (prefix == "ko")
        return "CP949";
    if (prefix == "ru" || prefix == "uk" || prefix == "be" || prefix == "bg")
        return "CP1251";
    return "CP1252";
}

// After a bad sequence in the local code page, skips one byte and lets iconv resynchronise from
// the next.
size_t SkipByte(const char*, size_t)
{
    return 1;
}

// A character outside the code page may be a surrogate pair: skip both halves.
size_t SkipUtf16Character(const char* in, size_t left)
{
    // A trailing odd byte is skipped whole, so the conversion loop still ends.
    if (left < sizeof(char16_t))
        return left;
    char16_t first;
    std::memcpy(&first, in, sizeof first);
    if (first >= 0xD800 && first <= 0xDBFF && left >= 2 * sizeof(char16_t)) {
        char16_t second;
        std::memcpy(&second, in + sizeof first, sizeof second);
        if (second >= 0xDC00 && second <= 0xDFFF)
            return 2 * sizeof(char16_t);
    }
    return sizeof(char16_t);
}

// Opening a conversion looks up and loads its module, which costs more than
// the short conversions made here (the settings make dozens at start-up):
// each thread keeps the ones it has opened, reset before each use.
class CConverters {
public:
    CConverters() = default;
    CConverters(const CConverters&) = delete;
    CConverters& operator=(const CConverters&) = delete;
    ~CConverters()
    {
        for (const auto& [names, cd] : open)
            iconv_close(cd);
    }

    iconv_t Get(const char* to, const char* from)
    {
        // The names are joined with a NUL, so "A"+"BC" and "AB"+"C" give different keys.
        std::string names = std::string(to) + '\0' + from;
        auto at = open.find(names);
        if (at != open.end()) {
            // Clears any shift state left over from the previous conversion on this descriptor.
            iconv(at->second, nullptr, nullptr, nullptr, nullptr);
            return at->second;
        }
        iconv_t cd = iconv_open(to, from);
        // A failed open is not cached, so a later call tries it again; the caller receives the
        // (iconv_t)-1 value.
        if (cd != reinterpret_cast<iconv_t>(-1))
            open.emplace(names, cd);
        return cd;
    }

private:
    std::map<std::string, iconv_t> open;
};

// Each thread has its own descriptors, because one iconv_t must not be used by two threads at
// once; they are closed when the thread exits.
thread_local CConverters converters;

// Runs one iconv conversion to the end. On an invalid or unconvertible input
// unit (or one cut off at the end) it appends `replacement`, skips the unit
// and goes on.
bool Convert(const char* to, const char* from, const char* in, size_t inLeft,
             size_t (*skip)(const char*, size_t), std::string_view replacement, std::string& out)
{
    out.clear();
    iconv_t cd = converters.Get(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    bool clean = true;
    char buffer[256];
    char* input = const_cast<char*>(in); // iconv does not write its input
    while (inLeft > 0) {
        char* output = buffer;
        size_t outLeft = sizeof buffer;
        // iconv advances input and output as it goes. It returns -1 with E2BIG when the buffer
        // fills, and with EILSEQ or EINVAL on a bad or cut-off unit. errno is saved before the
        // append can change it.
        size_t result = iconv(cd, &input, &inLeft, &output, &outLeft);
        int error = errno;
        // Output made before a stop is kept, whatever the reason for the stop.
        out.append(buffer, output - buffer);
        if (result != static_cast<size_t>(-1) || error == E2BIG)
            continue;
        clean = false;
        out.append(replacement);
        // The skip function gives the size of the offending unit, and always at least one byte of
        // what is left, so the loop makes progress.
        size_t step = skip(input, inLeft);
        input += step;
        inLeft -= step;
    }
    // Ends a stateful encoding's shift sequence.
    size_t result;
    do {
        char* output = buffer;
        size_t outLeft = sizeof buffer;
        // A call with null input writes the sequence that returns to the initial shift state; it
        // repeats while the buffer is too small for it.
        result = iconv(cd, nullptr, nullptr, &output, &outLeft);
        out.append(buffer, output - buffer);
    } while (result == static_cast<size_t>(-1) && errno == E2BIG);
    return clean;
}

// Expects a code point of at most U+10FFFF. Example: U+20AC gives 0xE2 0x82 0xAC.
void AppendUtf8(uint32_t code, std::string& out)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character of UTF-8 starting at `i`: its code and the bytes it takes,
// or, when the bytes there are no character, how many to skip.
struct Utf8Character {
    uint32_t code = 0;
    size_t taken = 1;
    bool valid = false;
};

Utf8Character DecodeUtf8(std::string_view utf8, size_t i)
{
    auto byte = [&](size_t k) { return static_cast<uint8_t>(utf8[k]); };
    uint8_t lead = byte(i);
    // Continuation bytes, 0xC0 and 0xC1 (which could only start overlong forms) and 0xF5 and above
    // get length 0. Such a byte is invalid and is skipped alone.
    size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                  : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    Utf8Character out;
    out.code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length != 0;
    while (valid && out.taken < length) {
        // On a truncated or broken sequence, taken counts only the lead byte and the good
        // continuation bytes, so the next decode starts at the offending byte. Example:
        // "\xE2\x82A" skips two bytes and then decodes 'A'.
        if (i + out.taken >= utf8.size() || (byte(i + out.taken) & 0xC0) != 0x80) {
            valid = false;
            break;
        }
        out.code = (out.code << 6) | (byte(i + out.taken) & 0x3F);
        ++out.taken;
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (valid && ((length == 3 && (out.code < 0x800 || (out.code >= 0xD800 && out.code <= 0xDFFF)))
                  || (length == 4 && (out.code < 0x10000 || out.code > 0x10FFFF))))
        valid = false;
    out.valid = valid;
    return out;
}

} // namespace

std::string LocalCodePage()
{
    std::lock_guard lock(codePageMutex);
    // A non-empty override wins; setting "" goes back to reading the locale.
    if (!codePageOverride.empty())
        return codePageOverride;
    return CodePageOfLocale(LocaleFromEnvironment());
}

void SetLocalCodePage(const std::string& codeset)
{
    std::lock_guard lock(codePageMutex);
    codePageOverride = codeset;
}

bool LocalToUtf16(std::string_view bytes, std::u16string& out)
{
    out.clear();
    std::string codePage = LocalCodePage();
    std::string raw;
    const char16_t replacement = Replacement;
    // The replacement is the native UTF-16 bytes of U+FFFD, written straight into the raw output.
    bool clean = Convert(Utf16Name, codePage.c_str(), bytes.data(), bytes.size(), SkipByte,
                         std::string_view(reinterpret_cast<const char*>(&replacement), sizeof replacement), raw);
    out.resize(raw.size() / sizeof(char16_t));
    std::memcpy(out.data(), raw.data(), out.size() * sizeof(char16_t));
    return clean;
}

bool Utf16ToLocal(std::u16string_view text, std::string& out)
{
    out.clear();
    std::string codePage = LocalCodePage();
    // Unmappable characters become "?" in the local code page. Because a surrogate pair is skipped
    // as one unit, it gives a single "?".
    return Convert(codePage.c_str(), Utf16Name, reinterpret_cast<const char*>(text.data()),
                   text.size() * sizeof(char16_t), SkipUtf16Character, "?", out);
}

std::u16string Utf8ToUtf16(std::string_view utf8)
{
    std::u16string out;
    size_t i = 0;
    while (i < utf8.size()) {
        Utf8Character character = DecodeUtf8(utf8, i);
        i += character.taken;
        if (!character.valid) {
            out += Replacement;
            continue;
        }
        uint32_t code = character.code;
        // Example: U+1F600 minus 0x10000 is 0xF600. Shifting right by ten gives 0x3D, so the high
        // half is 0xD83D; the low ten bits are 0x200, so the low half is 0xDE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            out += static_cast<char16_t>(0xD800 | (code >> 10));
            out += static_cast<char16_t>(0xDC00 | (code & 0x3FF));
        } else {
            out += static_cast<char16_t>(code);
        }
    }
    return out;
}

// Rejects an embedded NUL as well as any invalid sequence, but accepts an empty string.
bool IsUtf8(std::string_view text)
{
    for (size_t i = 0; i < text.size();) {
        Utf8Character character = DecodeUtf8(text, i);
        // D-Bus strings end at the first NUL.
        if (!character.valid || character.code == 0)
            return false;
        i += character.taken;
    }
    return true;
}

std::string Utf16ToUtf8(std::u16string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t code = text[i];
        if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00
            && text[i + 1] <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (code >= 0xD800 && code <= 0xDFFF) {
            code = Replacement;
        }
        AppendUtf8(code, out);
    }
    return out;
}
