#pragma once
// What the tests of the find component in the running host share: the component as the host
// made it, its commands in the command storage, the menu bar's popups as they show, and
// documents opened as the active one with their selection as positions.

#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/SDK/IView.h"
#include "Quillmere/Components/FindReplComponent/FindReplCmp.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/EditorText.h"
#include "Quillmere/Frame/MainFrame.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/tests/MenuBar.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <string>
#include <utility>
#include <vector>

namespace FindHostTest
{

using Range = std::pair<int, int>;

class CFindHostFixture : public DocTest::CDocFixture
{
protected:
    static QM::Find::CFindReplCmp& Component()
    {
        auto* p = dynamic_cast<QM::Find::CFindReplCmp*>(
            DocTest::Host().GetComponent(QM::Find::kFindReplComponentName).get());
        EXPECT_NE(p, nullptr) << "the host makes the find component";
        return *p;
    }
    static QM::Find::CFinder& Finder() { return *Component().GetFinder(); }
    static QM::Find::CFindData* Request() { return Finder().GetFindData(); }
    // The command of that class as the command storage keeps it.
    static QM::SDK::ICommand* Command(const std::wstring& sName)
    {
        for (QM::SDK::ICommand* pCmd : DocTest::Host().GetMainFrame()->GetCommandsStorage()->GetCommands())
            if (pCmd->GetCommandName() == sName)
                return pCmd;
        return nullptr;
    }
    static void CloseEverything()
    {
        DocTest::CloseAllDocuments();
        DocTest::Pump(10);
    }
    CQuillmereDoc* OpenActive(const std::wstring& sName, const std::string& sText)
    {
        CQuillmereDoc* pDoc = Open(sName, sText);
        if (pDoc)
        {
            static_cast<QM::SDK::IView*>(DocTest::ViewOf(pDoc))->Activate(false);
            DocTest::Pump(10);
        }
        return pDoc;
    }
    static QM::Editor::IViewEdit* EditOf(CQuillmereDoc* pDoc) { return DocTest::ViewOf(pDoc)->GetViewEdit(); }
    static Range Selection(CQuillmereDoc* pDoc)
    {
        Range r;
        QM::Find::EditorText::GetSelection(EditOf(pDoc), r.first, r.second);
        return r;
    }
    // The entries of a popup of the menu bar as it shows now.
    static std::vector<std::wstring> MenuEntries(const QString& sPopup)
    {
        QMenuBar* pBar = HostTest::MenuBarOf(DocTest::Host().GetMainFrame());
        if (!pBar)
            return {L"<no menu bar>"};
        for (QAction* pTop : pBar->actions())
            if (pTop->text() == sPopup && pTop->menu())
            {
                Q_EMIT pTop->menu()->aboutToShow();
                std::vector<std::wstring> a;
                for (QAction* pAction : pTop->menu()->actions())
                    a.push_back(pAction->isSeparator() ? L"-" : pAction->text().toStdWString());
                return a;
            }
        return {L"<no popup>"};
    }
    static void Select(CQuillmereDoc* pDoc, int a, int b)
    {
        QM::Find::EditorText::Select(EditOf(pDoc), a, b, false);
    }
};

} // namespace FindHostTest
