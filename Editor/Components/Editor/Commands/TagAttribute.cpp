#include "Editor/Components/Editor/Commands/TagAttribute.h"

#include "Editor/Components/View/Commands/CommandHelpers.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Lib/buffer/CharTypes.h"

namespace QM::Editor
{

using CommandHelpers::IsBlank;

namespace
{

using QM::SyntaxParser::SSemanticTreeNode;

bool AtEnd(const CTextIterator& it)
{
    return it.GetPos().y == it.GetLinesCount() - 1 && it.GetPos().x == it.GetCurLineLength();
}

// The character at the position; a line break at a line's end.
wchar_t CharAt(const CTextIterator& it)
{
    return it.GetPos().x < it.GetCurLineLength() ? (*it).ch : L'\n';
}

// Anything but the editor's delimiters and the placeholder character.
bool IsWordChar(wchar_t ch)
{
    return ch != 1 && !QM::Base::CCommonCharTypesService::IsDelimiter(ch);
}

SSemanticTreeNode Node(const std::wstring& sText, const QM::SyntaxParser::ISynRegion* pRegion,
                       const CTextIterator& from, const CTextIterator& to, int nKind)
{
    return SSemanticTreeNode(sText, pRegion, from.GetPos().x, from.GetPos().y, to.GetPos().x, to.GetPos().y,
                             nKind);
}

CTextIterator At(IDocBuffer& buffer, int x, int y)
{
    CTextIterator it = buffer.Begin();
    it.SetPos(x, y);
    return it;
}

} // namespace

void SkipSpacesAndTabs(CTextIterator& position, const CTextIterator& limit)
{
    while (position < limit && IsBlank(CharAt(position)))
        ++position;
}

std::vector<SSemanticTreeNode> ScanTagAttribute(int nCaretX, int nCaretY, int nTagX, int nTagY,
                                                IDocBuffer& buffer,
                                                const QM::SyntaxParser::CDefRegions& regions)
{
    const CTextIterator caret = At(buffer, nCaretX, nCaretY);
    const CTextIterator tag = At(buffer, nTagX, nTagY);
    CTextIterator p = tag;
    if (!AtEnd(p))
        ++p; // the "<"
    SkipSpacesAndTabs(p, caret);
    if (!(p < caret))
        return {};
    while (p < caret && (IsWordChar(CharAt(p)) || CharAt(p) == L'-' || CharAt(p) == L':'))
        ++p;
    if (p == caret)
        return {Node(L"", regions.m_pXml->m_pElement->m_pName, tag, caret, kTagNameNode)};

    bool bHasValue = false;
    std::wstring sName;
    CTextIterator nameStart = p;
    CTextIterator valueStart = p;
    CTextIterator valueEnd = p;
    while (p < caret)
    {
        bHasValue = false;
        while (p < caret && !IsWordChar(CharAt(p)))
            ++p;
        if (p == caret)
            break;
        // ":" ends an attribute name (a tag name may hold one).
        nameStart = p;
        while (p < caret && (IsWordChar(CharAt(p)) || CharAt(p) == L'-'))
            ++p;
        sName = buffer.GetText(nameStart, p, L"\n");
        if (p == caret)
            break;
        SkipSpacesAndTabs(p, caret);
        if (p == caret)
            break;
        if (CharAt(p) != L'=')
            continue;
        bHasValue = true;
        ++p;
        valueStart = p;
        SkipSpacesAndTabs(p, caret);
        if (p == caret)
        {
            valueEnd = p;
            break;
        }
        const wchar_t chQuote = CharAt(p);
        if (chQuote == L'"' || chQuote == L'\'')
        {
            ++p;
            bool bClosed = false;
            while (p < caret)
            {
                const wchar_t ch = CharAt(p);
                ++p;
                if (ch == L'\\')
                {
                    if (p < caret)
                        ++p;
                }
                else if (ch == chQuote)
                {
                    bClosed = true;
                    break;
                }
            }
            valueEnd = p;
            if (!bClosed)
                break;
            // The caret lies beyond this attribute.
            if (valueEnd < caret)
                bHasValue = false;
            continue;
        }
        while (p < caret && !IsBlank(CharAt(p)))
            ++p;
        valueEnd = p;
    }
    if (!bHasValue)
        return {};
    return {Node(sName, regions.m_pXml->m_pElement->m_pAttrName, nameStart, valueEnd, kAttributeNameNode),
            Node(L"", regions.m_pXml->m_pElement->m_pAttribute->m_pValue, valueStart, valueEnd,
                 kAttributeValueNode)};
}

std::vector<SSemanticTreeNode> FindTagAttribute(int nCaretX, int nCaretY, int nTagX, int nTagY,
                                                IDocBuffer& buffer,
                                                const QM::SyntaxParser::CDefRegions& regions)
{
    std::vector<SSemanticTreeNode> aNodes = ScanTagAttribute(nCaretX, nCaretY, nTagX, nTagY, buffer, regions);
    if (aNodes.empty() || aNodes.back().m_Data != kAttributeValueNode)
        return aNodes;
    // The value may go on after the caret: find it whole, from the "=" before it.
    SSemanticTreeNode& value = aNodes.back();
    CTextIterator p = At(buffer, value.m_ptStart.x, value.m_ptStart.y);
    while (CharAt(p) != L'=' && p.GetPos() != QM::Base::CTextPoint())
        --p;
    if (!AtEnd(p))
        ++p;
    while (!AtEnd(p) && IsBlank(CharAt(p)))
        ++p;
    CTextIterator contentStart = p;
    CTextIterator contentEnd = p;
    const wchar_t chQuote = AtEnd(p) ? 0 : CharAt(p);
    if (chQuote == L'"' || chQuote == L'\'')
    {
        ++p;
        contentStart = p;
        while (!AtEnd(p) && CharAt(p) != chQuote)
        {
            if (CharAt(p) == L'\\')
                ++p;
            if (!AtEnd(p))
                ++p;
        }
        contentEnd = p;
        if (!AtEnd(p))
            ++p; // over the closing quote
    }
    else
    {
        while (!AtEnd(p))
        {
            const wchar_t ch = CharAt(p);
            if (IsBlank(ch) || ch == L'\n' || ch == L'>')
                break;
            if (ch == L'/')
            {
                CTextIterator next = p;
                ++next;
                if (CharAt(next) == L'>')
                    break;
            }
            ++p;
        }
        contentEnd = p;
    }
    value.m_ptEnd = p.GetPos();
    if (contentStart < contentEnd)
        value.m_sName = buffer.GetText(contentStart, contentEnd, L"\n");
    return aNodes;
}

std::vector<SSemanticTreeNode> FindTagAttribute(int nCaretX, int nCaretY, int nTagX, int nTagY,
                                                QM::SDK::IDocument* pDocument,
                                                const QM::SyntaxParser::CDefRegions& regions)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    IController* pController = pText ? pText->GetController() : nullptr;
    if (!pController)
        return {};
    return FindTagAttribute(nCaretX, nCaretY, nTagX, nTagY, *pController->GetDocBuffer(), regions);
}

} // namespace QM::Editor
