#pragma once
// The window of the "Watch" bar: the names the developer follows while a script is stopped. A
// watch shows the value, type and members of the variable of that name in the frame the
// debugger shows, taken from the stop report; nothing is asked of the engine. The window keeps
// two trees: the watch list, which the tree list shows and the user edits, and a copy of the
// frame's variables, which follows the frame from stop to stop and which every evaluation
// compares the watch list against. Values that changed at the last evaluation are marked red.

#include "Stepper/Components/StepperControlsManager/StepperParts.h"
#include "Stepper/Components/VarKit/SeraitedVarsManager.h"
#include "Stepper/Components/VarKit/VariableTreeMerge.h"

#include "Interface/SDK/IBarWnd.h"
#include "Interface/SDK/IWatchCtrl.h"
#include "Win/Gui/Image.h"
#include "Win/Gui/Wnd.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IContextMenu;
class IContextMenuManager;
} // namespace QM::SDK

namespace QM::Stepper
{

class CVariablesSaxParser;

// The window's command pictures among the module's bitmaps ("Copy" shares the Locals window's).
constexpr Win::UINT IDB_REMOVE = 4051;
constexpr Win::UINT IDB_PASTE = 4052;

// References ("SERIATED" records) of the watch window: they are filled in the variables copy,
// never in the watch list, at the place of the watch item (its twin); the next evaluation brings
// the members over.
class CWatchSeraitedVarsManager : public CSeraitedVarsManager
{
public:
    explicit CWatchSeraitedVarsManager(CVariablesSaxParser* pSource) : CSeraitedVarsManager(pSource) {}

    // The base's tree is the variables copy and its control the tree list; the watch list is
    // what the tree list shows.
    void SetWatchList(CVariableSigTree* pWatch) { m_pWatch = pWatch; }

    // The copy item at the watch item's place: the names from the item up to its top-level
    // ancestor, followed down the copy through the first sibling of each name. None when a level
    // has no such name.
    iterator FindTwin(iterator watchItem) const;
    // A watch item that is a reference: its twin gets the members of the record it refers to.
    void ExpandReference(iterator watchItem) override;
    // After a stop: every open reference of the tree list is filled again in the copy.
    void ReexpandReferences() override;
    // A watch shows its variable's members at once, a reference's too: the twin of each
    // top-level watch that is a reference gets the members of the record it names (the watches
    // are the user's few; what their members refer to waits to be opened).
    void FillWatchedReferences();

private:
    CVariableSigTree* m_pWatch = nullptr;
};

class CWatchCtrl : public Win::CWnd,
                   public QM::SDK::IBarWnd,
                   public QM::SDK::IWatchCtrl,
                   public IStepperVariablesWnd
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;
    // The change marks: red for a value that changed at the last evaluation, black otherwise. The
    // list draws them on nested items only.
    static constexpr Win::COLORREF kChanged = 255;
    static constexpr Win::COLORREF kUnchanged = 0;
    // The Locals window's options with the editable bit: names are typed in the list.
    static constexpr unsigned kWatchTreeFlags = kVariableTreeFlags | TCF_EDITABLE;

    // The reader is not owned; its current variables are what references refer to.
    explicit CWatchCtrl(CVariablesSaxParser* pParser);
    ~CWatchCtrl() override;
    CWatchCtrl(const CWatchCtrl&) = delete;
    CWatchCtrl& operator=(const CWatchCtrl&) = delete;

    // The frame's variables (only read; the caller keeps them) merged into the copy, then the
    // watches evaluated; none empties the watch list and the copy.
    void ShowVariables(const tree<CPhpVariable>* pVariables) override;
    // The end of a debug session: the copy emptied, every watch keeps its last value.
    virtual void Clear();
    // Once, when the main frame builds its context menus: "Copy", "Delete" and "Paste".
    virtual void InitContextMenu(QM::SDK::IContextMenuManager* pManager);

    using Win::CWnd::Create;
    // IBarWnd: the debugger component owns the object, so Release only lets the window go.
    void Release() override;
    Win::BOOL Create(Win::CWnd* pParent) override;
    void Move(int nLeft, int nTop, int nRight, int nBottom) override;

    // IWatchCtrl: a new watch of that name, evaluated at once.
    void AddWatch(const std::wstring& sExpression) override;

    // IStepperVariablesWnd, as the controls manager calls it.
    void ClearVariables() override { Clear(); }
    void CreateContextMenu(QM::SDK::IContextMenuManager* pManager) override { InitContextMenu(pManager); }

    // The watch list against the copy: watched names take their variables' values and members.
    void Evaluate();
    // The tree list wrote an edited name into the item: it starts afresh under the new name.
    void OnItemReplaced(CVariableSigTree::iterator item);
    // Before a row opens: a reference is filled first.
    void OnItemExpanded(CVariableSigTree::iterator item, int nColumn, int nMode);
    // The clipboard's text as one new watch, taken as it stands ("Paste").
    void PasteWatch();

    // Null until the window is created.
    CVariableSigTree* GetWatchList() const { return m_pWatch.get(); }
    CVariableSigTree& GetVariablesCopy() { return m_variables; }
    CVariableTreeCtrl& GetTreeCtrl() { return m_control; }
    CWatchSeraitedVarsManager& GetReferenceManager() { return m_references; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }
    bool IsBusy() const { return m_nBusy != 0; }

    int m_nValid = kValid;

protected:
    int OnCreate() override;
    void OnSize(Win::UINT nType, int cx, int cy) override;
    void OnSetFocus(Win::CWnd* pOldWnd) override;
    void OnContextMenu(Win::CWnd* pWnd, Win::POINT pt) override;

private:
    // The copy after a stop: removals, the values of pairs, then the additions with their
    // subtrees; then the open references are filled again.
    void ApplyToCopy(const SVariableTreeChanges& changes);
    // Lays the list out and paints it afresh.
    void Refresh();

    CWatchSeraitedVarsManager m_references;
    CVariablesSaxParser* m_pParser;
    // Made with the window; the tree list shows it, so the list goes first.
    std::unique_ptr<CVariableSigTree> m_pWatch;
    CVariableSigTree m_variables;
    CVariableTreeCtrl m_control;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    Win::CImageList m_images;
    // The pictures of the three commands, in the order of the menu.
    std::vector<Win::HICON> m_aIcons;
    int m_nBusy = 0;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
};

} // namespace QM::Stepper
