#pragma once
// The placeholders of the snippet last expanded in one edit view: Tab or Enter moves the caret to
// the next one, Escape ends the tracking, each is framed in red, and what the user types into a
// named placeholder is copied into the later placeholders of that name within the same undo
// step. The tracking ends by itself on any edit outside its placeholders, on an edit that spans
// lines, and when the caret reaches the last placeholder.
//
// User-interface thread only.

#include "Interface/Editor/IWnd.h"
#include "Lib/buffer/DocText.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace Win
{
class CDC;
}

namespace QM::SDK
{
class IStandartView;
}

namespace QM::Editor
{
class IURBase;
class IViewEdit;
} // namespace QM::Editor

namespace QM::Snipster
{

// One placeholder in document positions (columns count characters); it starts empty at its mark
// and grows as the user types into it.
struct SPlaceholderRange
{
    int x1 = 0;
    int y1 = 0;
    int x2 = 0;
    int y2 = 0;
    std::wstring name;

    bool operator==(const SPlaceholderRange&) const = default;
};

using TPlaceholders = std::vector<SPlaceholderRange>;

class CSMPlaceholder
{
public:
    explicit CSMPlaceholder(QM::SDK::IStandartView* pView);
    CSMPlaceholder(const CSMPlaceholder&) = delete;
    CSMPlaceholder& operator=(const CSMPlaceholder&) = delete;

    // An empty list ends the tracking; otherwise the caret goes to the first placeholder, and a
    // list of one tracks nothing further.
    void SetPlaceholders(const TPlaceholders& aPlaceholders);
    void Clear();

    const TPlaceholders& GetPlaceholders() const { return m_aPlaceholders; }
    // -1 while nothing is tracked.
    int GetCurrent() const { return m_nCurrent; }

    bool OnKey(QM::Base::VK key);
    void OnPaint(Win::CDC* pDC);

private:
    void GoToCurrentPlaceholder();
    // Whether the tracker follows an edit of the text from, to; one that spans lines ends the
    // tracking.
    bool Follows(const QM::Base::CTextPoint& from, const QM::Base::CTextPoint& to);
    void OnTextInserted(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to);
    void OnTextDeleting(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to);
    void OnUndoGroupEnd(QM::Editor::IURBase* pGroup);
    QM::Editor::IViewEdit* Edit() const;

    TPlaceholders m_aPlaceholders;
    int m_nCurrent = -1;
    // Off while the tracker copies a placeholder into its namesakes, so that it does not follow
    // its own edits.
    bool m_bListening = false;
    QM::SDK::IStandartView* m_pView;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Snipster
