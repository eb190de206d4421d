#pragma once
// Whether the next find or replace next continues the current pass: the selection moves and
// text edits the user makes in any standard view, told apart from the selection the search
// itself makes between Start and EndOwnMove.

#include "Interface/Base/IBase.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace QM::SDK
{
class IApplication;
class IView;
} // namespace QM::SDK

namespace QM::Find
{

class CSearchState : public QM::Base::IBase
{
public:
    CSearchState() = default;
    CSearchState(const CSearchState&) = delete;
    CSearchState& operator=(const CSearchState&) = delete;
    ~CSearchState() override;
    // Owned by the finder, never released through the interface.
    void Release() override {}

    // Follows every standard view the application creates from now on.
    void Init(QM::SDK::IApplication* pApplication);
    // Follows one view (what the view-created signal calls).
    void OnViewCreated(QM::SDK::IView* pView);

    // A run takes its start position: selection changes from now on are the search's own.
    void Start();
    // The search has selected its match: the user's selection changes count again.
    void EndOwnMove();
    // The pass is over (or the request changed): the next command starts a new one.
    void Reset();
    bool IsReset() const { return !m_bStarted; }
    // Whether the user moved the selection (or typed) since the last call; clears the mark.
    bool TakeSelectionMoved();
    bool TakeTextChanged();

private:
    void OnSelectionChanged();

    bool m_bStarted = false;
    bool m_bIgnoreSelection = false;
    bool m_bTextChanged = false;
    bool m_bSelectionMoved = false;
    // A text changed and its edit has not ended: the selection changes that come now are the
    // caret following the edit.
    bool m_bCaretFollowsEdit = false;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Find
