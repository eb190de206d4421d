#include "Synx/Components/AutoComplete/ACBackParser.h"

#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Lib/SynxBase/DefRegions.h"

#include <algorithm>

namespace QM::SyntaxParser
{

namespace BackParser
{
namespace
{

// A character of a name, as the back parsers take it. 0 is no character at all.
bool IsNameChar(wchar_t ch)
{
    return ch != 0 && IsWordChar(ch);
}

// The buffer of a text document; null for any other document.
QM::Editor::IDocBuffer* TextBufferOf(QM::SDK::IDocument* pDocument)
{
    auto* pText = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
    QM::Editor::IController* pController = pText ? pText->GetController() : nullptr;
    return pController ? pController->GetDocBuffer() : nullptr;
}

bool IsTagNameChar(wchar_t ch)
{
    return BackParser::IsNameChar(ch) || ch == L'-' || ch == L':';
}

bool IsAttributeNameChar(wchar_t ch)
{
    return BackParser::IsNameChar(ch) || ch == L'-';
}

} // namespace
} // namespace BackParser

std::vector<SSemanticTreeNode>& ScanWordsForward(std::vector<SSemanticTreeNode>& aOut,
                                                 const QM::Base::CTextPoint& ptCaret,
                                                 const QM::Base::CTextPoint& ptOpen,
                                                 QM::SDK::IDocument* pDocument, const CDefRegions& regions)
{
    using QM::Editor::CTextIterator;
    QM::Editor::IDocBuffer* pBuffer = BackParser::TextBufferOf(pDocument);
    if (!pBuffer)
        return aOut;
    CTextIterator it = pBuffer->Begin();
    if (!it.ValidPos(ptOpen.x, ptOpen.y) || !it.ValidPos(ptCaret.x, ptCaret.y) || !(ptOpen < ptCaret))
        return aOut;
    it.SetPos(ptOpen);
    CTextIterator itEnd = pBuffer->Begin();
    itEnd.SetPos(ptCaret);
    const SXmlElementSet& element = *regions.m_pXml->m_pElement;
    const auto Char = [](const CTextIterator& at) { return (*at).ch; };

    ++it;
    SkipBlanksForward(it, itEnd);
    if (it == itEnd)
        return aOut;
    while (it < itEnd && BackParser::IsTagNameChar(Char(it)))
        ++it;
    if (it == itEnd)
    {
        aOut.emplace_back(std::wstring(), element.m_pName, ptOpen.x, ptOpen.y, ptCaret.x, ptCaret.y,
                          XML_TAG_NAME);
        return aOut;
    }
    while (it < itEnd)
    {
        while (it < itEnd && !BackParser::IsAttributeNameChar(Char(it)))
            ++it;
        const CTextIterator itName = it;
        while (it < itEnd && BackParser::IsAttributeNameChar(Char(it)))
            ++it;
        const CTextIterator itNameEnd = it;
        SkipBlanksForward(it, itEnd);
        if (it == itEnd || Char(it) != L'=')
            continue;
        ++it;
        const CTextIterator itValue = it;
        SkipBlanksForward(it, itEnd);
        bool bOpen = true;
        if (it < itEnd && (Char(it) == L'"' || Char(it) == L'\''))
        {
            const wchar_t chQuote = Char(it);
            ++it;
            while (it < itEnd && bOpen)
            {
                const wchar_t ch = Char(it);
                ++it;
                if (ch == L'\\' && it < itEnd)
                    ++it;
                else if (ch == chQuote)
                    bOpen = false;
            }
            // Right after the closing quote the value is still the one being completed.
            bOpen = bOpen || it == itEnd;
        }
        else
        {
            while (it < itEnd && !CPhpACBackParser::IsBlank(Char(it)))
                ++it;
            bOpen = it == itEnd;
        }
        if (bOpen)
        {
            const std::wstring sName = pBuffer->GetText(itName, itNameEnd, L"\n");
            aOut.emplace_back(sName, element.m_pAttrName, itName.GetPos().x, itName.GetPos().y, ptCaret.x,
                              ptCaret.y, XML_ATTRIBUTE);
            aOut.emplace_back(std::wstring(), element.m_pAttribute->m_pValue, itValue.GetPos().x,
                              itValue.GetPos().y, ptCaret.x, ptCaret.y, XML_ATTRIBUTE_VALUE_OPEN);
            return aOut;
        }
    }
    return aOut;
}

std::vector<SSemanticTreeNode> ScanWordsBackward(const QM::Base::CTextPoint& ptCaret,
                                                 const QM::Base::CTextPoint& ptLimit,
                                                 QM::SDK::IDocument* pDocument, const CDefRegions& regions)
{
    std::vector<SSemanticTreeNode> aNodes;
    try
    {
        QM::Editor::IDocBuffer* pBuffer = BackParser::TextBufferOf(pDocument);
        if (!pBuffer)
            return aNodes;
        QM::Editor::CTextIterator it = pBuffer->Begin();
        if (!it.ValidPos(ptCaret.x, ptCaret.y) || !it.ValidPos(ptLimit.x, ptLimit.y))
            return aNodes;
        it.SetPos(ptCaret);
        if (ptCaret != QM::Base::CTextPoint(0, 0))
            --it;
        QM::Editor::CTextIterator itLimit = pBuffer->Begin();
        itLimit.SetPos(ptLimit);
        for (; it >= itLimit; --it)
        {
            const wchar_t ch = (*it).ch;
            if (ch == L'>')
                return aNodes;
            if (ch == L'<')
            {
                std::vector<SSemanticTreeNode> aParts;
                ScanWordsForward(aParts, ptCaret, it.GetPos(), pDocument, regions);
                if (aParts.empty())
                    return aNodes;
                const QM::Base::CTextPoint ptOpen = it.GetPos();
                const ISynRegion* pName = regions.m_pXml->m_pElement->m_pName;
                aNodes.emplace_back(std::wstring(), pName, ptOpen.x, ptOpen.y, ptCaret.x, ptCaret.y,
                                    XML_ELEMENT);
                aNodes.emplace_back(std::wstring(), pName, ptOpen.x, ptOpen.y, ptCaret.x, ptCaret.y,
                                    XML_COMPLETE_START_TAG);
                aNodes.insert(aNodes.end(), aParts.begin(), aParts.end());
                return aNodes;
            }
            if (it.GetPos() == QM::Base::CTextPoint(0, 0))
                break;
        }
    }
    catch (...)
    {
        // The tag context is a hint for completion: a scan that fails answers what it found.
    }
    return aNodes;
}

void SkipBlanksForward(QM::Editor::CTextIterator& it, const QM::Editor::CTextIterator& itEnd)
{
    while (it < itEnd && CPhpACBackParser::IsBlank((*it).ch))
        ++it;
}

} // namespace QM::SyntaxParser
