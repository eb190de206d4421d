#pragma once
// The line builders the folding manager gives the view buffer. They lay out one document line
// at a time: characters hidden by a collapsed block are left out, one placeholder cell stands
// where the block begins, the visible rest of the block's last line joins the view line its
// first line began, right-to-left runs are laid out reversed and, with word wrap, view lines
// break at the wrap width between any two characters.

#include "Interface/Editor/IFiller.h"
#include "Interface/SDK/CccBlock.h"

#include <vector>

namespace QM::Editor
{
class ICharSizeInfo;
}
namespace QM::SDK
{
class ICodeColapsingManager;
}

class CCodeColapsingFiller : public QM::Editor::IFiller
{
public:
    CCodeColapsingFiller(QM::SDK::ICodeColapsingManager* pManager, QM::Editor::ICharSizeInfo* pCharSize);
    ~CCodeColapsingFiller() override;

    std::vector<QM::Editor::CViewLine*>& Fill(QM::Editor::CLineIterator& line, QM::Editor::CViewLine* pPrev,
                                              int nUnused) override;

    int m_nValid2 = 10;

    // Whether the character belongs to a right-to-left script (Hebrew, Arabic).
    static bool IsRtl(wchar_t ch);

protected:
    // 0: no word wrap.
    int m_nWrapWidth = 0;

private:
    struct SLineState;

    void AppendChar(SLineState& st, int nCol, int nWidth, bool bReversed);
    void AppendPlaceholder(SLineState& st, const QM::SDK::CccBlock& block);
    // Starts a continuation line at the document column.
    void Wrap(SLineState& st, int nCol);
    bool NeedsWrap(const SLineState& st, int nWidth) const;
    // Lays out the run of right-to-left text from nCol; returns the column after it.
    int LayOutRtlRun(SLineState& st, int nCol);
    static void CloseZone(QM::Editor::CViewLine& line);
    static void CloseLine(QM::Editor::CViewLine& line, int nCol, int nLine);

    int m_nLinesMade = 0;
    QM::Editor::ICharSizeInfo* m_pCharSize;
    int m_nCharWidth = 0;
    int m_nCharHeight = 0;
    int m_bTail = 0;
    std::vector<QM::Editor::CViewLine*> m_aResult;
    QM::SDK::ICodeColapsingManager* m_pManager;
};

class CCodeColapsingWWFiller : public CCodeColapsingFiller
{
public:
    CCodeColapsingWWFiller(QM::SDK::ICodeColapsingManager* pManager, QM::Editor::ICharSizeInfo* pCharSize,
                           int nWrapWidth);
    ~CCodeColapsingWWFiller() override;

    int m_nValid3 = 10;
};
