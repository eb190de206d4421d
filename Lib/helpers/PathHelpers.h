#pragma once
// Small helpers of the host: narrowing of wide texts for logs and system
// calls, and the path helpers behind the program folder and the creation of
// the user's data folders. Paths split at '/' and at '\\' alike, since many
// stored paths were written on Windows; the separators they add are '/'.

#include "Win/CharType.h"

#include <string>
#include <string_view>

// length characters of text (-1: all of it up to the first NUL character) in
// the code page (0: the ANSI code page). A character the page lacks becomes
// the page's default character. The result ends at its first NUL byte; it is
// empty when the code page cannot be converted.
std::string WideToMultiByte(const std::wstring& text, int codePage, int length);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character: the layer's.
using Win::HexDigitValue;
// The same for callers that take a non-digit for an error: any other character
// raises QM::Base::CWorkError.
int RequireHexDigitValue(wchar_t c);

// A decimal number as the Windows program's wide atoi read the numbers it
// stored: leading blanks and one sign, digits up to the first other character,
// 0 without a digit, and the end of the int range on overflow.
int WideToInt(std::wstring_view text);

// Cuts path just before its last separator ('/' or '\\'), and with
// keepSeparator appends '/'. Returns false, leaving path unchanged, when there
// is no separator or only one at the very start ("b.txt", "/b.txt").
bool StripFileName(std::wstring& path, bool keepSeparator);

// The folder with one separator at its end: '/' appended unless it ends with '/' or '\\'.
std::wstring EnsureTrailingSlash(std::wstring folder);
// The path with every run of doubled '/' collapsed to one.
std::wstring CollapseDoubledSlashes(std::wstring path);

// Creates every missing folder along path. True when the whole path exists as
// a folder afterwards (created now or before).
bool CreateFolderPath(const std::wstring& path);

// The folder of the program file, ending with '/'; empty if it cannot be found.
std::wstring GetModuleFolder();
