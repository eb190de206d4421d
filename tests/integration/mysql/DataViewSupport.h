#pragma once
// The rows face of table documents and the query windows of SQL files in the running program,
// over its MariaDB server: the views, their toolbars' commands and the "Output" bar as the
// program made them.
#include "tests/integration/mysql/TableViewSupport.h"

#include "Interface/SDK/IGridControl.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Plugins/MySQL/SQLDataView.h"
#include "Plugins/MySQL/SQLFileDocImpl.h"
#include "Quillmere/DocBars/OutputBar.h"

namespace DbTreeTest
{

using DbDesk::CSQLDataView;
using QM::Testing::PumpUntil;
using DbDesk::CSQLFileDocImpl;

class DataViews : public TableViews
{
protected:
    void SetUp() override
    {
        TableViews::SetUp();
        Registry()->WriteString(L"MySQL", L"Limit", L"");
    }
    void TearDown() override
    {
        Registry()->WriteString(L"MySQL", L"Limit", L"");
        TableViews::TearDown();
    }

    static QM::SDK::IQMRegistryManager* Registry() { return Host().Get().GetRegistryManager(); }

    // A database of the test's own, made by the statements ("%" stands for its name), and the
    // tree's node of it under the label.
    Win::HTREEITEM MakeDatabase(const std::string& sStatements, const std::wstring& sLabel,
                                const std::string& sPrefix = "qm_dataview")
    {
        m_sDb = Server().NewDatabase(sPrefix);
        std::string s;
        for (char c : sStatements)
            s += c == '%' ? m_sDb : std::string(1, c);
        if (!s.empty())
            Root(s);
        return Connect(m_sDb, sLabel);
    }

    // The command of the frame with that caption, as its toolbar placed it; a closed frame's commands
    // are withdrawn (identifier 1) and stay in the storage, and a new frame may get its address.
    static QM::SDK::ICommand* FrameCommand(QM::SDK::IChildFrame* pFrame, const std::wstring& sCaption)
    {
        for (QM::SDK::ICommand* pCmd : Host().Get().GetMainFrame()->GetCommandsStorage()->GetCommands())
            if (QM::Base::IsAlive(pCmd) && pCmd->GetCaption() == sCaption &&
                pCmd->GetOwnerFrame() == reinterpret_cast<std::intptr_t>(pFrame) &&
                pCmd->GetId() != 1)
                return pCmd;
        return nullptr;
    }
    static void Run(QM::SDK::IChildFrame* pFrame, const std::wstring& sCaption)
    {
        QM::SDK::ICommand* pCmd = FrameCommand(pFrame, sCaption);
        ASSERT_NE(pCmd, nullptr) << Win::ToUtf8(sCaption);
        pCmd->Execute(0);
        Pump();
    }

    // The "Output" bar's lines from the n-th on (the window's own line breaks taken off).
    static VS OutputLines(std::size_t nFrom = 0)
    {
        auto* pBar = dynamic_cast<COutputBar*>(Host().Get().GetMainFrame()->GetOutputBar());
        VS aLines;
        if (!pBar || !pBar->GetOutputWnd())
            return aLines;
        QM::SDK::IOutputWnd* pWnd = pBar->GetOutputWnd();
        for (int i = 0; i < pWnd->GetLineCount(); ++i)
        {
            std::wstring sLine = pWnd->GetLine(i);
            if (!sLine.empty() && sLine.back() == L'\r')
                sLine.pop_back();
            if (!sLine.empty())
                aLines.push_back(sLine);
        }
        return nFrom < aLines.size() ? VS(aLines.begin() + std::ptrdiff_t(nFrom), aLines.end()) : VS{};
    }

    std::string m_sDb;
};

} // namespace DbTreeTest
