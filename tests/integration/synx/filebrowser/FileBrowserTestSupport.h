#pragma once
// The "File" bar in the running program: its parser library, editor and project manager loaded
// as a user starts it, offscreen, over a data folder of its own; the bar docked in the main
// frame as the frame's bar step docks it; files in a temporary folder, opened in real views.

#include "tests/integration/synx/PopupEntries.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/PumpUntil.h"
#include "Lib/testing/TempFolder.h"
#include "Quillmere/tests/RunningHost.h"
#include "Synx/Components/FileBrowser/FileBrowserCtrl.h"
#include "Synx/Components/ParserComponent.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Path.h"
#include "Win/Gui/App.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace FileBrowserTest
{

using QM::SyntaxParser::CFileBrowserCtrl;
using QM::SyntaxParser::TTreeItem;
using TItems = CFileBrowserCtrl::TItems;

QM_RUNNING_HOST("qm_filebrowser_host");

using QM::Testing::Pump;
using QM::Testing::PumpUntil;
using QM::Testing::PopupEntries;

inline QM::SyntaxParser::CParserComponent& Parser()
{
    auto p = Host().Get().GetComponent(L"IParserComponent");
    auto* pParser = dynamic_cast<QM::SyntaxParser::CParserComponent*>(p.get());
    EXPECT_NE(pParser, nullptr);
    return *pParser;
}

// The program's bar, docked at the left of the main frame the first time it is asked for.
inline CFileBrowserCtrl& Bar()
{
    auto* pBar = dynamic_cast<CFileBrowserCtrl*>(Parser().GetFileBrowserCtrl());
    EXPECT_NE(pBar, nullptr);
    if (!pBar->IsWindow())
    {
        Host().Get().GetMainFrame()->GetDocBarManager()->CreateBar(L"File", pBar, 0, 0);
        pBar->Move(0, 0, 300, 600);
    }
    return *pBar;
}

inline QM::SDK::IDocManager& Documents()
{
    return *Host().Get().GetDocManager();
}

// The bar makes the entries below a closed entry when it first opens: each closed entry not
// made yet is opened and closed again, so that the outline is read whole and stays as it was.
inline void MakeEveryEntry(TItems::iterator first = Bar().Items().begin())
{
    for (TItems::iterator it = first; it.node; it = TItems::next_sibling(it))
    {
        if (!it->bFilled)
        {
            const bool bOpen = Bar().Control().IsExpanded(it);
            Bar().Control().Expand(it, 2);
            if (!bOpen)
                Bar().Control().Expand(it, 1);
        }
        MakeEveryEntry(TItems::first_child(it));
    }
}

namespace Detail
{
inline void Outline(TItems::iterator first, int nDepth, bool bImages, std::vector<std::wstring>& a)
{
    for (TItems::iterator it = first; it.node; it = TItems::next_sibling(it))
    {
        a.push_back(std::wstring(std::size_t(nDepth) * 2, L' ') + it->sText +
                    (bImages ? L" " + std::to_wstring(it->nImage) : std::wstring()));
        Outline(TItems::first_child(it), nDepth + 1, bImages, a);
    }
}
} // namespace Detail

// The bar's entries, one line each, indented two blanks per level.
inline std::vector<std::wstring> Outline()
{
    MakeEveryEntry();
    std::vector<std::wstring> a;
    Detail::Outline(Bar().Items().begin(), 0, false, a);
    return a;
}

// The same with each entry's image, to tell one outline from another completely.
inline std::vector<std::wstring> OutlineWithImages()
{
    MakeEveryEntry();
    std::vector<std::wstring> a;
    Detail::Outline(Bar().Items().begin(), 0, true, a);
    return a;
}

// The entry with that text at the end of a path of texts, outermost first; 0 when none.
inline TTreeItem Find(const std::vector<std::wstring>& aPath)
{
    MakeEveryEntry();
    TItems::iterator level = Bar().Items().begin();
    TItems::iterator found;
    for (const std::wstring& sText : aPath)
    {
        found = TItems::iterator();
        for (TItems::iterator it = level; it.node; it = TItems::next_sibling(it))
            if (it->sText == sText)
            {
                found = it;
                break;
            }
        if (!found.node)
            return 0;
        level = TItems::first_child(found);
    }
    return CFileBrowserCtrl::HandleOf(found);
}

// The texts of an entry's children.
inline std::vector<std::wstring> Children(TTreeItem hItem)
{
    std::vector<std::wstring> a;
    if (!hItem)
        return a;
    MakeEveryEntry();
    for (TItems::iterator it = TItems::first_child(TItems::iterator(reinterpret_cast<TItems::node_type*>(hItem)));
         it.node; it = TItems::next_sibling(it))
        a.push_back(it->sText);
    return a;
}

inline TItems::iterator It(TTreeItem h)
{
    return TItems::iterator(reinterpret_cast<TItems::node_type*>(h));
}

inline bool IsOpen(TTreeItem h)
{
    return h && Bar().Control().IsExpanded(It(h));
}

class CFileBrowserFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Bar();
        m_sFolder = m_folder.W();
    }
    void TearDown() override
    {
        Documents().CloseAll()->Close();
        Pump();
    }

    std::wstring Write(const std::wstring& sName, const std::string& bytes)
    {
        const std::wstring sPath = m_sFolder + L"/" + sName;
        Win::CreateFolder(sPath.substr(0, sPath.rfind(L'/')), true);
        std::ofstream(Win::ToUtf8(sPath), std::ios::binary) << bytes;
        return sPath;
    }
    static std::shared_ptr<QM::SyntaxParser::ISynxDocument> SynxOf(QM::SDK::IDocument* pDocument)
    {
        return Parser().GetSynxDocManager()->GetDocument(pDocument);
    }
    // Runs fnChange (an edit, an opening) and waits until the document has parsed after it and
    // the bar has heard of it.
    static void AndParsed(QM::SDK::IDocument* pDocument, const std::function<void()>& fnChange)
    {
        bool bParsed = false;
        auto pSynx = SynxOf(pDocument);
        ASSERT_NE(pSynx, nullptr);
        boost::signals2::scoped_connection c =
            pSynx->sigParsed.connect([&](QM::SyntaxParser::ISynxDocument*) { bParsed = true; });
        fnChange();
        ASSERT_TRUE(PumpUntil([&] { return bParsed; }, 5000));
        Pump(20);
    }
    // Opens the file in a view (the bar follows it there) and waits for a parse of all of it.
    QM::SDK::IDocument* OpenParsed(const std::wstring& sPath)
    {
        QM::SDK::IDocument* pDocument = Documents().OpenDocument(sPath, nullptr, true);
        EXPECT_NE(pDocument, nullptr) << Win::ToUtf8(sPath);
        if (!pDocument)
            return nullptr;
        EXPECT_TRUE(PumpUntil([&] { return Win::PathsEqual(Bar().GetDocumentPath(), pDocument->GetPathName()); }));
        AndParsed(pDocument, [&] { SynxOf(pDocument)->Parse(true); });
        return pDocument;
    }
    static QM::Editor::IDocBuffer* Buffer(QM::SDK::IDocument* pDocument)
    {
        auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
        return pStd && pStd->GetActiveView() ? pStd->GetActiveView()->GetViewEdit()->GetDocBuffer() : nullptr;
    }
    // Brings the document's tab forward, as a click on it does.
    static void Show(QM::SDK::IDocument* pDocument)
    {
        auto* pStd = dynamic_cast<QM::SDK::IStandartDocument*>(pDocument);
        ASSERT_TRUE(pStd && pStd->GetActiveView());
        pStd->GetActiveView()->Activate(true);
        ASSERT_TRUE(PumpUntil([&] { return Win::PathsEqual(Bar().GetDocumentPath(), pDocument->GetPathName()); }));
        Pump(20);
    }
    // Inserts text at a position of the document, as typing there does, and waits for the parse.
    static void Type(QM::SDK::IDocument* pDocument, int x, int y, const std::wstring& sText)
    {
        AndParsed(pDocument,
                  [&]
                  {
                      QM::Editor::IDocBuffer* pBuffer = Buffer(pDocument);
                      ASSERT_NE(pBuffer, nullptr);
                      QM::Editor::CTextIterator at = pBuffer->Begin();
                      at.SetPos(x, y);
                      pBuffer->InsertText(at, sText);
                  });
    }
    // Removes the text between two positions and waits for the parse.
    static void Erase(QM::SDK::IDocument* pDocument, int x1, int y1, int x2, int y2)
    {
        AndParsed(pDocument,
                  [&]
                  {
                      QM::Editor::IDocBuffer* pBuffer = Buffer(pDocument);
                      ASSERT_NE(pBuffer, nullptr);
                      QM::Editor::CTextIterator from = pBuffer->Begin();
                      from.SetPos(x1, y1);
                      QM::Editor::CTextIterator to = pBuffer->Begin();
                      to.SetPos(x2, y2);
                      pBuffer->DeleteText(from, to);
                  });
    }
    // The point in the middle of an entry, in the tree's client coordinates.
    static Win::POINT CellCentre(TTreeItem h)
    {
        Bar().Control().Invalidate();
        Pump(10);
        const Win::RECT rc = Bar().Control().GetCellRect(It(h), 0);
        return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }

    QM::Testing::CTempFolder m_folder{"qm_filebrowser"};
    std::wstring m_sFolder;
};

} // namespace FileBrowserTest
