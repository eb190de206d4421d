// Following links: the editor side with a real document buffer behind a test edit view, the
// desktop side captured instead of launched.

#include "Lib/navigator/PathNavigator.h"

#include "Interface/SDK/IApplication.h"
#include "Lib/testing/FakeTextView.h"
#include "Lib/testing/TempFolder.h"
#include "Lib/testing/TempUserData.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Shell.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

using QM::Editor::Test::SFakeTextView;
using QM::SDK::CFileLink;
using QM::SDK::IDocument;
using VS = std::vector<std::wstring>;

namespace
{

// Logs go to a throw-away data folder, never the developer's.
const auto* g_pUserData = ::testing::AddGlobalTestEnvironment(new QM::Testing::CTempUserData);

// The documents side: files of the registered types are those ending in ".php"; opening one
// gives a document with a standard view over its text (unless told otherwise).
class CFakeDocuments : public QM::SDK::IPathNavigatorDocuments
{
public:
    bool IsKnownFileType(const std::wstring& sPath) override
    {
        return QM::SDK::GetFileExtension(sPath) == L"php";
    }
    IDocument* OpenDocument(const std::wstring& sPath, bool bVisible) override
    {
        m_aOpened.push_back(sPath + (bVisible ? L" visible" : L" hidden"));
        if (m_bGiveNoDocument)
            return nullptr;
        m_pDocument = std::make_unique<SFakeTextView>(Win::FromUtf8(Win::ReadWholeFile(sPath)));
        m_pActive = &m_pDocument->view;
        // The navigator only hands the document back here; a stand-in address will do until
        // documents exist.
        return reinterpret_cast<IDocument*>(m_pDocument.get());
    }
    QM::Editor::IViewEdit* GetStandardViewEdit(IDocument* pDocument) override
    {
        EXPECT_EQ(reinterpret_cast<SFakeTextView*>(pDocument), m_pDocument.get());
        return m_bStandardView ? &m_pDocument->view : nullptr;
    }
    QM::Editor::IViewEdit* GetActiveViewEdit() override
    {
        if (!m_pActive)
            throw QM::SDK::CNoSuchActiveViewEditException();
        return m_pActive;
    }

    std::string Caret() const
    {
        const auto& sel = m_pDocument->view.m_sel;
        return QM::Editor::Test::PosOf(sel.begin) + QM::Editor::Test::PosOf(sel.end);
    }

    VS m_aOpened;
    std::unique_ptr<SFakeTextView> m_pDocument;
    QM::Editor::Test::CFakeViewEdit* m_pActive = nullptr;
    bool m_bGiveNoDocument = false;
    bool m_bStandardView = true;
};

class PathNavigatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_previous = Win::SetShellLauncher(
            [this](const std::wstring& sVerb, const std::wstring& sTarget)
            {
                m_aShell.push_back(sVerb + L" " + sTarget);
                return true;
            });
        m_pNavigator = new QM::SDK::CPathNavigator(nullptr);
        m_pNavigator->SetDocuments(&m_documents);
    }
    void TearDown() override
    {
        m_pNavigator->Release();
        Win::SetShellLauncher(m_previous);
    }

    std::wstring File(const std::wstring& sName, const std::string& sText, mode_t nMode = 0644)
    {
        const std::wstring sPath = m_sFolder + L"/" + sName;
        Win::WriteFileAtomic(sPath, sText);
        ::chmod(Win::ToUtf8(sPath).c_str(), nMode);
        return sPath;
    }
    int Go(const std::wstring& sPath, int nLine = -1, int nColumn = -1, const std::wstring& sAnchor = L"",
           int bActivate = 1)
    {
        return m_pNavigator->Navigate(CFileLink{sPath, sAnchor, 0, nLine, nColumn}, bActivate);
    }

    QM::Testing::CTempFolder m_temp{"qm_navigator"};
    std::wstring m_sFolder = m_temp.W();
    Win::ShellLauncher m_previous;
    VS m_aShell;
    CFakeDocuments m_documents;
    QM::SDK::CPathNavigator* m_pNavigator = nullptr;
};

const std::string kText = "<?php\n"
                          "// one\n"
                          "// two\n"
                          "$a = \"first\";\n"
                          "$b = \"second\";\n"
                          "function f() {}\n"
                          "?>\n";

} // namespace

TEST(GetFileExtensionTest, ExtensionTable)
{
    const std::pair<std::wstring, std::wstring> aCases[] = {
        {L"C:\\dir\\file.php", L"php"},
        {L"C:\\dir.old\\file", L""}, // the separator follows the dot
        {L"file.php", L"php"},       // a bare name has an extension too
        {L"a/b.c", L"c"},
        {L"/srv/a.b/c", L""},
        {L"/srv/site/x.tar.gz", L"gz"},
        {L"README", L""},
        {L"dir/file.", L""},
        {L"", L""},
    };
    for (const auto& [sPath, sExtension] : aCases)
        EXPECT_EQ(QM::SDK::GetFileExtension(sPath), sExtension) << Win::ToUtf8(sPath);
}

TEST(MultiByteToWideTest, CodePagesCountsAndTerminators)
{
    EXPECT_EQ(QM::SDK::MultiByteToWide("\xC0\xE1\xE2", 1251, -1), L"\u0410\u0431\u0432");
    EXPECT_EQ(QM::SDK::MultiByteToWide("caf\xC3\xA9", 65001, -1), L"caf\u00e9");
    EXPECT_EQ(QM::SDK::MultiByteToWide("caf\xC3\xA9", 0, -1), L"caf\u00e9"); // the ANSI page: UTF-8 here
    // A count takes that many bytes; the result ends at its first NUL either way.
    EXPECT_EQ(QM::SDK::MultiByteToWide("abcdef", 1252, 3), L"abc");
    EXPECT_EQ(QM::SDK::MultiByteToWide(std::string("ab\0cd", 5), 1252, 5), L"ab");
    EXPECT_EQ(QM::SDK::MultiByteToWide(std::string("ab\0cd", 5), 1252, -1), L"ab");
    EXPECT_EQ(QM::SDK::MultiByteToWide("abc", 1252, 100), L"abc");
    EXPECT_EQ(QM::SDK::MultiByteToWide("abc", 1252, 0), L"");
    // A page that cannot be converted gives nothing.
    EXPECT_EQ(QM::SDK::MultiByteToWide("abc", 12345, -1), L"");
    EXPECT_EQ(QM::SDK::MultiByteToWide("abc", -1, -1), L"");
}

TEST_F(PathNavigatorTest, WhatIsNotAnEditorFileGoesToTheDesktopOrNowhere)
{
    // Not of a registered type and not there: nothing is opened.
    EXPECT_EQ(Go(m_sFolder + L"/missing.txt"), 0);
    // Not of a registered type but there: the desktop opens it, as it opens a folder.
    const std::wstring sText = File(L"notes.txt", "hello");
    EXPECT_EQ(Go(sText), 1);
    EXPECT_EQ(Go(m_sFolder), 1);
    // Of a registered type but missing: neither the editor nor the desktop.
    EXPECT_EQ(Go(m_sFolder + L"/missing.php"), 0);
    EXPECT_EQ(m_aShell, (VS{L"open " + sText, L"open " + m_sFolder}));
    EXPECT_TRUE(m_documents.m_aOpened.empty());

    // Outside addresses go to the desktop as they are, whatever it answers.
    m_pNavigator->Navigate(CFileLink{L"https://example.org/a?b=c", L"", 1, -1, -1}, 1);
    EXPECT_EQ(m_aShell.back(), L"open https://example.org/a?b=c");
}

TEST_F(PathNavigatorTest, TheDesktopIsNeverAskedToRunAnything)
{
    const std::wstring aRefused[] = {
        File(L"launcher.desktop", "[Desktop Entry]\nExec=true\n"),
        File(L"tool",
             "\x7f"
             "ELF",
             0755),
        File(L"plain-looking.txt", "#!/bin/sh\ntrue\n"),
        File(L"setup.sh", "true\n"),
    };
    for (const std::wstring& sPath : aRefused)
    {
        EXPECT_EQ(Go(sPath), 1) << Win::ToUtf8(sPath);
        EXPECT_EQ(m_pNavigator->Navigate(CFileLink{sPath, L"", 1, -1, -1}, 1), 1);
    }
    // Also when named by a "file:" address, escapes and all.
    m_pNavigator->Navigate(CFileLink{L"file://" + m_sFolder + L"/launcher%2Edesktop", L"", 1, -1, -1}, 1);
    EXPECT_TRUE(m_aShell.empty());
    const std::string sLog = QM::Testing::CTempUserData::Log();
    EXPECT_NE(sLog.find("launcher.desktop is a script, program or desktop entry"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("tool is an executable file"), std::string::npos) << sLog;
    EXPECT_NE(sLog.find("plain-looking.txt is a script"), std::string::npos) << sLog;
}

TEST_F(PathNavigatorTest, ALineAndColumnPutTheCaretThere)
{
    const std::wstring sPath = File(L"page.php", kText);
    EXPECT_EQ(Go(sPath, 5, -1), 1);
    EXPECT_EQ(m_documents.m_aOpened, VS{sPath + L" visible"});
    EXPECT_EQ(m_pNavigator->GetLastDocument(), reinterpret_cast<IDocument*>(m_documents.m_pDocument.get()));
    // Column -1 is the start of the line; the selection is empty and brought into view.
    EXPECT_EQ(m_documents.Caret(), "(0,5)(0,5)");
    EXPECT_EQ(m_documents.m_pDocument->view.m_nNotifiedSelections, 1);
    EXPECT_EQ(m_documents.m_pDocument->view.m_scrollModes, std::vector<int>{0});

    EXPECT_EQ(Go(sPath, 3, 5), 1);
    EXPECT_EQ(m_documents.Caret(), "(5,3)(5,3)");
    EXPECT_TRUE(m_aShell.empty());
}

TEST_F(PathNavigatorTest, ALineBeyondTheTextOpensTheDocumentAndLeavesTheCaret)
{
    const std::wstring sPath = File(L"page.php", kText);
    for (const int nLine : {8, 500, -7})
    {
        EXPECT_EQ(Go(sPath, nLine, 2), 1) << nLine;
        ASSERT_NE(m_pNavigator->GetLastDocument(), nullptr);
        EXPECT_EQ(m_documents.Caret(), "(0,0)(0,0)");
        EXPECT_EQ(m_documents.m_pDocument->view.m_nNotifiedSelections, 0);
    }
}

TEST_F(PathNavigatorTest, AnAnchorFindsItsQuotedText)
{
    const std::wstring sPath = File(L"page.php", kText);
    // Without a line (or without a standard view) the anchor is looked for after a quote.
    EXPECT_EQ(Go(sPath, -1, -1, L"second"), 1);
    EXPECT_EQ(m_documents.Caret(), "(5,4)(5,4)");
    m_documents.m_bStandardView = false;
    EXPECT_EQ(Go(sPath, 2, 0, L"first"), 1);
    EXPECT_EQ(m_documents.Caret(), "(5,3)(5,3)");
    // Not found: opened, caret left alone.
    EXPECT_EQ(Go(sPath, -1, -1, L"third"), 1);
    EXPECT_EQ(m_documents.Caret(), "(0,0)(0,0)");
    // No anchor: the document shows as it opened (not at the text's first quote).
    EXPECT_EQ(Go(sPath), 1);
    EXPECT_EQ(m_documents.Caret(), "(0,0)(0,0)");
    EXPECT_EQ(m_documents.m_pDocument->view.m_nNotifiedSelections, 0);

    // An anchor with no active edit view: the caller hears of it.
    struct CNoActive : CFakeDocuments
    {
        QM::Editor::IViewEdit* GetActiveViewEdit() override
        {
            throw QM::SDK::CNoSuchActiveViewEditException();
        }
    } noActive;
    noActive.m_bStandardView = false;
    m_pNavigator->SetDocuments(&noActive);
    EXPECT_THROW(Go(sPath, -1, -1, L"first"), QM::SDK::CNoSuchActiveViewEditException);
    m_pNavigator->SetDocuments(&m_documents);
}

TEST_F(PathNavigatorTest, NoDocumentMeansNoPositioningAndZero)
{
    const std::wstring sPath = File(L"page.php", kText);
    ASSERT_EQ(Go(sPath, 1), 1);
    SFakeTextView* pEarlier = m_documents.m_pDocument.get();
    // The document manager gives nothing (a listener vetoed it): the active view, another
    // document's, is left alone.
    m_documents.m_bGiveNoDocument = true;
    EXPECT_EQ(Go(sPath, 5, 0), 0);
    EXPECT_EQ(Go(sPath, -1, -1, L"second"), 0);
    EXPECT_EQ(m_pNavigator->GetLastDocument(), nullptr);
    EXPECT_EQ(m_documents.m_pDocument.get(), pEarlier);
    EXPECT_EQ(m_documents.Caret(), "(0,1)(0,1)");

    // Not activated: opened hidden, not positioned.
    m_documents.m_bGiveNoDocument = false;
    EXPECT_EQ(Go(sPath, 5, 0, L"", 0), 1);
    EXPECT_EQ(m_documents.m_aOpened.back(), sPath + L" hidden");
    EXPECT_EQ(m_documents.Caret(), "(0,0)(0,0)");
}

TEST_F(PathNavigatorTest, WithoutDocumentsNoTypeIsKnown)
{
    const std::wstring sPath = File(L"page.php", kText);
    m_pNavigator->SetDocuments(nullptr);
    // Not an editor file then, and a script: refused by the desktop side.
    EXPECT_EQ(Go(sPath, 5), 1);
    EXPECT_TRUE(m_aShell.empty());
    EXPECT_EQ(Go(m_sFolder + L"/missing.php"), 0);
}
