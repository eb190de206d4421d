#include "Plugins/MySQL/SQLFileTypes.h"

#include "Interface/Base/Check.h"
#include "Interface/SDK/IDocument.h"
#include "Win/CharType.h"
#include "Win/Path.h"

namespace DbDesk
{

std::wstring CDbDeskFileType::GetFilter()
{
    const std::wstring sPattern = L"*." + m_aExtensions.front();
    return m_sName + L" File (" + sPattern + L")| " + sPattern + L" |";
}

bool CDbDeskFileType::IsMyDocument(QM::SDK::IDocument* pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    std::wstring sPath = pDocument->GetPathName();
    if (sPath.empty())
        sPath = pDocument->GetTitle();
    return IsMyFile(sPath);
}

bool CDbDeskFileType::IsMyFile(const std::wstring& sPath)
{
    // The layer's extension keeps its dot; a lone dot names no extension.
    std::wstring sExtension = Win::Path::ExtensionOf(sPath);
    if (sExtension.size() < 2)
        return false;
    sExtension.erase(0, 1);
    const std::wstring sFolded = Win::FoldCase(sExtension);
    for (const std::wstring& sMine : m_aExtensions)
        if (Win::FoldCase(sMine) == sFolded)
            return true;
    return false;
}

} // namespace DbDesk
