#pragma once
// The change contexts of the document buffer: what one insertion or deletion
// did, told to listeners so that each moves the positions it holds. They live
// on the stack of the changing operation and are valid only during its signal.

#include "Interface/Editor/IDocBuffer.h"

#include <string>

namespace QM::Editor
{

class CContextBase : public IDocBuffer::IChangeContext
{
public:
    // Moves each flagged end of the range to where AdjustPoint puts its position.
    void AdjustRange(SDocRange* pRange, bool bBegin, bool bEnd) override;
};

// Text inserted at m_insertPos, m_nLines line breaks in it and m_nLast
// characters after the last one (its whole length when it has none).
class CInsertContext : public CContextBase
{
public:
    // Breaks are counted as the splitter counts them: carriage return plus
    // line feed, a lone carriage return and a lone line feed each count one,
    // so a listener moves its positions by exactly the lines that were made.
    CInsertContext(const QM::Base::CTextPoint& insertPos, const std::wstring& sText);

    // Text inserted at a point goes after it, so the point itself stays.
    void AdjustPoint(QM::Base::CTextPoint* pPoint) override;

    QM::Base::CTextPoint m_insertPos;
    int m_nLines = 0;
    int m_nLast = 0;
};

// Text deleted from m_start up to m_end (ordered whatever order they came in).
class CDeleteContext : public CContextBase
{
public:
    CDeleteContext(const QM::Base::CTextPoint& a, const QM::Base::CTextPoint& b);

    void AdjustPoint(QM::Base::CTextPoint* pPoint) override;

    QM::Base::CTextPoint m_start;
    QM::Base::CTextPoint m_end;
};

} // namespace QM::Editor
