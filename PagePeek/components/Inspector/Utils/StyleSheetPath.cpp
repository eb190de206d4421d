#include "PagePeek/components/Inspector/Utils/StyleSheetPath.h"

#include "Win/Path.h"

namespace QM::PagePeek
{

std::wstring StyleSheetFilePath(const std::wstring& sPageFolder, const std::wstring& sReference)
{
    if (sReference.empty() ||
        (sReference.size() >= 2 && Win::Path::IsSeparator(sReference[0]) && Win::Path::IsSeparator(sReference[1])))
        return {};
    const std::wstring sScheme = Win::Path::UrlScheme(sReference);
    if (sScheme == L"file")
    {
        const std::wstring sPath = Win::Path::LocalFileOfUrl(sReference);
        return sPath.empty() ? sPath : Win::Path::Normalize(sPath);
    }
    if (!sScheme.empty())
        return {};
    const std::wstring sPart = sReference.substr(0, sReference.find_first_of(L"?#"));
    std::wstring sDecoded;
    // A "%" that starts no escape stays as it is written.
    Win::Path::DecodePercentEscapes(sPart, sDecoded);
    std::wstring sFolder = sPageFolder;
    if (Win::Path::UrlScheme(sFolder) == L"file")
        sFolder = Win::Path::LocalFileOfUrl(sFolder);
    if (sFolder.empty() && !Win::Path::IsAbsolute(sDecoded))
        return {};
    return Win::Path::MakeAbsolute(Win::Path::ToNative(sDecoded), Win::Path::ToNative(sFolder));
}

bool SameStyleSheetFile(const std::wstring& sPath, const std::wstring& sOther)
{
    return !sPath.empty() && Win::PathsEqual(sPath, sOther);
}

} // namespace QM::PagePeek
