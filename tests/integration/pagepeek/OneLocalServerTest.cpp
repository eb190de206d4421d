// One local PHP server per folder in the running program: the preview of a PHP page and "View In
// Browser" by the web server (Alt+F2) of a page of the same folder meet the same server, one
// process on one port.

#include "Lib/localserver/LocalPhpServer.h"
#include "PagePeek/components/Ui/WebBrowserView.h"
#include "Quillmere/Browsers/ViewInBrowser.h"
#include "Win/File.h"
#include "tests/integration/pagepeek/PagePeekHost.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <string>
#include <vector>

namespace
{

using namespace PagePeekTest;
using QM::PagePeek::CFrameStorage;

// The processes whose command line runs PHP's built-in server for the folder.
int CountServersOf(const std::string& sFolder)
{
    int nCount = 0;
    DIR* pProc = ::opendir("/proc");
    if (!pProc)
        return -1;
    while (const dirent* pEntry = ::readdir(pProc))
    {
        const std::string sName = pEntry->d_name;
        if (sName.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in("/proc/" + sName + "/cmdline", std::ios::binary);
        std::vector<std::string> aArgs;
        for (std::string sArg; std::getline(in, sArg, '\0');)
            aArgs.push_back(sArg);
        bool bServer = false, bFolder = false;
        for (std::size_t i = 0; i + 1 < aArgs.size(); ++i)
        {
            bServer = bServer || aArgs[i] == "-S";
            bFolder = bFolder || (aArgs[i] == "-t" && aArgs[i + 1] == sFolder);
        }
        if (bServer && bFolder)
            ++nCount;
    }
    ::closedir(pProc);
    return nCount;
}

class OneLocalServerHost : public CPreviewFixture
{
};

TEST_F(OneLocalServerHost, ThePreviewAndViewInBrowserOfOneFolderShareOneServer)
{
    CFrameStorage* pStorage = OpenPage(L"index.php", "<?php echo 'one';\n");
    ASSERT_NE(pStorage, nullptr);
    QM::PagePeek::CWebBrowserView* pBrowser = ShowPreview(pStorage, L"index.php");
    ASSERT_NE(pBrowser, nullptr);
    const std::wstring sPreviewed = pBrowser->GetLocationUrl();
    ASSERT_EQ(sPreviewed.rfind(L"http://127.0.0.1:", 0), 0u) << Win::ToOsPath(sPreviewed);
    const std::string sFolder = Win::ToOsPath(m_folder.W());
    EXPECT_EQ(CountServersOf(sFolder), 1);

    // The preview asks the program's servers, which "View In Browser" asks too.
    QM::Base::ILocalPhpServers* pShared = QM::Base::FindSharedLocalServers(&DocTest::Host());
    ASSERT_NE(pShared, nullptr);
    EXPECT_EQ(UI()->GetLocalServers(), pShared);
    // The served-address command as the menu makes it, on another page of the folder.
    Open(L"other.php", "<?php echo 'other';\n");
    DocTest::Pump(20);
    QM::Browsers::CViewInBrowserCtrlHttp command(&DocTest::Host(), true, L"Browser", L"true %u", 0, pShared);
    const std::wstring sServed = command.GetUrl();
    EXPECT_EQ(sServed, sPreviewed.substr(0, sPreviewed.rfind(L'/') + 1) + L"other.php");
    EXPECT_EQ(CountServersOf(sFolder), 1) << "a second server for the same folder";
}

} // namespace
