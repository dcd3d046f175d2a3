#pragma once

#include <string>

// The user's runtime folder for sockets and lock files: $XDG_RUNTIME_DIR when
// it is an absolute path to a folder (not a link to one) this user owns and
// nobody else can write to. Empty otherwise: whoever else can write there
// could take the lock or the socket's name first.
std::string RuntimeDirectory();
