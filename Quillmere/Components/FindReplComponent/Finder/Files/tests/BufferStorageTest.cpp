// The storages walk a search's scope over real documents and files in the running host: which
// source each unit gets, a source made anew when the user moves to another view, the fall-back
// to the file when every view is gone, the selection's document, replace all over open and
// closed files, and find all's copies on a worker thread.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/buffer/DocRange.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindData.h"
#include "Quillmere/Components/FindReplComponent/Finder/Files/BufferStorage.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/CurrentVEFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/FileFindText.h"
#include "Quillmere/Components/FindReplComponent/Finder/SearchState.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/View/QuillmereView.h"
#include "Quillmere/Components/FindReplComponent/Finder/FindText/tests/FileSourceSupport.h"
#include "Win/File.h"

#include <sys/stat.h>

#include <thread>

using namespace DocTest;
using namespace QM::Find;

namespace
{

class Storages : public CDocFixture
{
protected:
    void Request(int nScope, const std::wstring& sFolder = {}, const std::wstring& sMasks = {}, int nFlags = 0)
    {
        m_request.m_scopeData.m_nScope = nScope;
        m_request.m_scopeData.m_lookIn.Add(sFolder);
        m_request.m_scopeData.m_fileTypes.Add(sMasks);
        m_request.m_findOptions.m_nFlags = nFlags;
    }
    void Activate(CQuillmereDoc* pDoc)
    {
        static_cast<QM::SDK::IView*>(ViewOf(pDoc))->Activate(false);
        Pump(10);
    }
    void SelectIn(CQuillmereDoc* pDoc, int a, int b)
    {
        QM::Editor::IViewEdit* pEdit = ViewOf(pDoc)->GetViewEdit();
        QM::Editor::IDocBuffer* pBuffer = pEdit->GetDocBuffer();
        pEdit->GetTextProcessor()->GetSelection()->SetSel(
            QM::Editor::SViewRange(*pEdit->GetViewBuffer(), QM::Editor::SDocRange(pBuffer->Begin() + a, pBuffer->Begin() + b)),
            true);
    }
    // What replace all does with each unit: every match replaced, one after the other.
    int ReplaceAll(CBufferStorage& storage, const std::wstring& sFind, const std::wstring& sBy)
    {
        int nCount = 0;
        do
        {
            CFindText* pText = storage.GetCurrentText();
            int nFrom = 0;
            for (size_t nAt = pText->GetText().find(sFind, static_cast<size_t>(nFrom)); nAt != std::wstring::npos;
                 nAt = pText->GetText().find(sFind, static_cast<size_t>(nFrom)))
            {
                pText->Select(static_cast<int>(nAt), static_cast<int>(nAt + sFind.size()));
                pText->Replace(sBy);
                int a = 0;
                pText->GetSelection(a, nFrom);
                ++nCount;
            }
            pText->EndEdit();
        } while (storage.NextFile());
        return nCount;
    }

    CSearchState m_state;
    CFindData m_request{&m_state};
};

} // namespace

TEST_F(Storages, TheCurrentDocumentIsOneUnitOverTheActiveView)
{
    CQuillmereDoc* pDoc = Open(L"one.php", "<?php echo 1;\n");
    CBufferStorage storage;
    Request(kCurrentDocument, L"", L"*.css");
    storage.Init(&Host(), &m_request);
    EXPECT_EQ(storage.GetFileName(), File(L"one.php"));
    auto* pText = dynamic_cast<CCurrentVEFindText*>(storage.GetCurrentText());
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetViewEdit(), ViewOf(pDoc)->GetViewEdit());
    EXPECT_EQ(storage.GetCurrentText(), pText) << "the same view keeps its source";
    EXPECT_FALSE(storage.NextFile());
    EXPECT_THROW(CBufferStorage().Init(&Host(), nullptr), QM::Base::CAccessViolation);
}

TEST_F(Storages, AnotherActiveViewMakesANewSource)
{
    CQuillmereDoc* pFirst = Open(L"first.php", "<?php first();\n");
    CQuillmereDoc* pSecond = Open(L"second.php", "<?php second();\n");
    CBufferStorage storage;
    Request(kCurrentDocument);
    storage.Init(&Host(), &m_request);
    ASSERT_EQ(dynamic_cast<CCurrentVEFindText*>(storage.GetCurrentText())->GetViewEdit(), ViewOf(pSecond)->GetViewEdit());
    Activate(pFirst);
    auto* pNow = dynamic_cast<CCurrentVEFindText*>(storage.GetCurrentText());
    ASSERT_NE(pNow, nullptr);
    EXPECT_EQ(pNow->GetViewEdit(), ViewOf(pFirst)->GetViewEdit());
    EXPECT_EQ(pNow->GetText(), L"<?php first();\n");

    // Other scopes make a fresh source for the same file, which sees the present text.
    CBufferStorage files;
    m_request.m_scopeData.m_nScope = kOpenDocuments;
    files.Init(&Host(), &m_request);
    const std::wstring sName = files.GetFileName();
    CQuillmereDoc* pUnit = Doc(Manager().FindDocument(sName));
    ASSERT_NE(pUnit, nullptr);
    Activate(pUnit);
    const std::wstring sBefore = files.GetCurrentText()->GetText();
    Type(ViewOf(pUnit), "X");
    ASSERT_NE(TextOf(pUnit), sBefore);
    EXPECT_EQ(files.GetCurrentText()->GetText(), sBefore) << "the same view: the same source";
    // After an edit the finder reloads: the source is made anew over the present text.
    EXPECT_EQ(files.Reload()->GetText(), TextOf(pUnit));
    Type(ViewOf(pUnit), "Y");
    Activate(pUnit == pFirst ? pSecond : pFirst);
    EXPECT_EQ(files.GetCurrentText()->GetText(), TextOf(pUnit));
    EXPECT_EQ(files.GetFileName(), sName);
}

TEST_F(Storages, WithEveryDocumentClosedTheCurrentDocumentIsSearchedFromDisk)
{
    Open(L"gone.php", "<?php on disk;\r\n");
    CBufferStorage storage;
    Request(kCurrentDocument);
    storage.Init(&Host(), &m_request);
    Manager().CloseAll()->Close();
    Pump(10);
    ASSERT_EQ(Manager().GetOpenDocumentCount(), 0);
    auto* pText = dynamic_cast<CAppFromDiskFindText*>(storage.GetCurrentText());
    ASSERT_NE(pText, nullptr);
    EXPECT_EQ(pText->GetPath(), File(L"gone.php"));
    EXPECT_EQ(pText->GetText(), L"<?php on disk;\n");
    EXPECT_FALSE(storage.NextFile());
    EXPECT_THROW(storage.GetCurrentText(), CNoBuffer);
}

TEST_F(Storages, TheSelectionIsNamedByItsDocumentAndEndsWhenItCloses)
{
    CQuillmereDoc* pDoc = Open(L"sel.php", "<?php alpha beta gamma;\n");
    SelectIn(pDoc, 6, 16);
    CBufferStorage storage;
    Request(kSelectedText, L"", L"*.css");
    storage.Init(&Host(), &m_request);
    EXPECT_EQ(storage.GetFileName(), File(L"sel.php"));
    auto* pPart = dynamic_cast<CPartOfBuffer*>(storage.GetCurrentText());
    ASSERT_NE(pPart, nullptr);
    EXPECT_EQ(pPart->GetText(), L"alpha beta");
    EXPECT_FALSE(storage.NextFile());

    storage.Init(&Host(), &m_request);
    Manager().CloseAll()->Close();
    Pump(10);
    EXPECT_THROW(storage.GetCurrentText(), CNoBuffer);
    EXPECT_EQ(storage.GetFileName(), File(L"sel.php"));
}

TEST_F(Storages, ReplaceAllEditsTheOpenFileInOneStepAndRewritesTheClosedOnes)
{
    Win::CreateFolder(File(L"site"), false);
    Win::WriteFileAtomic(File(L"site/a.php"), "<?php\r\nfoo(); foo();\r\n");
    Win::WriteFileAtomic(File(L"site/b.php"), "<?php\nfoo();\n");
    Win::WriteFileAtomic(File(L"site/skip.txt"), "foo");
    CQuillmereDoc* pOpen = Open(L"site/c.php", "<?php\nfoo(); // foo\n");
    CClosedBufferStorage storage;
    Request(kCustomFolders, File(L"site"), L"*.php");
    storage.Init(&Host(), &m_request);
    EXPECT_EQ(ReplaceAll(storage, L"foo", L"bar"), 5);
    EXPECT_TRUE(storage.GetWriteFailures().empty());
    EXPECT_EQ(Read(L"site/a.php"), "<?php\r\nbar(); bar();\r\n");
    EXPECT_EQ(Read(L"site/b.php"), "<?php\nbar();\n");
    EXPECT_EQ(Read(L"site/skip.txt"), "foo");
    EXPECT_EQ(Read(L"site/c.php"), "<?php\nfoo(); // foo\n") << "the open one is the user's to save";
    EXPECT_EQ(TextOf(pOpen), L"<?php\nbar(); // bar\n");
    EXPECT_TRUE(pOpen->IsModified());
    EXPECT_THROW(Manager().FindDocument(File(L"site/a.php")), QM::SDK::CNoSuchDocumentException);
    QM::Editor::IViewEdit* pEdit = ViewOf(pOpen)->GetViewEdit();
    pEdit->GetUndoRedo()->Undo(pEdit);
    EXPECT_EQ(TextOf(pOpen), L"<?php\nfoo(); // foo\n");
}

TEST_F(Storages, WithOpenReplacedDocumentEveryFileEndsOpenAndNoneIsWritten)
{
    Win::CreateFolder(File(L"site"), false);
    Win::WriteFileAtomic(File(L"site/a.php"), "<?php\r\nfoo();\r\n");
    Win::WriteFileAtomic(File(L"site/b.php"), "<?php\nfoo();\n");
    CQuillmereDoc* pOpen = Open(L"site/c.php", "<?php\nfoo();\n");
    CClosedBufferStorage storage;
    Request(kCustomFolders, File(L"site"), L"", kOpenReplaced);
    storage.Init(&Host(), &m_request);
    EXPECT_TRUE(storage.GetOpenReplaced());
    EXPECT_EQ(ReplaceAll(storage, L"foo", L"bar"), 3);
    for (const wchar_t* pszName : {L"site/a.php", L"site/b.php", L"site/c.php"})
    {
        CQuillmereDoc* pDoc = Doc(Manager().FindDocument(File(pszName)));
        ASSERT_NE(pDoc, nullptr);
        EXPECT_TRUE(pDoc->IsModified());
        EXPECT_NE(TextOf(pDoc).find(L"bar();"), std::wstring::npos);
    }
    EXPECT_EQ(Read(L"site/a.php"), "<?php\r\nfoo();\r\n");
    EXPECT_EQ(Read(L"site/b.php"), "<?php\nfoo();\n");
    EXPECT_EQ(Read(L"site/c.php"), "<?php\nfoo();\n");
    EXPECT_EQ(TextOf(pOpen), L"<?php\nbar();\n");
}

TEST_F(Storages, AClosedFileThatCannotBeWrittenIsListedAmongTheFailures)
{
    Win::CreateFolder(File(L"site"), false);
    Win::WriteFileAtomic(File(L"site/a.php"), "<?php foo();\n");
    Win::WriteFileAtomic(File(L"site/b.php"), "<?php foo();\n");
    // A folder that takes no new files: a.php is still written in place, b.php not at all.
    ASSERT_EQ(::chmod(m_folder.Path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((m_folder.Path() + "/site/a.php").c_str(), 0666), 0);
    ASSERT_EQ(::chmod((m_folder.Path() + "/site/b.php").c_str(), 0444), 0);
    ASSERT_EQ(::chmod((m_folder.Path() + "/site").c_str(), 0555), 0);
    const int nResult = FileSourceTest::RunAsNobody(
        [&]
        {
            CClosedBufferStorage storage;
            Request(kCustomFolders, File(L"site"));
            storage.Init(&Host(), &m_request);
            if (ReplaceAll(storage, L"foo", L"bar") != 2)
                return 1;
            const auto& aFailures = storage.GetWriteFailures();
            if (aFailures.size() != 1 || aFailures[0].sPath != File(L"site/b.php"))
                return 2;
            return aFailures[0].sReason.find(File(L"site/b.php")) != std::wstring::npos ? 0 : 3;
        });
    ::chmod((m_folder.Path() + "/site").c_str(), 0755);
    EXPECT_EQ(nResult, 0);
    EXPECT_EQ(Read(L"site/a.php"), "<?php bar();\n");
    EXPECT_EQ(Read(L"site/b.php"), "<?php foo();\n");
}

TEST_F(Storages, FindAllOnAWorkerThreadReadsCopiesAndNeverAView)
{
    Win::CreateFolder(File(L"site"), false);
    CQuillmereDoc* pFirst = Open(L"site/a.php", "<?php\nfoo(1);\n");
    CQuillmereDoc* pSecond = Open(L"site/b.php", "<?php\nfoo(2); foo(3);\n");
    Type(ViewOf(pSecond), "xfoo ");
    Win::WriteFileAtomic(File(L"site/c.php"), "<?php\r\nfoo(4);\r\n");
    SelectIn(pFirst, 1, 3);

    CClosedBufferStorageForThread storage;
    Request(kCustomFolders, File(L"site"), L"*.php");
    storage.Init(&Host(), &m_request);
    // Edits after the start are not seen: the run reads what Init copied.
    Type(ViewOf(pSecond), "foo ");
    auto selectionOf = [](CQuillmereDoc* pDoc)
    {
        const QM::Editor::SDocRange range =
            ViewOf(pDoc)->GetViewEdit()->GetTextProcessor()->GetSelection()->GetSel().GetDocRange();
        return std::make_pair(range.begin.GetPos(), range.end.GetPos());
    };
    const auto firstBefore = selectionOf(pFirst);
    const auto secondBefore = selectionOf(pSecond);
    struct SUnit
    {
        std::wstring sName;
        bool bCopy;
        int nMatches;
    };
    std::vector<SUnit> aUnits;
    std::thread worker(
        [&]
        {
            do
            {
                CFindText* pText = storage.GetCurrentText();
                int nMatches = 0;
                for (size_t nAt = pText->GetText().find(L"foo"); nAt != std::wstring::npos; nAt = pText->GetText().find(L"foo", nAt + 1))
                {
                    pText->Select(static_cast<int>(nAt), static_cast<int>(nAt) + 3);
                    pText->GetLineCol(static_cast<int>(nAt));
                    ++nMatches;
                }
                aUnits.push_back({storage.GetFileName(), dynamic_cast<CAppFindTextInThread*>(pText) != nullptr, nMatches});
            } while (storage.NextFile());
        });
    worker.join();
    std::sort(aUnits.begin(), aUnits.end(), [](const SUnit& a, const SUnit& b) { return a.sName < b.sName; });
    ASSERT_EQ(aUnits.size(), 3u);
    EXPECT_EQ(aUnits[0].sName, File(L"site/a.php"));
    EXPECT_TRUE(aUnits[0].bCopy);
    EXPECT_EQ(aUnits[0].nMatches, 1);
    EXPECT_TRUE(aUnits[1].bCopy);
    EXPECT_EQ(aUnits[1].nMatches, 3) << "the text at Init, with the typed comment and not what came after";
    EXPECT_FALSE(aUnits[2].bCopy);
    EXPECT_EQ(aUnits[2].nMatches, 1);
    EXPECT_EQ(selectionOf(pFirst), firstBefore);
    EXPECT_EQ(selectionOf(pSecond), secondBefore);
    EXPECT_EQ(Host().GetActiveViewEdit(), ViewOf(pSecond)->GetViewEdit());
}
