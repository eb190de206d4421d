#include "Lib/SynxBase/RegionText.h"

#include "Interface/SyntaxParser/IReader.h"
#include "Lib/SynxBase/Reader.h"
#include "Lib/helpers/Trim.h"

#include <algorithm>
#include <cwctype>
#include <typeinfo>
#include <vector>

namespace QM::SyntaxParser
{

std::wstring_view CRegionText::OfAny(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& from,
                                  const QM::Base::CTextPoint& to)
{
    if (!pReader)
        return {};
    See(pReader);
    if (m_pWhole)
        return m_pWhole->ViewRange(from.x, from.y, to.x, to.y);
    m_sCopy = pReader->GetTextRange(from.x, from.y, to.x, to.y);
    return m_sCopy;
}

void CRegionText::See(const std::shared_ptr<IReader>& pReader)
{
    if (pReader.get() == m_pSeenAt && !m_pSeen.owner_before(pReader) && !pReader.owner_before(m_pSeen))
        return;
    m_pSeen = pReader;
    m_pSeenAt = pReader.get();
    // Its own type only: a kind of reader made from it may read its text otherwise.
    m_pWhole =
        typeid(*m_pSeenAt) == typeid(CSimpleReader) ? static_cast<const CSimpleReader*>(m_pSeenAt) : nullptr;
    m_pLines = m_pWhole ? &m_pWhole->GetLines() : nullptr;
}

wchar_t CRegionText::CharBeforeAny(const std::shared_ptr<IReader>& pReader, const QM::Base::CTextPoint& end)
{
    if (!pReader)
        return 0;
    See(pReader);
    // As ViewRange reads it: a column past the line's end reads as its end.
    if (wchar_t ch = 0; m_pWhole && CharInLines(m_pWhole->GetLines(), end, ch))
        return ch;
    // Anything else as the view reads it (a position outside the text is an error there).
    const std::wstring_view s = Of(pReader, QM::Base::CTextPoint(std::max(end.x - 1, 0), end.y), end);
    return s.empty() ? 0 : s.back();
}

} // namespace QM::SyntaxParser
