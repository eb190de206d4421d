#pragma once
// The window of the "Locals" bar: the variables of one call-stack frame as a tree in the
// columns "Name", "Value" and "Type". A new stop is merged into the shown tree instead of
// replacing it, so rows that stay keep their open or closed state, and member rows whose value
// changed are drawn red. Its context menu offers "Copy" of the selected row's value.

#include "Stepper/Components/StepperControlsManager/StepperParts.h"
#include "Stepper/Components/VarKit/CopyCmd.h"
#include "Stepper/Components/VarKit/SeraitedVarsManager.h"
#include "Stepper/Components/VarKit/VariableTreeMerge.h"

#include "Interface/SDK/IBarWnd.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"

#include <memory>

namespace QM::SDK
{
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK

namespace QM::Stepper
{

class CVariablesSaxParser;

class CLocalsTreeCtrl : public Win::CWnd, public QM::SDK::IBarWnd, public IStepperVariablesWnd
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;
    static constexpr Win::COLORREF kChanged = Win::RGB(255, 0, 0);
    static constexpr Win::COLORREF kUnchanged = Win::RGB(0, 0, 0);

    // The reader is not owned; its current variables are what reference rows refer to.
    explicit CLocalsTreeCtrl(CVariablesSaxParser* pReader);
    ~CLocalsTreeCtrl() override;

    using Win::CWnd::Create;
    // IBarWnd: the debugger component owns the object, so Release only lets the window go.
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // Merges the variables into the shown tree (only read; the caller keeps it); none empties
    // the window.
    void ShowVariables(const tree<CPhpVariable>* pVariables) override;
    // Carries out a merge: removals, the values and colours of pairs, then the additions.
    virtual void ApplyChanges(const SVariableTreeChanges& changes);
    // Copies the children of a node of another tree under a shown node, at their sorted places.
    virtual void InsertChildren(tree<CPhpVariable>::iterator source, CVariableSigTree::iterator target);
    // Kept free for a derived window; does nothing here.
    virtual void Reserved(int) {}
    void ClearVariables() override;
    // Once, when the main frame builds its context menus: the menu with "Copy".
    void CreateContextMenu(QM::SDK::IContextMenuManager* pManager) override;

    CVariableSigTree& GetShownVariables() { return *m_pShown; }
    CVariableTreeCtrl& GetTreeCtrl() { return m_control; }
    CSeraitedVarsManager& GetReferenceManager() { return m_references; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }

    int m_nValid = kValid;

protected:
    int OnCreate() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;

private:
    // Before the control, which must go before the tree it shows.
    std::unique_ptr<CVariableSigTree> m_pShown;
    CVariableTreeCtrl m_control;
    Win::CImageList m_images;
    // The first picture of the list, as the copy command shows it.
    Win::HICON m_hCopyIcon = nullptr;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    CSeraitedVarsManager m_references;
    boost::signals2::scoped_connection m_expanding;
    CVariablesSaxParser* m_pReader;
};

} // namespace QM::Stepper
