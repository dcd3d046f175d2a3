#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

// Reads a fuzz input as a stream of answers. Past its end every read gives
// zeros, so any input is a whole script.
class CFuzzInput {
public:
    CFuzzInput(const uint8_t* data, std::size_t size) : data(data), size(size) {}

    uint8_t Byte() { return pos < size ? data[pos++] : 0; }
    uint32_t Word()
    {
        uint32_t word = 0;
        for (int i = 0; i < 4; ++i)
            word |= uint32_t(Byte()) << (8 * i);
        return word;
    }

    // A buffer field of `fieldSize` bytes: a two-byte length, that many bytes
    // (at most the field), then one byte repeated to the end of the field, so
    // a short input can fill a field with no terminator in it.
    void Fill(void* field, std::size_t fieldSize)
    {
        std::size_t length = Byte();
        length |= std::size_t(Byte()) << 8;
        auto* out = static_cast<uint8_t*>(field);
        std::size_t copied = 0;
        for (; copied < length && copied < fieldSize; ++copied)
            out[copied] = Byte();
        std::memset(out + copied, Byte(), fieldSize - copied);
    }

    // A text of a one-byte length.
    std::string Text()
    {
        std::string text(Byte(), '\0');
        for (char& c : text)
            c = char(Byte());
        return text;
    }

    bool AtEnd() const { return pos >= size; }

private:
    const uint8_t* data;
    std::size_t size;
    std::size_t pos = 0;
};

// A private folder for a target's files, below $TMPDIR (else /tmp), made on
// first use and removed when the process ends normally.
const std::string& FuzzFolder();

// Writes `bytes` over the file, keeping its inode (and so its other names).
void FuzzWriteFile(const std::string& path, const uint8_t* bytes, std::size_t size);
