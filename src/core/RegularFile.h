#pragma once

#include <cstddef>
#include <string>

namespace quorvant {

// Opening a FIFO or a device for reading blocks or never ends (/dev/zero): files given by the
// user are read only when they are regular files.
bool IsRegularFile(const std::string& path);

// For a file another library opens by path (a CA certificate for libcurl): true unless the path
// names something that exists and is not a regular file, which it could wait on for ever.
bool IsRegularOrMissing(const std::string& path);

// Reads a whole regular file of at most `maxBytes`. On failure `error` says why, for the user:
// "is not a regular file", "is larger than N bytes", or the system's reason.
bool ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error);

// ReadRegularFile for a file that holds a secret: refused ("is open to other users; chmod 600
// it") while its group or others may read or write it.
bool ReadPrivateFile(const std::string& path, std::size_t maxBytes, std::string& bytes,
                     std::string& error);

// The first line of such a file (without its CR LF or LF): a password or a shared secret.
bool ReadPrivateLine(const std::string& path, std::size_t maxBytes, std::string& line,
                     std::string& error);

}  // namespace quorvant
