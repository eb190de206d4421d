#pragma once
// The finder in the running host with the frame's "Output" window as its results window: find
// all and replace all over real files in the test's folder and real documents in offscreen
// views, and what the results window then holds.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IDocTemplate.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IOutputWnd.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Searchers/Finder.h"
#include "Quillmere/DocBars/OutputBar.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/View/QuillmereView.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <QTest>

#include <optional>

class CFindAllInHost : public DocTest::CDocFixture
{
protected:
    void SetUp() override
    {
        CDocFixture::SetUp();
        m_previous = Win::SetDialogResponder(
            [this](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                m_aMessages.push_back(request.sText);
                return Win::SDialogAnswer{Win::IDOK, {}};
            });
        m_pFinder = std::make_unique<QM::Find::CFinder>();
        m_pFinder->Init(&DocTest::Host());
        auto* pFrame = dynamic_cast<CMainFrame*>(DocTest::Host().GetMainFrame());
        ASSERT_NE(pFrame, nullptr);
        m_pWindow = pFrame->GetQMOutputBar()->GetOutputWnd();
        Output()->Init(&DocTest::Host(), m_pWindow);
    }
    void TearDown() override
    {
        m_pFinder.reset();
        DocTest::Pump(5);
        if (QM::Base::IsAlive(m_pWindow))
            m_pWindow->Clear();
        Win::SetDialogResponder(m_previous);
        CDocFixture::TearDown();
    }

    QM::Find::CFindOutputMgr* Output() { return m_pFinder->GetOutputManager(); }

    // The request: texts, flags, scope; a folder scope searches the test's folder.
    void Ask(const std::wstring& sFind, int nFlags, int nScope, const std::wstring& sReplace = L"",
             const std::wstring& sMasks = L"*")
    {
        QM::Find::CFindData* pRequest = m_pFinder->GetFindData();
        pRequest->m_findOptions.m_find.Add(sFind);
        pRequest->m_findOptions.m_replace.Add(sReplace);
        pRequest->m_findOptions.SetFlags(nFlags);
        pRequest->m_scopeData.SetScope(nScope);
        pRequest->m_scopeData.m_lookIn.Add(m_folder.W());
        pRequest->m_scopeData.m_fileTypes.Add(sMasks);
    }
    void WriteFile(const std::wstring& sName, const std::string& bytes)
    {
        Win::WriteFileAtomic(File(sName), bytes);
    }

    // Starts find all and waits until its last lines are in the window.
    void FindAllAndWait()
    {
        m_pFinder->FindAll();
        WaitForFindAll();
    }
    void WaitForFindAll()
    {
        ASSERT_TRUE(DocTest::PumpUntil(
            [this] { return !m_pFinder->IsFindAllStarted() && Output()->GetPendingBatches() == 0; }, 60000));
        DocTest::Pump(5);
    }
    std::vector<std::wstring> ReplaceAll()
    {
        m_aMessages.clear();
        m_pFinder->ReplaceAll();
        DocTest::Pump(5);
        return m_aMessages;
    }

    // Types the text, then Enter, as the keyboard would.
    static void TypeLine(CQuillmereView* pView, const std::string& sText)
    {
        DocTest::Type(pView, sText);
        QTest::keyClick(pView->GetWidget(), Qt::Key_Return);
    }

    // Double-clicks a line of the window; the document that came to the front, null for none.
    static CQuillmereDoc* DoubleClick(QM::SDK::IOutputWnd* pWindow, int nLine)
    {
        pWindow->sigLineDoubleClicked(pWindow, nLine);
        DocTest::Pump(10);
        try
        {
            return DocTest::Doc(DocTest::Manager().GetActiveDocument());
        }
        catch (const QM::Base::CException&)
        {
            return nullptr;
        }
    }
    // Where the caret of the document's view is; the test fails when something is selected.
    static int CaretOffset(CQuillmereDoc* pDoc)
    {
        int nStart = 0, nEnd = 0;
        QM::Find::EditorText::GetSelection(DocTest::ViewOf(pDoc)->GetViewEdit(), nStart, nEnd);
        EXPECT_EQ(nStart, nEnd);
        return nStart;
    }

    // Every open document goes, without questions.
    void CloseEverything()
    {
        for (Win::POSITION pos = DocTest::Host().GetFirstDocTemplatePosition(); pos;)
            if (QM::SDK::IDocTemplate* pTemplate = DocTest::Host().GetNextDocTemplate(pos))
                pTemplate->CloseAllDocuments(false);
        DocTest::Pump(10);
    }

    // The window's lines without their paragraph marks, and without the empty last one.
    std::vector<std::wstring> Lines()
    {
        std::vector<std::wstring> a;
        const int n = m_pWindow->GetLineCount();
        for (int i = 0; i + 1 < n; ++i)
        {
            std::wstring s = m_pWindow->GetLine(i);
            if (!s.empty() && s.back() == L'\r')
                s.pop_back();
            a.push_back(s);
        }
        return a;
    }
    std::wstring LastLine()
    {
        const std::vector<std::wstring> a = Lines();
        return a.empty() ? std::wstring() : a.back();
    }

    std::unique_ptr<QM::Find::CFinder> m_pFinder;
    QM::SDK::IOutputWnd* m_pWindow = nullptr;
    std::vector<std::wstring> m_aMessages;
    Win::DialogResponder m_previous;
};
