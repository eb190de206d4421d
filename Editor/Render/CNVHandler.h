#pragma once
// The decorations of an edit view's text area. The drawer asks each handler
// the questions it answers, per line and per character, and takes the first
// answer in its fixed list order: the selection, the Ctrl+click selection, the
// active line, find markers, the highlighted bracket pair, read-only text, the
// font of colour regions, CSS inheritance marks, link labels, error underlines
// and file-comparison line colours.

#include "Editor/Render/DrawState.h"

#include <memory>
#include <vector>

namespace Win
{
class CDC;
}
namespace QM::PagePeek
{
class IStrikeCharHandler;
}

namespace QM::Editor
{

class ICompareFilesManager;

class CCNVHandler
{
public:
    CCNVHandler() = default;
    CCNVHandler(const CCNVHandler&) = delete;
    CCNVHandler& operator=(const CCNVHandler&) = delete;
    virtual ~CCNVHandler() = default;

    // For every visible view line, before its text.
    virtual void DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect) {}
    // For every visible view line, after its text.
    virtual void DrawOverlay(Win::CDC* pDC, CViewLineIterator& line) {}
    // Once per paint, before any line.
    virtual void Prepare() {}
    virtual bool GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color) { return false; }
    virtual bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) { return false; }
    virtual bool GetFont(const CViewTextIterator& pos, Win::CFont*& pFont) { return false; }

    void SetState(SDrawState* pState) { m_pState = pState; }

protected:
    // The document position and attributes of the character at pos.
    QM::Base::CTextPoint DocPointOf(const CViewTextIterator& pos) const;
    SDocCharData DocCharOf(const CViewTextIterator& pos) const;

    // The drawer's; handlers only read it.
    SDrawState* m_pState = nullptr;
};

// A handler that answers several lists asks its source once per character:
// the answer for the last position asked, forgotten at every paint.
class CPositionMemo
{
public:
    void Forget() { m_pt = QM::Base::CTextPoint(-1, -1); }
    template <class TAsk> bool Get(const CViewTextIterator& pos, TAsk ask)
    {
        if (pos.GetPos() != m_pt)
        {
            m_bAnswer = ask();
            m_pt = pos.GetPos();
        }
        return m_bAnswer;
    }

private:
    QM::Base::CTextPoint m_pt{-1, -1};
    bool m_bAnswer = false;
};

// A range contains a position: for a block range, when the centre of the
// position's cell lies inside the block's rectangle; otherwise when
// begin <= position < end.
bool Contains(const SViewRange& range, const CViewTextIterator& pos);

class CActiveLineCVNHandler : public CCNVHandler
{
public:
    void Prepare() override;
    void DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect) override;
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override;

private:
    bool IsEnabled() const;

    // The caret's document line and view line, read once per paint; -1 when
    // the caret could not be mapped.
    int m_nCaretDocLine = -1;
    int m_nCaretViewLine = -1;
};

class CSelectionCVNHandler : public CCNVHandler
{
public:
    void Prepare() override { m_memo.Forget(); }
    bool GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color) override;
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override;

private:
    bool Selected(const CViewTextIterator& pos);

    CPositionMemo m_memo;
};

class CCtrlClickSelectionCVNHandler : public CCNVHandler
{
public:
    void Prepare() override;
    bool GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color) override;
    bool GetFont(const CViewTextIterator& pos, Win::CFont*& pFont) override;

private:
    bool Applies(const CViewTextIterator& pos) const;

    // The Ctrl+click range while it is shown and Ctrl is held, read once per paint.
    std::unique_ptr<SViewRange> m_pRange;
};

class CPairHighlightCVNHandler : public CCNVHandler
{
public:
    void Prepare() override;
    bool GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color) override;
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override;
    bool GetFont(const CViewTextIterator& pos, Win::CFont*& pFont) override;

private:
    bool InPair(const CViewTextIterator& pos);

    CPositionMemo m_memo;
    QM::SDK::SPrefColor m_color;
    int m_nFontStyle = 0;
    bool m_bHasPairs = false;
};

class CRegionsFontCVNHandler : public CCNVHandler
{
public:
    bool GetFont(const CViewTextIterator& pos, Win::CFont*& pFont) override;
};

class CFindMarkerHandler : public CCNVHandler
{
public:
    void DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect) override;
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override;

    // The markers of the line last given to DrawBackground.
    const std::vector<SViewRange>& GetMarkers() const { return m_aMarkers; }

private:
    std::vector<SViewRange> m_aMarkers;
};

class CLinkDrawer : public CCNVHandler
{
public:
    void DrawOverlay(Win::CDC* pDC, CViewLineIterator& line) override;
};

class CReadOnlyCNVHandler : public CCNVHandler
{
public:
    void Prepare() override;
    bool GetTextColor(const CViewTextIterator& pos, Win::COLORREF& color) override;
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override;

private:
    // An empty range at pos may not be edited: pos lies in a read-only range.
    bool IsReadOnly(const CViewTextIterator& pos);

    // The manager's ranges, ends ordered, read once per paint: every
    // character is tested against them.
    std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>> m_aRanges;
};

class CCSSInheritanceCNVHandler : public CCNVHandler
{
public:
    void Prepare() override;
    bool GetFont(const CViewTextIterator& pos, Win::CFont*& pFont) override;

private:
    // The current inspector's judge of struck characters, read once per paint; null when the
    // frame has no inspector or its CSS pane has none yet.
    QM::PagePeek::IStrikeCharHandler* m_pMarker = nullptr;
};

class CErrorUnderlineCNVHandler : public CCNVHandler
{
public:
    CErrorUnderlineCNVHandler();
    void DrawOverlay(Win::CDC* pDC, CViewLineIterator& line) override;

private:
    Win::CPen m_pen;
};

class CCompareFilesCNVHandler : public CCNVHandler
{
public:
    explicit CCompareFilesCNVHandler(ICompareFilesManager* pManager) : m_pManager(pManager) {}

    void DrawBackground(Win::CDC* pDC, CViewLineIterator& line, const Win::RECT* pLineRect) override;
    bool GetBkColor(const CViewTextIterator& pos, Win::COLORREF& color) override;
    void DrawOverlay(Win::CDC* pDC, CViewLineIterator& line) override;

private:
    ICompareFilesManager* m_pManager;
    Win::COLORREF m_crCurrent = 0xFFFFFF;
    bool m_bActive = false;
};

} // namespace QM::Editor
