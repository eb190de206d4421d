// The last session in the running program: the snapshot taken when the close begins, what is
// stored, and what the next start reopens (files, encodings, carets, the stored session used
// once, the option, missing files, a file saved under a new name while closing).
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Quillmere/Session/RestoreView.h"
#include "Quillmere/View/QuillmereView.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Encoding/IEncoding.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IPreferenceTab.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IRecentFilesManager.h"
#include "Interface/SDK/IView.h"
#include "Win/CodePage.h"
#include "Win/File.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace DocTest;

namespace
{

QM::SDK::IRecentFilesManager* Recent()
{
    return Host().GetRegistryManager()->GetRecentFilesManager();
}

class RestoreViewTest : public CDocFixture
{
protected:
    void TearDown() override
    {
        Recent()->SaveOpenedFiles({});
        Option()->SetInt(1);
        CDocFixture::TearDown();
    }

    QM::SDK::IDocument* OpenIn(const std::wstring& sName, const std::string& bytes, int nCodePage)
    {
        Win::WriteFileAtomic(File(sName), bytes);
        return Manager().OpenDocument(File(sName), Host().GetEncoding()->GetEncoding(nCodePage), true);
    }
    void CloseAll() { Manager().CloseAll()->Close(); }
    // "Restore last view state at startup", registered as the restore registers it.
    static QM::SDK::IPreferenceVariable* Option()
    {
        QM::SDK::IASManager* pPrefs = Host().GetASManager();
        if (QM::SDK::IPreferenceVariable* pOption = pPrefs->GetVariable(L"qm_restoreview"))
            return pOption;
        return pPrefs->AddCheckBoxVariable(L"qm_restoreview", pPrefs->AddPreferenceTab(L"IDE/General"), 1,
                                           L"Restore last view state at startup", Win::RECT{10, 185, 400, 220});
    }
};

} // namespace

TEST_F(RestoreViewTest, TheNextStartReopensTheFilesWithTheirEncodingsAndCarets)
{
    QM::SDK::IDocument* pRu = OpenIn(L"ru.php", "<?php\n// \xcf\xf0\xe8\n$x = 1;\n", 1251);
    QM::SDK::IDocument* pBe = OpenIn(L"be.php", std::string("\xfe\xff\0<\0?\0p\0h\0p", 12), -1);
    ASSERT_NE(pRu, nullptr);
    ASSERT_NE(pBe, nullptr);
    PutCaret(pRu, 3, 1);

    CRestoreView closing(&Host());
    closing.CollectState();
    const std::vector<QM::SDK::SRecentFileInfo> aSnapshot = closing.GetSnapshot();
    ASSERT_EQ(aSnapshot.size(), 2u);
    EXPECT_EQ(aSnapshot[0].fileName, File(L"ru.php"));
    EXPECT_EQ(aSnapshot[0].encoding, 1251);
    EXPECT_EQ(aSnapshot[0].cursorX, 3);
    EXPECT_EQ(aSnapshot[0].cursorY, 1);
    EXPECT_EQ(aSnapshot[1].encoding, -1);
    CloseAll();
    closing.SaveSession();
    ASSERT_EQ(Recent()->LoadOpenedFiles().size(), 2u);

    CRestoreView starting(&Host());
    starting.RestoreSession(false);
    ASSERT_EQ(Manager().GetOpenDocumentCount(), 2);
    CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"ru.php")));
    ASSERT_NE(pReopened, nullptr);
    EXPECT_EQ(pReopened->GetEncoding()->GetCodePage(), 1251);
    EXPECT_EQ(TextOf(pReopened), L"<?php\n// \u041f\u0440\u0438\n$x = 1;\n");
    EXPECT_EQ(CaretOf(pReopened).x, 3);
    EXPECT_EQ(CaretOf(pReopened).y, 1);
    EXPECT_EQ(Doc(Manager().FindDocument(File(L"be.php")))->GetEncoding()->GetCodePage(), -1);
    // The document active at the close is active again.
    EXPECT_EQ(Manager().GetActiveDocument(), Manager().FindDocument(File(L"be.php")));
    // A stored session is restored once.
    EXPECT_TRUE(Recent()->LoadOpenedFiles().empty());
}

// The caret a file had when the last run ended comes back at the next start wherever it stood,
// clamped to the file when it was shortened on disk meanwhile, and in sight once the main window
// shows (at a start it shows after the files have opened).
TEST_F(RestoreViewTest, TheNextStartPutsTheCaretWhereItWasAndInSight)
{
    const int kMethods = 25; // 310 lines
    struct SCase
    {
        const char* szName;
        QM::Base::CTextPoint caret;
        int nMethodsOnDisk; // the file as rewritten before the start (0: unchanged)
        QM::Base::CTextPoint expected;
    };
    const SCase aCases[] = {
        {"first screen", {3, 11}, 0, {3, 11}},
        {"far down", {1, 200}, 0, {1, 200}},
        {"far down, a blank line", {0, 206}, 0, {0, 206}},
        {"far down, a line's end", {2, 211}, 0, {2, 211}},
        {"the empty last line", {0, 309}, 0, {0, 309}},
        {"past the end of the shortened file", {1, 250}, 10, {0, 129}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.szName);
        CQuillmereDoc* pDoc = Open(L"Catalogue.php", PhpClassSource(kMethods));
        ASSERT_NE(pDoc, nullptr);
        QWidget* pMain = ShowMainWindow(pDoc, 100);
        WalkCaretTo(ViewOf(pDoc), c.caret.x, c.caret.y);
        ASSERT_EQ(CaretOf(pDoc), c.caret);

        CRestoreView closing(&Host());
        closing.CollectState();
        CloseAll();
        closing.SaveSession();
        if (c.nMethodsOnDisk > 0)
            Win::WriteFileAtomic(File(L"Catalogue.php"), PhpClassSource(c.nMethodsOnDisk));

        pMain->hide();
        CRestoreView starting(&Host());
        starting.RestoreSession(false);
        pMain->show();
        Pump(200);
        CQuillmereDoc* pReopened = Doc(Manager().FindDocument(File(L"Catalogue.php")));
        ASSERT_NE(pReopened, nullptr);
        EXPECT_EQ(CaretOf(pReopened), c.expected);
        EXPECT_TRUE(CaretInSight(pReopened));
        CloseAll();
    }
}

TEST_F(RestoreViewTest, OptionOffMissingFilesAndANewNameWhileClosing)
{
    QM::SDK::IDocument* pKept = OpenIn(L"kept.php", "<?php\n", 1252);
    QM::SDK::IDocument* pGone = OpenIn(L"gone.php", "<?php\n", 1252);
    QM::SDK::IDocument* pMoved = OpenIn(L"old.php", "<?php\n", 1252);
    ASSERT_TRUE(pKept && pGone && pMoved);

    CRestoreView closing(&Host());
    closing.CollectState();
    // Saved under a new name while the program closes: remembered under that name.
    m_responder.PushPaths({File(L"new.php")});
    Doc(pMoved)->SaveAs();
    CloseAll();
    closing.SaveSession();
    Win::RemoveFile(File(L"gone.php"));

    // With the option off nothing opens and the stored session waits for a later start.
    Option()->SetInt(0);
    CRestoreView off(&Host());
    off.RestoreSession(false);
    EXPECT_EQ(Manager().GetOpenDocumentCount(), 0);
    EXPECT_EQ(Recent()->LoadOpenedFiles().size(), 3u);

    // On again: the missing file is skipped, the others open, the moved one under its new name.
    Option()->SetInt(1);
    CRestoreView on(&Host());
    on.RestoreSession(true);
    std::vector<std::wstring> aOpen = Manager().GetDocumentPaths();
    std::sort(aOpen.begin(), aOpen.end());
    EXPECT_EQ(aOpen, (std::vector<std::wstring>{File(L"kept.php"), File(L"new.php")}));
    EXPECT_EQ(m_responder.GetUnexpectedCount(), 0);
}
