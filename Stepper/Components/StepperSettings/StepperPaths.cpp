#include "Stepper/Components/StepperSettings/StepperPaths.h"

#include "Win/File.h"

#include <algorithm>
#include <cwctype>

namespace QM::Stepper
{

std::wstring NormalizePath(const std::wstring& sPath)
{
    std::wstring s = sPath;
    std::replace(s.begin(), s.end(), L'\\', L'/');
    if (s.size() > 1 && s.back() == L'/')
        s.pop_back();
    return s;
}

std::wstring FindUpwardsWith(const std::wstring& sBase, const std::wstring& sRelative,
                             const std::function<bool(const std::wstring&)>& fnExists,
                             const std::function<bool(const std::wstring&)>& fnIsFolder)
{
    std::wstring sBaseSoFar = NormalizePath(sBase);
    std::wstring sTail = NormalizePath(sRelative);
    if (sTail.empty() || sTail.front() != L'/')
        sTail.insert(sTail.begin(), L'/');
    if (sBaseSoFar == L"/")
        sBaseSoFar.clear();
    // A folder is searched itself first; a file only from its folder on, as both callers want.
    if (!sBaseSoFar.empty() && fnIsFolder(sBaseSoFar) && fnExists(sBaseSoFar + sTail))
        return sBaseSoFar + sTail;
    for (std::size_t nCut = sBaseSoFar.rfind(L'/'); nCut != std::wstring::npos; nCut = sBaseSoFar.rfind(L'/'))
    {
        sBaseSoFar.resize(nCut);
        if (fnExists(sBaseSoFar + sTail))
            return sBaseSoFar + sTail;
    }
    return {};
}

std::wstring TrimWhiteSpace(const std::wstring& s)
{
    std::size_t nFirst = 0;
    std::size_t nEnd = s.size();
    while (nFirst < nEnd && std::iswspace(wint_t(s[nFirst])))
        ++nFirst;
    while (nEnd > nFirst && std::iswspace(wint_t(s[nEnd - 1])))
        --nEnd;
    return s.substr(nFirst, nEnd - nFirst);
}

bool IsPortText(const std::wstring& s)
{
    if (s.empty() || s.size() > 5 || s.find_first_not_of(L"0123456789") != std::wstring::npos)
        return false;
    const int n = std::stoi(s);
    return n >= 1 && n <= 65535;
}

bool IsEngineKeyText(const std::wstring& s)
{
    return s.size() == 64 && s.find_first_not_of(L"0123456789abcdef") == std::wstring::npos;
}

std::wstring FindUpwards(const std::wstring& sBase, const std::wstring& sRelative)
{
    return FindUpwardsWith(
        sBase, sRelative, [](const std::wstring& s) { return Win::FileExists(s); },
        [](const std::wstring& s) { return Win::IsDirectory(s); });
}

} // namespace QM::Stepper
