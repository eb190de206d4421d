#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/CSSUtil.h"

#include "PagePeek/components/Inspector/ContentManagment/Node/BufferCSSNodes.h"
#include "PagePeek/components/Inspector/Utils/CSSText.h"

namespace QM::PagePeek
{

void CCSSUtil::SplitDeclarations(const std::wstring& sText, CCSSTextSplitHandler& handler)
{
    int nIndex = 0;
    auto declaration = [&](std::size_t nFrom, std::size_t nTo)
    {
        if (nTo <= nFrom)
            return; // runs of ";" make no declaration and take no number
        const std::wstring sPiece = sText.substr(nFrom, nTo - nFrom);
        const std::size_t nColon = sPiece.find(L':');
        if (nColon != std::wstring::npos && nColon > 0 && nColon + 1 < sPiece.size())
            handler.OnDeclaration(sPiece.substr(0, nColon), sPiece.substr(nColon + 1),
                                  sPiece.find(L"!important") != std::wstring::npos, nIndex);
        ++nIndex;
    };
    std::size_t nStart = 0;
    int nDepth = 0;
    for (std::size_t i = 0; i < sText.size(); ++i)
    {
        const wchar_t c = sText[i];
        if (c == L'"' || c == L'\'')
            i = PastCSSString(sText, i) - 1;
        else if (c == L'/' && i + 1 < sText.size() && sText[i + 1] == L'*')
        {
            const std::size_t nEnd = sText.find(L"*/", i + 2);
            i = nEnd == std::wstring::npos ? sText.size() : nEnd + 1;
        }
        else if (c == L'(')
            ++nDepth;
        else if (c == L')' && nDepth > 0)
            --nDepth;
        else if (c == L';' && nDepth == 0)
        {
            declaration(nStart, i);
            nStart = i + 1;
        }
    }
    declaration(nStart, sText.size());
}

void CBufferCSSTextSplitHandler::OnDeclaration(const std::wstring& sName, const std::wstring& sValue, bool bImportant,
                                               int)
{
    m_pRule->AddProperty(CBufferCSSProperty::Make(sName, sValue, bImportant ? 1 : 0));
}

} // namespace QM::PagePeek
