#pragma once
// The completion list of an edit view: a popup below the caret that shows
// the items of a completion request, narrows them as the user goes on
// typing, and lets the chosen one apply itself. The popup never takes the
// keyboard focus: the edit view keeps it, and the list sees the view's keys
// before the view does (through the host window's pre-translation), taking
// the ones that move in the list or choose from it.

#include "Editor/Components/AcCtrl/IconListBox.h"
#include "Interface/Base/IBase.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::Editor
{

class IACItem;
class IViewEdit;

class CACListBox : public Win::CWnd, public boost::signals2::trackable
{
public:
    CACListBox();
    ~CACListBox() override;

    // Makes the hidden popup for the view. CAccessViolation when the view or
    // its window is gone; CWorkError "Can't show AC ListBox" when the popup
    // cannot be made.
    void CreateFor(IViewEdit* pView);
    // The popup exists and is on screen.
    bool IsShown() const;
    // Fills the list, narrows it to the word before the caret and shows it
    // below the caret's line (or above, when it would leave the view).
    void ShowItems(Win::POINT ptScreen, const std::vector<std::shared_ptr<IACItem>>& aItems);
    void SetCloseOnFocusLoss(bool bClose) { m_bCloseOnFocusLoss = bClose; }

    // A message of the view's window before the view handles it; true when
    // the list took it.
    bool HookViewMessage(Win::MSG* pMsg);
    void Refilter();
    void HideList();
    void ApplySelected();
    void ShowDescription();
    // After a click on the list: the focus goes back to the view, whose
    // focus loss is not to close the list this once.
    void FocusView();

    // The word the list is narrowed to.
    const std::wstring& GetPrefix() const { return m_sPrefix; }
    CIconListBox& GetList() { return m_list; }
    // Whether the list counts as open (it may be hidden while nothing matches).
    bool IsListActive() const { return m_bShown; }

    int m_nValid = QM::Base::kValidAlive;

protected:
    void OnPaint() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;

private:
    std::wstring GetExtraWordChars();
    std::wstring ComputePrefix();
    // The window rectangle moved below (or above) the caret's line.
    Win::RECT PlaceAtCaret(Win::RECT rc);
    bool IsListKey(int nKey) const;
    bool IsCloseKey(int nKey) const;
    void OnUndoRecordAdded();
    void OnViewKillFocus(Win::CWnd* pNewFocus);

    IViewEdit* m_pView = nullptr;
    Win::CWnd* m_pViewWnd = nullptr;
    CIconListBox m_list;
    bool m_bCloseOnFocusLoss = false;
    bool m_bDescriptionShown = false;
    bool m_bShown = false;
    bool m_bSkipFocusLoss = false;
    std::wstring m_sPrefix;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Editor
