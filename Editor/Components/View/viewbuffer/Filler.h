#pragma once
// The view buffer's own line builder, used when the folding manager offers
// none (a view without folding): one view line per document line, or with
// word wrap as many as the wrap width needs. Breaks fall between any two
// characters: a new view line starts before a character when the line has
// cells and x + 2 * (its width) exceeds the wrap width. And the tracker of
// the widest view line.

#include "Interface/Editor/IFiller.h"

#include <vector>

namespace QM::Editor
{

class ICharSizeInfo;

class CLineFiller : public IFiller
{
public:
    // nWrapWidth 0: no word wrap.
    CLineFiller(ICharSizeInfo* pCharSize, int nWrapWidth);
    ~CLineFiller() override;

    std::vector<CViewLine*>& Fill(CLineIterator& line, CViewLine* pPrev, int nUnused) override;

private:
    ICharSizeInfo* m_pCharSize;
    int m_nWrapWidth;
    std::vector<CViewLine*> m_aResult;
};

// The index of the widest view line: the one whose last cell reaches
// furthest right, the earlier of equals, an empty line counting 0.
class CWidestLine
{
public:
    explicit CWidestLine(CViewLines& buffer) : m_Buffer(buffer) {}

    // The widest of nCount lines from nLine.
    int Find(int nLine, int nCount) const;
    // After a rebuild: over the whole buffer.
    void Recompute();
    // nCount lines were inserted at nIndex.
    void OnInserted(int nIndex, int nCount);
    // Raises when no line is known.
    int Get() const;
    // The width of line nLine (where its text ends), read without the line object.
    int WidthAt(int nLine) const { return m_Buffer.RightAt(static_cast<std::size_t>(nLine)); }

    CViewLines& m_Buffer;
    int m_nMaxLineNum = -1;
};

} // namespace QM::Editor
