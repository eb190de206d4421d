#pragma once
// The characters a code validator paints in the invalid-code colour, straight into the
// per-character colours of a parser document's host text, each with the colours it had before,
// so that they can be put back exactly before the text changes. Shared by the parser library's
// validators and the plug-ins' (a plug-in reaches the library only through its interfaces).
// User-interface thread only.

#include "Interface/SDK/IPreferenceVariable.h"
#include "Lib/buffer/TextPoint.h"

#include <utility>
#include <vector>

namespace QM::Editor
{
class IController;
}
namespace QM::SDK
{
class IStandartDocument;
}

namespace QM::SyntaxParser
{

class ISynxDocument;

// The parser document's host (null without one, or for a host that is no text document), and
// the host's controller, which owns the text and its colours.
QM::SDK::IStandartDocument* HostDocumentOf(ISynxDocument* pDocument);
QM::Editor::IController* HostControllerOf(ISynxDocument* pDocument);

// Tells every view of the host document that the colours of document lines [nFirst, nEnd)
// changed, so each lays them out and redraws them. A host gone or without text is left alone.
void RedrawColouredLines(QM::SDK::IStandartDocument* pHost, int nFirst, int nEnd) noexcept;

// The characters a validator painted, each with its own colours from before, so that
// putting them back restores every character exactly.
class CCodeMarks
{
public:
    struct SCellColor
    {
        int nFlags = 0;
        Win::COLORREF crBack = 0;
        Win::COLORREF crText = 0;
        bool operator==(const SCellColor&) const = default;
    };
    struct SMark
    {
        QM::Base::CTextPoint from;
        QM::Base::CTextPoint to;
        // One per character of the range (line ends have none), in text order.
        std::vector<SCellColor> aOriginal;
        SCellColor painted;
    };

    // Saves the colours of the characters from..to of the host's text and paints them.
    void Mark(ISynxDocument* pDocument, const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to,
              const QM::SDK::SPrefColor& color);
    // Puts back the saved colours of every character that still shows the painted one (a
    // character the colorizer has coloured since keeps its new colour), then forgets them.
    void Restore(ISynxDocument* pDocument) noexcept;
    void Forget()
    {
        m_aMarks.clear();
        m_nPendingLines = 0;
    }

    // An edit of lines first..last is about to be made: the marks on those lines are put back
    // and redrawn (their characters move or go); the others stay painted, their characters
    // carry the colour along, and FollowEdit moves their places after the edit.
    void RestoreOnLines(ISynxDocument* pDocument, int nFirst, int nLast) noexcept;
    // Lines were inserted (nDelta > 0) or deleted (nDelta < 0) after line nLine: the marks below
    // it move with their text.
    void FollowEdit(int nLine, int nDelta) noexcept;
    // A deletion's line count, known before it and followed after it.
    void NotePendingLines(int nLine, int nDelta)
    {
        m_nPendingLine = nLine;
        m_nPendingLines = nDelta;
    }
    void FollowPendingLines() noexcept
    {
        FollowEdit(m_nPendingLine, m_nPendingLines);
        m_nPendingLines = 0;
    }

    // Brings the marks in step with the ranges to paint now: a mark over the same characters
    // whose characters all still show the painted colour stays as it is and is not redrawn;
    // the others are put back and the new ones painted, each redrawn on its own lines.
    void Update(ISynxDocument* pDocument,
                const std::vector<std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint>>& aRanges,
                const QM::SDK::SPrefColor& color);
    const std::vector<SMark>& GetMarks() const { return m_aMarks; }

    // Redraws the lines the marks cover: each run of overlapping or neighbouring marks once,
    // never the lines between two marks far apart (an unpaired brace at each end of a large
    // file would otherwise have every keystroke lay out and recolour the whole text).
    void RedrawMarked(ISynxDocument* pDocument) const noexcept { RedrawLinesOf(pDocument, m_aMarks); }
    static void RedrawLinesOf(ISynxDocument* pDocument, const std::vector<SMark>& aMarks) noexcept;
    // Redraws the lines first..last of the host's active view.
    static void Redraw(ISynxDocument* pDocument, int nFirst, int nLast) noexcept;

private:
    // Puts back one mark's saved colours where its characters still show the painted one.
    static void RestoreOne(ISynxDocument* pDocument, const SMark& mark);
    // Whether every character of the mark still shows its painted colour.
    static bool StillPainted(ISynxDocument* pDocument, const SMark& mark);

    std::vector<SMark> m_aMarks;
    int m_nPendingLine = 0;
    int m_nPendingLines = 0;
};

} // namespace QM::SyntaxParser
