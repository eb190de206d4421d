#pragma once
// The pairs an edit view shows highlighted (a bracket and its partner, an
// opening and a closing tag name). The parser finds them and stores them
// here; between two searches the ranges follow the edits made elsewhere in
// the text, and an edit that cuts into one of them drops them all.
//
// They are held as document positions: a view lays its lines out again (a
// wider margin, a new width, colours that change where lines break) without
// an edit, and view positions kept from before would then name other
// characters, or rows the old highlight is no longer on.

#include "Interface/Editor/IPairHighlight.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <vector>

namespace QM::Editor
{

class IViewEdit;

class CPairHighlight : public IPairHighlight, public boost::signals2::trackable
{
public:
    explicit CPairHighlight(IViewEdit* pView);
    ~CPairHighlight() override;
    CPairHighlight(const CPairHighlight&) = delete;
    CPairHighlight& operator=(const CPairHighlight&) = delete;

    // Follows the view's document from now on; the view calls it once all
    // its parts are built, so that the view lines already show an insertion
    // when the ranges are moved.
    void Connect();

    bool IsInPair(const CViewTextIterator& pos) override;
    void SetPairs(const TRanges& ranges) override;
    const TRanges& GetPairs() override;
    void ClearPairs() override;
    void SetFontStyle(int nStyle) override;
    int GetFontStyle() override;
    QM::SDK::SPrefColor GetPairColor() override;
    void SetPairColor(const QM::SDK::SPrefColor& color) override;

    int m_nValid = QM::Base::kValidAlive;

private:
    void OnTextDeleting(const CTextIterator& from, const CTextIterator& to);
    void OnTextInserted(const CTextIterator& from, const CTextIterator& to);
    void Follow(const CTextIterator& from, const CTextIterator& to, bool bInsert);
    // Asks the window to paint again the rows from the first pair to the last.
    void RepaintRanges();
    // The view positions of the held ranges on the view's lines as they are now.
    // False when a pair has no place on the view (it lies in a folded block, say).
    bool PlaceRanges();

    struct SDocPair
    {
        QM::Base::CTextPoint begin, end;
        bool operator==(const SDocPair&) const = default;
    };

    IViewEdit* m_pView;
    std::vector<SDocPair> m_aDocRanges;
    // m_aDocRanges placed on the view, as of the last paint or change.
    TRanges m_aRanges;
    QM::SDK::SPrefColor m_color;
    int m_nFontStyle = 0;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Editor
