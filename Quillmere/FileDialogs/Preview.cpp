#include "Quillmere/FileDialogs/Preview.h"

#include "Lib/textfile/TextFile.h"
#include "Win/File.h"

std::wstring CPreview::Load(const std::wstring& sPath, int nCodePage, int nLines)
{
    if (sPath.empty() || !Win::IsFile(sPath))
        return std::wstring();
    int nPage = nCodePage;
    CTextFileRead reader(sPath, nPage);
    std::wstring sText;
    std::wstring sLine;
    for (int i = 0; i < nLines && reader.ReadLine(sLine); ++i)
    {
        sText += sLine;
        sText += L"\r\n";
    }
    return sText;
}
