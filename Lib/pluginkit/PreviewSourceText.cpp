#include "Lib/pluginkit/PreviewSourceText.h"

#include "Interface/Editor/IDocBuffer.h"

#include <algorithm>

namespace QM::PluginKit
{

using TPoint = CPreviewSourceText::TPoint;

TPoint CPreviewBufferText::Clamp(const TPoint& pt) const
{
    const QM::Editor::CTextIterator it = m_buffer.Begin();
    const int nLines = it.GetLinesCount();
    if (nLines == 0)
        return TPoint(0, 0);
    const int y = std::clamp(pt.y, 0, nLines - 1);
    return TPoint(std::clamp(pt.x, 0, it.GetLineLength(y)), y);
}

TPoint CPreviewBufferText::End() const
{
    const QM::Editor::CTextIterator it = m_buffer.Begin();
    const int nLines = it.GetLinesCount();
    return nLines == 0 ? TPoint(0, 0) : TPoint(it.GetLineLength(nLines - 1), nLines - 1);
}

std::wstring CPreviewBufferText::Between(const TPoint& from, const TPoint& to) const
{
    const TPoint start = Clamp(from), end = Clamp(to);
    if (!(start < end))
        return {};
    QM::Editor::CTextIterator itFrom = m_buffer.Begin(), itTo = m_buffer.Begin();
    itFrom.SetPos(start);
    itTo.SetPos(end);
    return m_buffer.GetText(itFrom, itTo, L"\n");
}

CPreviewStringText::CPreviewStringText(std::wstring sText) : m_sText(std::move(sText))
{
    m_aLineStarts.push_back(0);
    for (std::size_t n = m_sText.find(L'\n'); n != std::wstring::npos; n = m_sText.find(L'\n', n + 1))
        m_aLineStarts.push_back(n + 1);
}

int CPreviewStringText::LineLength(int y) const
{
    const std::size_t nEnd = y + 1 < static_cast<int>(m_aLineStarts.size()) ? m_aLineStarts[y + 1] - 1 : m_sText.size();
    return static_cast<int>(nEnd - m_aLineStarts[y]);
}

TPoint CPreviewStringText::Clamp(const TPoint& pt) const
{
    const int y = std::clamp(pt.y, 0, static_cast<int>(m_aLineStarts.size()) - 1);
    return TPoint(std::clamp(pt.x, 0, LineLength(y)), y);
}

TPoint CPreviewStringText::End() const
{
    const int y = static_cast<int>(m_aLineStarts.size()) - 1;
    return TPoint(LineLength(y), y);
}

std::wstring CPreviewStringText::Between(const TPoint& from, const TPoint& to) const
{
    const TPoint start = Clamp(from), end = Clamp(to);
    if (!(start < end))
        return {};
    const std::size_t nStart = m_aLineStarts[start.y] + start.x;
    return m_sText.substr(nStart, m_aLineStarts[end.y] + end.x - nStart);
}

} // namespace QM::PluginKit
