#pragma once
// A whole file read at once for a search of many files: only a regular file is read (a folder,
// a FIFO or a device is not, and opening one never blocks), with one walk along its path.

#include <string>
#include <string_view>

namespace Win
{

// The file's bytes into bytes; false, bytes unchanged, when the path names no regular file or
// it cannot be opened or read.
bool ReadRegularFile(std::wstring_view path, std::string& bytes);

} // namespace Win
