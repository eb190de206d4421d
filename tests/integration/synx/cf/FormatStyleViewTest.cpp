// A project's style kept by the running program: the "WordPress" standard chosen on the "Code
// format/Settings" page of the preferences, then Ctrl+Alt+F over a WordPress file in a real view
// leaves the file as it stands, and then re-indents a line typed into it and nothing else.

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Interface/SDK/IView.h"
#include "Lib/testing/WordPressKit.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Preferences/PreferencesDlg.h"
#include "Quillmere/TextDocument/QuillmereDoc.h"
#include "Quillmere/TextDocument/tests/DocHost.h"
#include "Synx/Components/Cf/CFSettingsTab.h"
#include "Win/File.h"

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

class FormatStyleView : public DocTest::CDocFixture
{
protected:
    // Chooses the standard on the settings page as the user does, and closes the dialog with OK.
    void ChooseStandard(const std::wstring& sName)
    {
        bool bChosen = false;
        m_responder.PushHandler(
            [&](const Win::SDialogRequest& request) -> std::optional<Win::SDialogAnswer>
            {
                auto* pDialog = dynamic_cast<QM::SDK::CQMPreferencesDlg*>(request.pDialog);
                auto* pPage = pDialog ? dynamic_cast<QM::SyntaxParser::CCFSettingsTab*>(pDialog->GetCurrentPage())
                                      : nullptr;
                if (!pPage)
                    return std::nullopt;
                QM::SyntaxParser::CTypesCombo& list = pPage->GetStandardList();
                const int nIndex = list.FindStringExact(-1, sName);
                if (auto* pCombo = qobject_cast<QComboBox*>(list.GetWidget()); pCombo && nIndex >= 0)
                {
                    pCombo->setCurrentIndex(nIndex);
                    bChosen = true;
                }
                pDialog->ClickButton(Win::IDOK);
                return std::nullopt;
            });
        DocTest::Host().GetASManager()->ShowPreferences(L"Code format/Settings");
        ASSERT_TRUE(bChosen) << "no standard " << Win::ToUtf8(sName) << " on the page";
        // The frame is the active window again, as it is when the dialog closes on a screen.
        DocTest::Host().GetMainFrame()->GetFrameWnd()->GetWidget()->activateWindow();
    }
    int Option(const wchar_t* szKey) { return DocTest::Host().GetASManager()->GetVariable(szKey)->GetInt(); }
    void PressFormat(CQuillmereDoc* pDoc)
    {
        DocTest::Pump(650); // the command's repeat guard runs out
        QTest::keyClick(DocTest::ViewOf(pDoc)->GetWidget(), Qt::Key_F, Qt::ControlModifier | Qt::AltModifier);
        DocTest::Pump(20);
    }
};

} // namespace

TEST_F(FormatStyleView, WithTheWordPressStandardChosenCtrlAltFLeavesAWordPressFileAsItStands)
{
    QM_NEED_WORDPRESS(folder);
    ChooseStandard(L"WordPress");
    EXPECT_EQ(DocTest::Host().GetRegistryManager()->ReadString(L"cfstandard", L""), L"WordPress");
    EXPECT_EQ(Option(L"cf_space_after_kw"), 1);
    EXPECT_EQ(Option(L"cf_space_instead_tabs"), 0);

    const std::string sPost = Win::ReadWholeFile(Win::FromUtf8((folder / "wp-includes/taxonomy.php").string()));
    ASSERT_GT(sPost.size(), 100000u);
    CQuillmereDoc* pDoc = Open(L"taxonomy.php", sPost);
    ASSERT_NE(pDoc, nullptr);
    DocTest::Pump(100);
    DocTest::ViewOf(pDoc)->SetFocus();
    const std::wstring sOpened = DocTest::TextOf(pDoc);
    PressFormat(pDoc);
    EXPECT_TRUE(DocTest::TextOf(pDoc) == sOpened) << "the format changed the WordPress file";
    EXPECT_FALSE(pDoc->IsModified());

    // A line typed at the file's end, indented as nothing there is: the format takes its blanks
    // off and leaves every other line.
    QM::Editor::IDocBuffer* pBuffer = DocTest::ViewOf(pDoc)->GetViewEdit()->GetDocBuffer();
    const QM::Base::CTextPoint end = pBuffer->End().GetPos();
    DocTest::PutCaret(pDoc, end.x, end.y);
    QTest::keyClicks(DocTest::ViewOf(pDoc)->GetWidget(), QStringLiteral("   $typed = 1;"));
    DocTest::Pump(50);
    ASSERT_EQ(DocTest::TextOf(pDoc), sOpened + L"   $typed = 1;");
    PressFormat(pDoc);
    EXPECT_TRUE(DocTest::TextOf(pDoc) == sOpened + L"$typed = 1;") << "the format changed more than the typed line";
}
