#pragma once
// The code area of one language: the stretches of text it owns, its extra word
// characters and the region that colours it. Ranges follow text edits.

#include "Interface/SyntaxParser/ICodeArea.h"
#include "Interface/SyntaxParser/StateRegion.h"

namespace QM::SyntaxParser
{

class ISynRegion;

class CCodeArea : public ICodeArea
{
public:
    CCodeArea() = default;
    CCodeArea(ISynRegion* pRegion, std::wstring sWordChars)
        : m_sWordChars(std::move(sWordChars)), m_pRegion(pRegion)
    {
    }
    CCodeArea(const CCodeArea&) = default;
    CCodeArea& operator=(const CCodeArea&) = default;
    ~CCodeArea() override { m_nValid = 100; }

    bool IsInArea(int x, int y) override;
    std::vector<SAreaRange> GetRanges() override { return m_aRanges; }
    std::wstring GetWordChars() override { return m_sWordChars; }
    SAreaStyle GetAreaStyle() override;

    // Appends a range; the owning parser adds them in text order.
    void AddRange(int x1, int y1, int x2, int y2);
    // Follows an insertion (mode 0) or a deletion (mode 1) of the text between
    // the record's two positions: text typed at the end of a range extends it,
    // text typed at its start stays outside.
    void ApplyTextChange(const SChangedRange& change);

    int m_nValid = 10;
    std::vector<SAreaRange> m_aRanges;
    std::wstring m_sWordChars;
    int m_nLineShift = 0;
    int m_nColumnShift = 0;
    ISynRegion* m_pRegion = nullptr;
};

} // namespace QM::SyntaxParser
