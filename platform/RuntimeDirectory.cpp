/*
 * Returns $XDG_RUNTIME_DIR only if lstat shows a real folder that this user owns and that neither
 * group nor others can write to, so a link is refused.
 */
#include "platform/RuntimeDirectory.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

std::string RuntimeDirectory()
{
    const char* path = std::getenv("XDG_RUNTIME_DIR");
    struct stat info;
    if (!path || path[0] != '/' || lstat(path, &info) != 0)
        return "";
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)))
        return "";
    return path;
}
