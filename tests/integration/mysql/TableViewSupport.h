#pragma once
// Table documents opened from the "SQL" bar of the running program, for the tests of their
// views and commands: the document, its frame and its structure view as the program made them.
#include "tests/integration/mysql/DbTreeSupport.h"

#include "Interface/IBCG/IBCGControls.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IChildFrame.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IToolBar.h"
#include "Kit/ListCtrl.h"
#include "Plugins/MySQL/Components/SQLTable.h"
#include "Plugins/MySQL/SQLTableDocument.h"
#include "Plugins/MySQL/SQLTableView.h"
#include "Plugins/MySQL/TableDialogs.h"
#include "Win/Gui/Clipboard.h"

namespace DbTreeTest
{

using DbDesk::CSQLTableDocument;
using DbDesk::CSQLTableView;

class TableViews : public DbTree
{
protected:
    void TearDown() override
    {
        for (QM::SDK::IDocument* p : Host().Get().GetDocManager()->GetDocuments())
            if (auto* pTable = dynamic_cast<CSQLTableDocument*>(p))
            {
                if (pTable->IsNewTable())
                    m_responder.Push(Win::IDYES);
                pTable->Close();
            }
        Pump();
        for (const std::wstring& s : m_aLabels)
            Unregister(s);
        DbTree::TearDown();
    }

    std::string Root(const std::string& s)
    {
        bool bOk = false;
        std::string sOut = Server().Sql(s, &bOk);
        EXPECT_TRUE(bOk) << sOut;
        return sOut;
    }

    // A connection of the label to the database; its database node.
    Win::HTREEITEM Connect(const std::string& sDb, const std::wstring& sLabel)
    {
        Register(Admin(sDb, sLabel));
        m_aLabels.push_back(sLabel);
        Win::HTREEITEM hLabel = Find(nullptr, sLabel);
        EXPECT_NE(hLabel, nullptr);
        return hLabel ? Find(hLabel, Win::FromUtf8(sDb)) : nullptr;
    }

    // Opens the table from the tree as Enter does; the document made for it.
    CSQLTableDocument* Open(Win::HTREEITEM hDb, const std::wstring& sTable)
    {
        Win::HTREEITEM hTable = Find(hDb, sTable);
        EXPECT_NE(hTable, nullptr) << Win::ToUtf8(sTable);
        if (!hTable)
            return nullptr;
        Select(hTable);
        Key(Win::VK_RETURN);
        auto* pDocument = dynamic_cast<CSQLTableDocument*>(Host().Get().GetDocManager()->GetActiveDocument());
        EXPECT_NE(pDocument, nullptr);
        return pDocument && pDocument->GetTableName() == sTable ? pDocument : nullptr;
    }

    static CSQLTableView* ViewOf(CSQLTableDocument* pDocument)
    {
        return pDocument ? pDocument->FindStructureView() : nullptr;
    }

    // The rows of the structure list as the user sees them, one text of six cells each.
    static std::vector<std::wstring> Rows(CSQLTableView* pView)
    {
        std::vector<std::wstring> a;
        Kit::CListCtrl* pList = pView->GetFieldList();
        for (int i = 0; i < pList->GetItemCount(); ++i)
        {
            std::wstring s;
            for (int c = 0; c < 6; ++c)
                s += (c ? L"|" : L"") + pList->GetItemText(i, c);
            a.push_back(s);
        }
        return a;
    }

    // Selects exactly these rows.
    static void SelectRows(CSQLTableView* pView, const std::vector<int>& aRows)
    {
        Kit::CListCtrl* pList = pView->GetFieldList();
        pList->SelectItem(-1);
        for (int nRow : aRows)
            pList->SetItemSelected(nRow, true);
    }

    // The table-name dialog answered with the text (the proposal kept in *pProposed).
    void AnswerName(const std::wstring& sName, std::wstring* pProposed = nullptr)
    {
        m_responder.PushHandler(
            [sName, pProposed](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                Win::CDialog* p = request.pDialog;
                if (!p)
                    return Win::SDialogAnswer{Win::IDCANCEL, {}};
                if (pProposed)
                    *pProposed = p->GetDlgItemText(DbDesk::CRenameTableDlg::kName);
                if (sName.empty())
                    p->ClickButton(Win::IDCANCEL);
                else
                {
                    p->SetDlgItemText(DbDesk::CRenameTableDlg::kName, sName);
                    p->ClickButton(Win::IDOK);
                }
                return std::nullopt;
            });
    }

    std::vector<std::wstring> m_aLabels;
};

} // namespace DbTreeTest
