#include "Synx/Components/CharBufferReader.h"

#include "Interface/Base/Check.h"
#include "Interface/Editor/IController.h"
#include "Interface/SDK/IDocument.h"
#include "Lib/SynxBase/Reader.h"

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

CCharBufferReader::CCharBufferReader(QM::SDK::IStandartDocument* pDocument) : m_pDocument(pDocument)
{
    QM_CHECK_ALIVE(pDocument);
    QM::Editor::IController* pController = pDocument->GetController();
    QM_CHECK_ALIVE(pController);
    m_pBuffer = pController->GetDocBuffer();
    QM_CHECK_ALIVE(m_pBuffer);
    m_it.emplace(m_pBuffer->Begin());
    Reset();
}

CCharBufferReader::~CCharBufferReader() = default;

bool CCharBufferReader::AtEnd() const
{
    const CTextPoint& pos = m_it->GetPos();
    const int nLast = m_it->GetLinesCount() - 1;
    return pos.y >= nLast && pos.x >= m_it->GetLineLength(nLast);
}

void CCharBufferReader::Reset()
{
    *m_it = m_pBuffer->End();
}

bool CCharBufferReader::MoveNext()
{
    if (AtEnd())
        *m_it = m_pBuffer->Begin();
    else
        ++*m_it;
    return !AtEnd();
}

bool CCharBufferReader::MovePrev()
{
    if (m_it->GetPos() == CTextPoint(0, 0))
        return false;
    --*m_it;
    return m_it->GetPos() != CTextPoint(0, 0);
}

wchar_t CCharBufferReader::GetChar()
{
    return (**m_it).ch;
}

CTextPoint CCharBufferReader::GetPos()
{
    return AtEnd() ? CTextPoint(0, 0) : m_it->GetPos();
}

void CCharBufferReader::SetPos(int x, int y)
{
    if (x == 0 && y == 0)
    {
        Reset();
        return;
    }
    m_it->SetPos(x, y);
    --*m_it;
}

std::wstring CCharBufferReader::GetText()
{
    // The buffer goes with its view, which can close while a parser document that reads it
    // lives on for a moment (a background pass holds it): a buffer gone has no text.
    if (!QM::Base::IsAlive(m_pBuffer))
        return std::wstring();
    return m_pBuffer->GetText(L"\n");
}

std::wstring CCharBufferReader::GetTextRange(int x1, int y1, int x2, int y2)
{
    const CTextPoint start(x1, y1), end(x2, y2);
    QM_CHECK_MSG(!(start < CTextPoint(0, 0)), L"!(nStart < CIterator())");
    QM_CHECK_MSG(!(end < start), L"nStart < nEnd");
    if (start == end || !QM::Base::IsAlive(m_pBuffer))
        return std::wstring();
    QM::Editor::CTextIterator from = m_pBuffer->Begin();
    QM::Editor::CTextIterator to = m_pBuffer->Begin();
    from.SetPos(start);
    to.SetPos(end);
    return m_pBuffer->GetText(from, to, L"\n");
}

std::wstring CCharBufferReader::GetFirstLine()
{
    for (auto it = m_pBuffer->LineBegin(), itEnd = m_pBuffer->LineEnd(); it != itEnd; ++it)
    {
        std::wstring sLine;
        sLine.reserve(it->m_Chars.size());
        bool bBlank = true;
        for (const auto& cell : it->m_Chars)
        {
            sLine.push_back(cell.ch);
            bBlank = bBlank && (cell.ch == L' ' || cell.ch == L'\t');
        }
        if (!bBlank)
            return LowerLine(std::move(sLine));
    }
    return std::wstring();
}

CTextPoint CCharBufferReader::GetEndPos()
{
    return m_pBuffer->End().GetPos();
}

std::shared_ptr<CCharBufferReader> CCharBufferReader::Clone()
{
    return std::make_shared<CCharBufferReader>(m_pDocument);
}

} // namespace QM::SyntaxParser
