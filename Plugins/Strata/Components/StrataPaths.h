#pragma once
// The path tests by which Strata tells its kinds of PHP files apart. A path is read with "\" and
// "/" both as "/", so that a path written either way is tested alike; every test is exact and
// case-sensitive except PathEndsWithNoCase, which the actions and task files are told by because
// their names come in any case on disk (the navigator finds them whatever their case). A path
// "ends with" a text only when the first occurrence of the text ends the path
// ("xTask.class.php/aTask.class.php" does not end with "Task.class.php").

#include <algorithm>
#include <cwctype>
#include <string>
#include <string_view>

namespace Strata
{

inline std::wstring SlashedPath(std::wstring sPath)
{
    std::replace(sPath.begin(), sPath.end(), L'\\', L'/');
    return sPath;
}

inline bool PathEndsWith(std::wstring_view sPath, std::wstring_view sText)
{
    const std::size_t n = sPath.find(sText);
    return n != std::wstring_view::npos && n + sText.size() == sPath.size();
}

// As PathEndsWith, with letters of either case alike in the path and the text.
inline bool PathEndsWithNoCase(std::wstring_view sPath, std::wstring_view sText)
{
    const auto Lower = [](std::wstring_view s)
    {
        std::wstring sLower(s);
        for (wchar_t& c : sLower)
            c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
        return sLower;
    };
    return PathEndsWith(Lower(sPath), Lower(sText));
}

inline bool PathContains(std::wstring_view sPath, std::wstring_view sText)
{
    return sPath.find(sText) != std::wstring_view::npos;
}

// The last occurrence of the text ends the path.
inline bool PathLastEndsWith(std::wstring_view sPath, std::wstring_view sText)
{
    const std::size_t n = sPath.rfind(sText);
    return n != std::wstring_view::npos && n + sText.size() == sPath.size();
}

} // namespace Strata
