/*
 * Gives fuzz targets one scratch folder per process and writes input bytes into files there. The
 * folder is a function-local static, so mkdtemp runs on the first FuzzFolder call and its
 * destructor removes the tree at normal exit.
 */
#include "tests/fuzz/FuzzInput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace {

class CFolder {
public:
    CFolder()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zarnwell-fuzz-XXXXXX";
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~CFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

} // namespace

const std::string& FuzzFolder()
{
    static CFolder folder;
    return folder.path;
}

void FuzzWriteFile(const std::string& path, const uint8_t* bytes, std::size_t size)
{
    // O_TRUNC rewrites the existing file in place, so hard links to it see the new bytes.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw std::runtime_error("cannot write " + path);
    for (std::size_t done = 0; done < size;) {
        ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0)
            break;
        done += std::size_t(n);
    }
    close(fd);
}
