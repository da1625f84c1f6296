#pragma once
// Files read from a path a user typed or a folder a user controls. Only a
// regular file is opened: a FIFO, a terminal or another device could block the
// caller in open() or read() for ever, and a folder holds nothing to read.
// Plain C++ without Qt, so every layer can use it.

#include <string>

namespace vornix {

// Opens `path` for reading when it names a regular file and returns the
// descriptor (the caller closes it). Otherwise returns -1 with `error` set to
// the errno value: the one stat() or open() gave, EISDIR for a folder, EINVAL
// for anything else that is not a regular file.
int OpenRegularFile(const std::string& path, int& error);

// Reads a regular file whole into `contents`; on failure returns false with
// `error` set as OpenRegularFile() does, or to the read error.
bool ReadRegularFile(const std::string& path, std::string& contents, int& error);

}  // namespace vornix
