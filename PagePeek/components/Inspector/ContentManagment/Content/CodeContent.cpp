#include "PagePeek/components/Inspector/ContentManagment/Content/CodeContent.h"

#include "Interface/Editor/IDocBuffer.h"

#include <algorithm>
#include <cwchar>

namespace QM::PagePeek
{

CCodeContentImpl::CCodeContentImpl(QM::Editor::IDocBuffer* pDocBuffer)
    : m_pHandlerStorage(std::make_unique<CHandlerStorage<ICodeContentHandler>>()), m_pDocBuffer(pDocBuffer)
{
    m_sName = L"CodeContent";
}

CCodeContentImpl::~CCodeContentImpl()
{
    if (m_pDefaultHandler)
        m_pHandlerStorage->RemoveHandler(m_pDefaultHandler.get());
    m_pHandlerStorage.reset();
    m_pDefaultHandler.reset();
}

void CCodeContentImpl::Init()
{
    if (m_pDefaultHandler)
        m_pHandlerStorage->RemoveHandler(m_pDefaultHandler.get());
    m_pTreeLife.reset();
    m_pDefaultHandler = std::make_unique<CCodeContentHandler>(m_pDocBuffer);
    CContentBase::Init();
    m_pHandlerStorage->AddHandler(m_pDefaultHandler.get());
}

void CCodeContentImpl::SetCodeTree(SemanticTree* pCodeTree)
{
    Check(pCodeTree != nullptr, "pCodeTree", __LINE__, kSource);
    // Before Init there is no handler to keep the tree.
    Check(m_pDefaultHandler != nullptr, "m_pDefaultHandler", __LINE__, kSource);
    m_pTreeLife = std::make_shared<const int>(0);
    m_pDefaultHandler->SetTree(pCodeTree);
}

std::wstring CCodeContentImpl::GetText(QM::SyntaxParser::CIterator from, QM::SyntaxParser::CIterator to)
{
    std::wstring sText;
    m_pHandlerStorage->InvokeHandler([&](ICodeContentHandler* pHandler) { sText = pHandler->GetText(from, to); });
    return sText;
}

std::wstring CCodeContentImpl::GetAllText()
{
    std::wstring sText;
    m_pHandlerStorage->InvokeHandler([&](ICodeContentHandler* pHandler) { sText = pHandler->GetAllText(); });
    return sText;
}

SemanticTree* CCodeContentImpl::GetCodeTree()
{
    SemanticTree* pTree = nullptr;
    m_pHandlerStorage->InvokeHandler([&](ICodeContentHandler* pHandler) { pTree = pHandler->GetTextSource(); });
    return pTree;
}

std::wstring CCodeContentFly::GetBufferText()
{
    return m_pDocBuffer ? m_pDocBuffer->GetText(L"\n") : std::wstring();
}

void CCodeContentFly::Load(bool bFromBuffer)
{
    std::wstring sText = bFromBuffer ? GetBufferText() : GetAllText();
    m_sText = std::move(sText);
    m_nTextLength = static_cast<int>(std::min(m_sText.find(L'\0'), m_sText.size()));
    m_pTextStart = m_sText.c_str();
    m_pCursor = m_pTextStart;
    m_nCursorLine = 0;
    m_bLoaded = true;
}

bool CCodeContentFly::NextLine()
{
    const wchar_t* pEnd = m_pTextStart + m_nTextLength;
    const wchar_t* pBreak = std::wmemchr(m_pCursor, L'\n', static_cast<std::size_t>(pEnd - m_pCursor));
    if (!pBreak)
        return false;
    m_pCursor = pBreak + 1;
    ++m_nCursorLine;
    return true;
}

const wchar_t* CCodeContentFly::At(int nColumn) const
{
    // In 64 bits: a column near INT_MAX must not wrap round into the text.
    const long long nOffset = static_cast<long long>(m_pCursor - m_pTextStart) + nColumn;
    return m_pTextStart + std::clamp<long long>(nOffset, 0, m_nTextLength);
}

const wchar_t* CCodeContentFly::GetTextRange(int col1, int line1, int col2, int line2, int& nLength)
{
    if (!m_bLoaded)
        Load(false);
    if (line1 == line2 && col1 == col2)
        return nullptr;
    // Behind the cursor, or ending on a line before it starts: no scan can find it, and
    // scanning for it would carry the cursor past every later range.
    if (line1 < m_nCursorLine || line2 < line1)
        return nullptr;
    const wchar_t* pStart = nullptr;
    const wchar_t* pStop = nullptr;
    while (true)
    {
        if (!pStart && m_nCursorLine == line1)
            pStart = At(col1);
        if (pStart && m_nCursorLine == line2)
        {
            pStop = At(col2);
            break;
        }
        if (!NextLine())
            break;
    }
    if (!pStart || !pStop || pStart >= pStop)
        return nullptr;
    nLength = static_cast<int>(pStop - pStart);
    return pStart;
}

const wchar_t* CCodeContentFly::GetTextFrom(int col, int line, int& nLength)
{
    if (!m_bLoaded)
        Load(true);
    if (line < m_nCursorLine)
        return nullptr;
    while (m_nCursorLine != line)
        if (!NextLine())
            return nullptr;
    const wchar_t* pFrom = At(col);
    const wchar_t* pEnd = m_pTextStart + m_nTextLength;
    if (pFrom >= pEnd)
        return nullptr;
    nLength = static_cast<int>(pEnd - pFrom);
    return pFrom;
}

} // namespace QM::PagePeek
