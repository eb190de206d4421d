// A Tortel site made from start to end in the running program: "Plug&ins" > "Tortel" > "Create
// Project" opens the real New Project dialog, "Empty Tortel Site" runs its three-page wizard in
// the real HTML wizard in the web engine offscreen, played as a user plays it, and the site
// creator works against a MariaDB server the test starts, the loopback TLS fixture server serving
// a stub release, and php's own web server over the web root. At the end the project is open and
// the plug-in takes it for a Tortel project: its PHP documents get the components parser.

#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/RunTool.h"
#include "Plugins/Tortel/TortelComponent.h"
#include "Plugins/Tortel/tests/StubRelease.h"
#include "Quillmere/tests/RunningHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{

QM_RUNNING_HOST("qm_tortel_site_host");

} // namespace

#include "tests/integration/pluginkit/FrameworkSiteHost.h"

namespace
{

const SSiteFramework& Framework()
{
    static const SSiteFramework s_framework{
        L"Tortel Plugin",
        L"CCreateTortwProjectCmd",
        L"Create Empty Tortel Site",
        "TortelData",
        "tortel",
        "2.6.5",
        L"Tortel",
        "Plugins/Tortel/kept",
        [](const std::string& sRoot) { TortelTests::MakeReleaseTree(sRoot, "the stub release", "Tortel"); }};
    return s_framework;
}

CTortelComponent* Plugin()
{
    return dynamic_cast<CTortelComponent*>(Host().Get().GetPlugin(L"Tortel Plugin"));
}

// The Tortel components parsers a document's parse runs.
std::size_t ComponentsParsersOf(QM::SDK::IDocument* pHost)
{
    auto* pParser = dynamic_cast<QM::SyntaxParser::IParserComponent*>(
        Host().Get().GetComponent(L"IParserComponent").get());
    const auto pDocument = pParser && pHost ? pParser->GetSynxDocManager()->GetDocument(pHost) : nullptr;
    return pDocument ? pDocument->GetComponents(L"CTortelComponentsSP").size() : 0;
}

using TortelSite = CFrameworkSiteHost;

// The three pages filled (the security values as proposed), Finish: the progress window's steps,
// the user with its grant, the database in utf8mb4, the proposed salt and seed in core.php and
// the database values in database.php, so that the site served by php -S over app/webroot logs
// in; the project written and open with the release's files, a Tortel project whose PHP
// documents get the components parser.
TEST_F(TortelSite, NewProjectMakesAWorkingSiteThatOpensAsATortelProject)
{
    const std::wstring sName = L"blog";
    std::wstring sSalt, sSeed;
    ASSERT_TRUE(MakeSite(sName,
                         [&]
                         {
                             FillDatabasePages(L"qm_tortel`blog", L"qm_tortelblog");
                             Next();
                             EXPECT_NE(Header().find(L"Security"), std::wstring::npos)
                                 << Win::ToUtf8(Header());
                             sSalt = Value(L"salt");
                             sSeed = Value(L"cipherseed");
                         }))
        << "the wizard's Finish did not end it: " << (m_aQuestions.empty() ? "" : m_aQuestions.back());
    EXPECT_EQ(m_aCaptions, (VS{"Downloading Tortel", "Unpacking files", "Configuring",
                               "Creating database user", "Creating database"}));
    EXPECT_EQ(m_aQuestions, VS{});
    EXPECT_EQ(sSalt.size(), 40u);
    EXPECT_EQ(sSeed.size(), 29u);

    const std::string sGrants = Server().Sql("SHOW GRANTS FOR 'qm_tortelblog'@'" + Server().Address() + "';");
    EXPECT_NE(sGrants.find("GRANT ALL PRIVILEGES ON `qm\\_tortel``blog`.*"), std::string::npos) << sGrants;
    EXPECT_NE(Server().Sql("SHOW CREATE DATABASE `qm_tortel``blog`;").find("utf8mb4"), std::string::npos);
    const std::string sSite = Site(sName);
    EXPECT_EQ(
        QM::Testing::RunTool({L"php", L"-r",
                              Win::FromUtf8(TortelTests::kConfigureStub) +
                                  L"include 'app/config/core.php'; include 'app/config/database.php'; "
                                  L"$c = new DATABASE_CONFIG; echo Configure::$v['Security.salt'], ' ', "
                                  L"Configure::$v['Security.cipherSeed'], ' ', $c->default['password'];"},
                             Win::FromUtf8(sSite)),
        Win::ToUtf8(sSalt + L" " + sSeed + L" " + m_sPassword));
    EXPECT_EQ(QM::Testing::RunTool(
                  {L"curl", L"-s", L"-w", L"%{http_code}", m_web.Url("/blog/app/webroot/index.php")},
                  Win::FromUtf8(sSite)),
              "Tortel site OK\nqm_tortel`blog\n40\n200");

    ExpectProjectOpenWith(sName, "lib/Tortel/Core/Object.php");
    ASSERT_NE(Plugin(), nullptr);
    EXPECT_EQ(Plugin()->GetDocManager().IsFrameworkProject(), 1) << "a Tortel project";
    QM::SDK::IDocument* pCore = Host().Get().GetDocManager()->OpenDocument(
        Win::FromUtf8(sSite + "/app/config/core.php"), nullptr, true);
    ASSERT_NE(pCore, nullptr);
    EXPECT_GE(ComponentsParsersOf(pCore), 1u) << "its PHP documents get the components parser";
}

// Every source unusable: Finish shows "Cannot download Tortel" with each source passed over, one a
// line, and no password; the wizard stays open, and Cancel leaves nothing.
TEST_F(TortelSite, WithEverySourceUnusableFinishNamesEachAndTheWizardStaysOpen)
{
    ExpectFinishRefusedWithEverySourceUnusable(
        [&]
        {
            FillDatabasePages(L"qm_gone", L"qm_goneuser");
            Next();
        },
        L"Security options",
        "Cannot create Tortel project because error:\nCritical error: Cannot download Tortel\n");
}

} // namespace
