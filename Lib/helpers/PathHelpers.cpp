#include "Lib/helpers/PathHelpers.h"

#include "Interface/Base/Exception.h"

#include "Win/CodePage.h"
#include "Win/Error.h"
#include "Win/File.h"
#include "Win/Folders.h"
#include "Win/Path.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cwctype>

int WideToInt(std::wstring_view text)
{
    std::size_t i = 0;
    while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i])))
        ++i;
    bool bNegative = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-'))
        bNegative = text[i++] == L'-';
    std::int64_t nValue = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        nValue = nValue * 10 + (text[i] - L'0');
        if (nValue > std::int64_t(INT_MAX) + 1)
            break; // clamped below; more digits change nothing
    }
    if (bNegative)
        nValue = -nValue;
    if (nValue > INT_MAX)
        return INT_MAX;
    if (nValue < INT_MIN)
        return INT_MIN;
    return static_cast<int>(nValue);
}

std::string WideToMultiByte(const std::wstring& text, int codePage, int length)
{
    std::wstring_view part(text);
    if (length < 0)
        part = part.substr(0, part.find(L'\0'));
    else
        // A count past the end takes the whole text rather than reading beyond it.
        part = part.substr(0, static_cast<std::size_t>(length));

    std::string result;
    try
    {
        result = Win::WideToMultiByte(static_cast<unsigned>(codePage), part);
    }
    catch (const Win::CSystemError&)
    {
        // An unknown code page converts nothing, as the system conversion does.
        return std::string();
    }
    const std::size_t nul = result.find('\0');
    if (nul != std::string::npos)
        result.resize(nul);
    return result;
}

bool StripFileName(std::wstring& path, bool keepSeparator)
{
    const auto it = std::find_if(path.rbegin(), path.rend(), Win::Path::IsSeparator);
    if (it == path.rend())
        return false;
    const std::size_t pos = static_cast<std::size_t>(path.rend() - it) - 1;
    if (pos == 0)
        return false;
    path.resize(pos);
    if (keepSeparator)
        path += L'/';
    return true;
}

std::wstring EnsureTrailingSlash(std::wstring folder)
{
    if (folder.empty() || !Win::Path::IsSeparator(folder.back()))
        folder += L'/';
    return folder;
}

std::wstring CollapseDoubledSlashes(std::wstring path)
{
    for (std::size_t n = path.find(L"//"); n != std::wstring::npos; n = path.find(L"//", n))
        path.erase(n, 1);
    return path;
}

bool CreateFolderPath(const std::wstring& path)
{
    std::wstring folder = path;
    while (!folder.empty() && Win::Path::IsSeparator(folder.back()))
        folder.pop_back();
    if (folder.empty())
        // Nothing but separators names the root, which always exists; an
        // empty path names nothing.
        return !path.empty() && Win::IsDirectory(L"/");

    // Every level on the way, from the top; a level that exists already (or
    // cannot be made, which the last step then reports) is passed over.
    for (std::size_t i = 1; i < folder.size(); ++i)
    {
        if (!Win::Path::IsSeparator(folder[i]) || Win::Path::IsSeparator(folder[i - 1]))
            continue;
        const std::wstring level = Win::Path::ToNative(folder.substr(0, i));
        if (Win::IsDirectory(level))
            continue;
        try
        {
            Win::CreateFolder(level, false);
        }
        catch (const Win::CSystemError&)
        {
        }
    }
    try
    {
        Win::CreateFolder(Win::Path::ToNative(folder), false);
    }
    catch (const Win::CSystemError&)
    {
        return false;
    }
    return true;
}

std::wstring GetModuleFolder()
{
    std::wstring path;
    try
    {
        path = Win::GetProgramPath();
    }
    catch (const Win::CSystemError&)
    {
        return std::wstring();
    }
    // A program right in the root folder has no separator to cut at but the
    // first one; its folder is the root.
    if (!StripFileName(path, true))
        return L"/";
    return path;
}

int RequireHexDigitValue(wchar_t c)
{
    const int nValue = HexDigitValue(c);
    if (nValue < 0)
        throw QM::Base::CWorkError(L"no hexadecimal digit: " + std::wstring(1, c), __LINE__, __FILE__);
    return nValue;
}
