// Upload on save in the running program: a saved project document goes to the project's
// remote folder through the real remote-folder component (Wanderbox.so) to an FTP server on
// loopback; the messages and the silences of the project settings.

#include "Interface/SDK/IDocument.h"
#include "tests/integration/projectory/RemoteProjectSupport.h"

namespace
{

using namespace ProjectTreeTest;
using QM::Wanderbox::CWanderboxComponent;
using QM::Wanderbox::STransferReport;
namespace fs = std::filesystem;

class UploadOnSave : public RemoteProject
{
protected:
    void SetUp() override
    {
        RemoteProject::SetUp();
        Write(L"css/a.css", "body { color: red }\n");
        Open();
        Connect(L"/up");
        Setting(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
    }

    // Opens and saves the file as the user does; true when a transfer followed. bExpected: the
    // test knows one must, and waits for it as long as it takes.
    bool Save(const std::wstring& sPath, bool bExpected = true)
    {
        QM::SDK::IDocument* pDocument = Host().Get().GetDocManager()->OpenAndShowDocument(sPath, nullptr);
        EXPECT_NE(pDocument, nullptr);
        if (!pDocument)
            return false;
        const std::size_t nBefore = m_aReports.size();
        pDocument->Save();
        return WaitForTransfer(nBefore, bExpected ? 30000 : 1000);
    }
};

TEST_F(UploadOnSave, TheSavedFileGoesBelowTheBaseAndTheProjectDirectory)
{
    const struct
    {
        const wchar_t* pszDir;
        const char* pszRemote;
    } aCases[] = {
        {L"", "up/css/a.css"},
        {L"www\\site", "up/www/site/css/a.css"},
        {L" /htdocs/ ", "up/htdocs/css/a.css"},
    };
    for (const auto& c : aCases)
    {
        Setting(L"PM_FTP_DIR")->SetString(c.pszDir);
        ASSERT_TRUE(Save(Path(L"css/a.css"))) << c.pszRemote;
        EXPECT_EQ(m_aReports.back().Failed(), 0u);
        EXPECT_EQ(Remote(c.pszRemote), "body { color: red }\n") << c.pszRemote;
    }
    EXPECT_TRUE(m_responder.GetRequests().empty()) << "a transfer that went well says nothing";
}

TEST_F(UploadOnSave, OnlyProjectDocumentsGoAndOnlyWhenTheProjectAsks)
{
    // A file beside the project whose path starts with the project folder's text.
    QM::Testing::CTempFolder other("qm_upload_other");
    const std::wstring sSibling = m_sFolder + L"2/x.php";
    Win::CreateFolder(m_sFolder + L"2", true);
    std::ofstream(Win::ToUtf8(sSibling)) << "<?php\n";
    EXPECT_FALSE(Save(sSibling, false));
    const std::wstring sOutside = other.W() + L"/y.php";
    std::ofstream(Win::ToUtf8(sOutside)) << "<?php\n";
    EXPECT_FALSE(Save(sOutside, false));
    EXPECT_TRUE(m_responder.GetRequests().empty()) << "outside the project nothing is said";
    Win::RemoveFolder(m_sFolder + L"2", true);

    // The option off: nothing, not even about a missing connection.
    Setting(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(0);
    Setting(L"PM_FTP_CONNECTION")->SetString(L"");
    EXPECT_FALSE(Save(Path(L"index.php"), false));
    EXPECT_TRUE(m_responder.GetRequests().empty());
    EXPECT_FALSE(fs::exists(m_server.Root() / "up"));
}

TEST_F(UploadOnSave, AConnectionThatIsNoneIsNamedInTheMessage)
{
    for (const auto& c : NoConnections())
    {
        Setting(L"PM_FTP_CONNECTION")->SetString(c.pszConnection);
        m_responder.Push(Win::IDOK);
        EXPECT_FALSE(Save(Path(L"index.php"), false));
        ASSERT_FALSE(m_responder.GetRequests().empty());
        EXPECT_EQ(m_responder.GetRequests().back().sText, c.sMessage);
    }
    EXPECT_FALSE(fs::exists(m_server.Root() / "up"));
}

TEST_F(UploadOnSave, AFailedUploadIsReportedAndTheDocumentStaysSaved)
{
    QM::Wanderbox::SConnection c = m_pComponent->GetConnections().front();
    c.sPassword = L"wrong";
    ASSERT_EQ(m_pComponent->SetConnections({c}), L"");
    Pump();
    Setting(L"PM_FTP_CONNECTION")->SetString(L"site");
    Setting(L"PM_FTP_UPLOAD_ON_SAVE")->SetInt(1);
    m_responder.Push(Win::IDOK);
    ASSERT_TRUE(Save(Path(L"css/a.css")));
    EXPECT_EQ(m_aReports.back().Failed(), 1u);
    ASSERT_EQ(m_responder.GetRequests().size(), 1u);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"0 of 1 entries done, 1 failed"), std::wstring::npos);
    EXPECT_NE(m_responder.GetRequests()[0].sText.find(L"/up/css/a.css"), std::wstring::npos);
    EXPECT_EQ(m_responder.GetRequests()[0].sText.find(L"wrong"), std::wstring::npos);
}

} // namespace
