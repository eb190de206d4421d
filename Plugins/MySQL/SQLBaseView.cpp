#include "Plugins/MySQL/SQLBaseView.h"

#include "Interface/Base/Exception.h"
#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IToolBar.h"
#include "Plugins/MySQL/Components/MyDbDesk.h"
#include "Plugins/MySQL/Components/SQLBase.h"
#include "Plugins/MySQL/Components/MySQLDatabase.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/SQLTableView.h"
#include "Win/Gui/Dialog.h"

#include <boost/bind/bind.hpp>

namespace DbDesk
{

Win::CView* CSQLBaseView::CreateByClassName(std::string_view sClassName)
{
    if (sClassName == "CSQLTableView")
        return new CSQLTableView;
    return nullptr;
}

CSQLBaseView::~CSQLBaseView()
{
    // The toolbar goes with the frame; the handler is ours to let go (it does nothing once its
    // control is gone).
    if (m_pTableSelector)
        m_pTableSelector->Release();
}

// IView -------------------------------------------------------------------------------------------

QM::SDK::IDocument* CSQLBaseView::GetDocument()
{
    return dynamic_cast<QM::SDK::IDocument*>(GetDocumentObject());
}

void CSQLBaseView::Activate(bool)
{
    GetChildFrame()->ActivateFrame(Win::SW_SHOW);
    if (IsWindow())
        SetFocus();
}

void CSQLBaseView::Close()
{
    sigViewClosing(this);
    if (Win::CWnd* pFrame = dynamic_cast<Win::CWnd*>(GetChildFrame()))
        pFrame->SendMessage(Win::WM_CLOSE);
}

void CSQLBaseView::NoteParentFrame()
{
    if (!m_hParentFrame && GetParentFrame())
        m_hParentFrame = GetParentFrame()->GetSafeHwnd();
}

QM::SDK::IChildFrame* CSQLBaseView::GetChildFrame()
{
    NoteParentFrame();
    // A frame that has gone leaves its handle without a window: nothing of it is read then.
    Win::CWnd* pWnd = m_hParentFrame ? Win::CWnd::FromHandle(m_hParentFrame) : nullptr;
    auto* pFrame = pWnd && pWnd == GetParentFrame() ? dynamic_cast<QM::SDK::IChildFrame*>(pWnd) : nullptr;
    if (!QM::Base::IsAlive(pFrame))
        throw QM::Base::CAccessViolation(GetSourceLine(), GetSourceFile());
    return pFrame;
}

void CSQLBaseView::OnInitialUpdate()
{
    Win::CView::OnInitialUpdate();
    if (m_bAnnounced || !m_pApplication)
        return;
    m_bAnnounced = true;
    m_pApplication->sigViewCreated(this);
}

// Toolbar and menu --------------------------------------------------------------------------------

void CSQLBaseView::AddTableSelector()
{
    if (!m_pToolbar)
        return;
    m_pTableSelector = m_pToolbar->AddComboBox(kTableSelectorId, Win::RECT{0, 0, 184, 23}, -1, -1, Win::CBS_DROPDOWNLIST, 300);
    if (m_pTableSelector)
    {
        // The view answers the frame's tooltip question with the full name itself.
        m_pTableSelector->SetNoToolTip(1);
        m_pTableSelector->sigControlNotify.connect(
            boost::bind(&CSQLBaseView::OnTableSelectorNotify, this, boost::placeholders::_1));
    }
    m_pToolbar->InsertSeparator(-1);
}

void CSQLBaseView::ShowToolbar(bool bShow)
{
    if (m_pToolbar)
        m_pToolbar->Show(bShow ? 1 : 0);
}

void CSQLBaseView::CreateContextMenu()
{
    QM::SDK::IMainFrame* pMain = GetChildFrame()->GetMainFrame();
    QM::SDK::IContextMenuManager* pManager = pMain ? pMain->GetContextMenuManager() : nullptr;
    if (pManager)
        m_pContextMenu = pManager->CreateContextMenu(0);
}

void CSQLBaseView::ShowContextMenu(int nDefaultItem)
{
    if (!m_pContextMenu)
        return;
    const Win::POINT pt = Win::GetCursorPos();
    m_pContextMenu->Show(pt.x, pt.y, nDefaultItem, kMenuMask);
}

// The selector -----------------------------------------------------------------------------------

CSQLTableDocument* CSQLBaseView::GetTableDocument() const
{
    return dynamic_cast<CSQLTableDocument*>(GetDocumentObject());
}

void CSQLBaseView::OnTableSelectorNotify(int nCode)
{
    if (nCode == QM::IBCG::kComboDropDown)
        FillTableSelector();
    else if (nCode == QM::IBCG::kComboSelEndOk && !m_bSelectorRefilling)
        OpenSelectedTable();
}

void CSQLBaseView::FillTableSelector()
{
    m_bSelectorRefilling = 1;
    struct SDone
    {
        int& b;
        ~SDone() { b = 0; }
    } done{m_bSelectorRefilling};
    if (m_pTableSelector)
        m_pTableSelector->ClearItems();
    CSQLTableDocument* pDocument = GetTableDocument();
    if (!pDocument)
        return;
    const std::wstring sTitle = pDocument->GetTitleText(true);
    CSQLDatabase* pDatabase = nullptr;
    try
    {
        pDatabase = pDocument->FindDatabase();
    }
    catch (const QM::Base::CException& e)
    {
        ShowSQLError(g_hMainWnd, e.GetMessage());
    }
    if (pDatabase)
    {
        try
        {
            // Read when the database has not listed them yet. A list read before stays: the
            // table objects in it serve the open documents and grids (the tree's refresh reads
            // it anew).
            pDatabase->FetchTables();
        }
        catch (const QM::Base::CException& e)
        {
            ShowSQLError(g_hMainWnd, e.GetMessage());
        }
        for (const CSQLTable* pTable : pDatabase->GetTables())
            if (m_pTableSelector && !pTable->IsNewTable())
                m_pTableSelector->AddItem(pTable->GetName().c_str(), 0);
    }
    if (m_pTableSelector)
        m_pTableSelector->SelectItem(sTitle.c_str());
}

void CSQLBaseView::OpenSelectedTable()
{
    CSQLTableDocument* pDocument = GetTableDocument();
    if (!m_pTableSelector || !pDocument)
        return;
    const std::wstring sTable = m_pTableSelector->GetText();
    if (sTable.empty() || sTable == pDocument->GetTitleText(true))
        return;
    if (!pDocument->OpenTable(sTable))
        // The document stayed on its table: so does the selector.
        ResetTableSelector();
}

void CSQLBaseView::ResetTableSelector()
{
    m_bSelectorRefilling = 1;
    if (m_pTableSelector)
    {
        m_pTableSelector->ClearItems();
        if (CSQLTableDocument* pDocument = GetTableDocument())
        {
            const std::wstring sTitle = pDocument->GetTitleText(true);
            m_pTableSelector->AddItem(sTitle.c_str(), 0);
            m_pTableSelector->SelectItem(sTitle.c_str());
        }
    }
    m_bSelectorRefilling = 0;
    if (m_pToolbar)
        m_pToolbar->Redraw();
}

void CSQLBaseView::SelectCurrentTable()
{
    if (CSQLTableDocument* pDocument = GetTableDocument(); pDocument && m_pTableSelector)
        m_pTableSelector->SelectItem(pDocument->GetTitleText(true).c_str());
}

} // namespace DbDesk
