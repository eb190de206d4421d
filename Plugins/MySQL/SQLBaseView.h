#pragma once
// What the two faces of a table (its structure and its rows) share: each is a host view
// (QM::SDK::IView) announced to the components when it first shows, keeps its toolbar in the
// child frame and a context menu of its own, and carries the table selector, a drop-down list on
// its toolbar that switches the table document to another table of its database.
//
// Between two drop-downs the selector holds only the document's current table (with "*" while
// the table waits to be compiled); the full list of the database's tables is read from the
// server when the user opens it, so a long list costs nothing while nobody looks at it.
//
// The views are made by the documents and the host's template by class name.

#include "Interface/SDK/IView.h"
#include "Win/Gui/DocView.h"

#include <string>
#include <string_view>

namespace QM::IBCG
{
class IBCGComboBoxHL;
}
namespace QM::SDK
{
class IApplication;
class IContextMenu;
class IToolBar;
} // namespace QM::SDK

namespace DbDesk
{

class CSQLTableDocument;

class CSQLBaseView : public Win::CView, public QM::SDK::IView
{
public:
    static constexpr Win::UINT kTableSelectorId = 9994;
    // The context menus' images are drawn transparent in RGB(200, 208, 212).
    static constexpr Win::COLORREF kMenuMask = 0x00D4D0C8;

    // A new view of the named class ("CSQLTableView"); null for a name the plug-in lacks.
    static Win::CView* CreateByClassName(std::string_view sClassName);

    CSQLBaseView() = default;
    ~CSQLBaseView() override;

    // The window owns the view.
    void Release() override {}
    // IView
    QM::SDK::IDocument* GetDocument() override;
    void Activate(bool bForce) override;
    void Close() override;
    // QM::Base::CAccessViolation, naming the view's source, when the parent frame is not a
    // live child frame.
    QM::SDK::IChildFrame* GetChildFrame() override;

    void AddTableSelector();
    void ShowToolbar(bool bShow);
    void CreateContextMenu();
    // The drop-down: every table of the database read anew, except those made in the client
    // and not yet created on the server; the current one selected.
    void FillTableSelector();
    void OpenSelectedTable();
    // The current table alone, selected.
    void ResetTableSelector();
    void SelectCurrentTable();
    void OnTableSelectorNotify(int nCode);

    QM::SDK::IToolBar* GetToolbar() const { return m_pToolbar; }
    QM::IBCG::IBCGComboBoxHL* GetTableSelector() const { return m_pTableSelector; }
    QM::SDK::IContextMenu* GetContextMenu() const { return m_pContextMenu; }
    QM::SDK::IApplication* GetApplication() const { return m_pApplication; }
    // The document as a table document; null for another (a query window's).
    CSQLTableDocument* GetTableDocument() const;

protected:
    // The class library's update, then the components hear of the view.
    void OnInitialUpdate() override;
    // At the cursor; nDefaultItem is shown bold (-1: none).
    void ShowContextMenu(int nDefaultItem);
    // Where GetChildFrame's error says the failing call came from.
    virtual int GetSourceLine() const = 0;
    virtual const char* GetSourceFile() const = 0;
    // The frame's window, kept from the first time the view saw it alive: the frame may be gone
    // while the pointer to it remains.
    void NoteParentFrame();

    QM::SDK::IToolBar* m_pToolbar = nullptr;
    QM::IBCG::IBCGComboBoxHL* m_pTableSelector = nullptr;
    int m_bSelectorRefilling = 0;
    QM::SDK::IContextMenu* m_pContextMenu = nullptr;
    QM::SDK::IApplication* m_pApplication = nullptr;

private:
    Win::HWND m_hParentFrame = nullptr;
    bool m_bAnnounced = false;
};

} // namespace DbDesk
