#pragma once
// The characters that end a word for whole-word searches: the editor's 35 delimiters and the
// character with code 1. All of them are ASCII.

#include <string_view>

namespace QM::Find
{

inline bool IsDelimiter(wchar_t c)
{
    static constexpr std::wstring_view kDelimiters = L"+-*/~`!@#$%^&*()=|\\[]{}:;\"'<,>.? \t\n\r";
    return c == 1 || kDelimiters.find(c) != std::wstring_view::npos;
}

} // namespace QM::Find
