#pragma once
// The path tests by which Strata tells its kinds of PHP files apart. A path is read with "\" and
// "/" both as "/", so that a path written either way is tested alike; every test is exact and
// case-sensitive. A path "ends with" a text only when the first occurrence of the text ends the
// path ("xTask.class.php/aTask.class.php" does not end with "Task.class.php").

#include <algorithm>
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
