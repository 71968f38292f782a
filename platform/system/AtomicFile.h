#pragma once

#include "platform/base/Result.h"

#include <string>

// Replaces the file at path with text at once: written beside it under another name, flushed,
// then renamed over it, so that a reader sees the old file or the new one, never a part. Made
// readable by everyone (0644), whatever the umask: the reader may run as another user.
TResult<void> WriteFileAtomically(const std::string& path, const std::string& text);
