#include "Quillmere/Instance/CommandLine.h"

#include "Win/Path.h"

#include <algorithm>
#include <climits>

namespace QM::Instance
{

namespace
{

constexpr std::wstring_view kProjectExtension = L".qmpprj";

} // namespace

bool IsOption(const std::wstring& sArgument)
{
    if (sArgument.empty())
        return false;
    if (sArgument[0] == L'-')
        return true;
    // "/cp..." keeps its meaning; every other "/..." is an absolute path.
    return sArgument[0] == L'/' && sArgument.size() >= 3 && (sArgument[1] == L'c' || sArgument[1] == L'C') &&
           (sArgument[2] == L'p' || sArgument[2] == L'P') &&
           std::none_of(sArgument.begin() + 1, sArgument.end(), Win::Path::IsSeparator);
}

int CodePageOfOption(const std::wstring& sOption)
{
    if (sOption.size() < 4 || (sOption[1] != L'c' && sOption[1] != L'C') ||
        (sOption[2] != L'p' && sOption[2] != L'P'))
        return kNoCodePage;
    const std::wstring sText = sOption.substr(3);
    long long nNumber = 0;
    for (std::size_t i = 0; i < sText.size() && sText[i] >= L'0' && sText[i] <= L'9'; ++i)
    {
        nNumber = nNumber * 10 + (sText[i] - L'0');
        if (nNumber > INT_MAX)
            return kNoCodePage; // names no code page
    }
    if (nNumber != 0)
        return int(nNumber);
    std::wstring sLower = sText;
    for (wchar_t& c : sLower)
        if (c >= L'A' && c <= L'Z')
            c = wchar_t(c - L'A' + L'a');
    if (sLower.find(L"utf8") != std::wstring::npos)
        return kCodePageUtf8;
    if (sLower.find(L"utf16be") != std::wstring::npos)
        return kCodePageUtf16BE;
    if (sLower.find(L"utf16") != std::wstring::npos) // also "utf16le"
        return kCodePageUtf16LE;
    return kNoCodePage;
}

SCommandLine ParseCommandLine(const std::vector<std::wstring>& aArguments, const std::wstring& sCurrentFolder)
{
    SCommandLine line;
    // Options alone (a code page without a file) change nothing.
    if (std::all_of(aArguments.begin(), aArguments.end(),
                    [](const std::wstring& s) { return s.empty() || IsOption(s); }))
        return line;
    for (const std::wstring& sArgument : aArguments)
    {
        if (sArgument.empty())
            continue; // names nothing to open
        if (IsOption(sArgument))
        {
            line.nCodePage = CodePageOfOption(sArgument);
            continue;
        }
        // Every relative path is made absolute here, in the folder it was typed in: the running
        // program that may receive it works in a folder of its own.
        // Without a current folder a relative name stays relative; the document manager then
        // reports it as missing.
        std::wstring sFile = sArgument;
        try
        {
            if (!sCurrentFolder.empty())
                sFile = Win::Path::AbsoluteFileName(sArgument, sCurrentFolder);
        }
        catch (const std::exception&)
        {
        }
        // The first occurrence of the extension must be the very end; letter case counts.
        const std::size_t nAt = sArgument.find(kProjectExtension);
        if (nAt != std::wstring::npos && nAt + kProjectExtension.size() == sArgument.size())
            line.bProject = true;
        line.aFiles.push_back(std::move(sFile));
    }
    return line;
}

} // namespace QM::Instance
