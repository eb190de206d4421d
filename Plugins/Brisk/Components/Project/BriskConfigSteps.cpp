// The creator's last steps: the cookie-validation key and the database settings written into the
// chosen template's configuration, and the database user and database made on the server.

#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/MySqlProvisioner.h"
#include "Lib/pluginkit/Texts.h"
#include "Plugins/Brisk/Components/Project/BriskProjectCreator.h"
#include "Plugins/Brisk/Components/Project/BriskProjectWizard.h"
#include "Win/File.h"

#include <vector>

namespace Brisk
{

namespace
{

using QM::PluginKit::CConfigRewriter;
using QM::PluginKit::EConfigEscape;
using QM::PluginKit::Tr;

std::wstring Literal(const std::wstring& sValue)
{
    return QM::PluginKit::EscapeConfigValue(sValue, EConfigEscape::PhpSingleQuoted);
}

[[noreturn]] void Raise(const std::wstring& sText, int nLine, const char* pszFile)
{
    throw CBriskProjectExeption(sText, nLine, pszFile);
}

// "Can't correct <file>: " and the reason.
[[noreturn]] void CannotCorrect(const std::wstring& sPath, const std::wstring& sWhy, int nLine)
{
    std::wstring sText = Tr("Can't correct %1: %2");
    if (const std::size_t n = sText.find(L"%1"); n != std::wstring::npos)
        sText.replace(n, 2, sPath);
    if (const std::size_t n = sText.find(L"%2"); n != std::wstring::npos)
        sText.replace(n, 2, sWhy);
    Raise(sText, nLine, __FILE__);
}

// Rewrites the file or raises, naming it: a file that is missing or cannot be read leaves the
// configuration without the values the user asked for, so the creation fails.
void RewriteOrRaise(const CConfigRewriter& rewriter, const std::wstring& sPath)
{
    if (!Win::IsFile(sPath))
        CannotCorrect(sPath, Tr("can't open file"), __LINE__);
    std::wstring sWhy;
    if (!rewriter.Rewrite(sPath, &sWhy))
        CannotCorrect(sPath, sWhy, __LINE__);
}

QM::PluginKit::SMySqlTexts MySqlTexts()
{
    QM::PluginKit::SMySqlTexts texts;
    texts.sConnectFailed = L"MyCQL connection failed:: ";
    texts.sGrantFailed = L"Grant error:: ";
    texts.sCreateDatabaseFailed = L"Create database error:: ";
    texts.fnRaise = &Raise;
    return texts;
}

bool Contains(const std::wstring& sLine, const wchar_t* pszText)
{
    return sLine.find(pszText) != std::wstring::npos;
}

} // namespace

void CBriskProjectCreator::WriteCookieKey(const std::wstring& sFolder) const
{
    CConfigRewriter rewriter;
    rewriter.SetValue(L"key", m_pWizard->GetSecretKey(), EConfigEscape::PhpSingleQuoted);
    rewriter.AddRule(L"'cookieValidationKey' => '", L"\t\t\t'cookieValidationKey' => '{key}',", true);
    RewriteOrRaise(rewriter, CookieKeyFile(sFolder, m_pWizard->GetVersion()));
}

void CBriskProjectCreator::WriteBrisk2DbConfig(const std::wstring& sFolder) const
{
    CConfigRewriter rewriter;
    rewriter.SetValue(L"host", m_pWizard->GetDbHost(), EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"name", m_pWizard->GetDbName(), EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"user", m_pWizard->GetDbUserName(), EConfigEscape::PhpSingleQuoted);
    rewriter.SetValue(L"password", m_pWizard->GetDbPassword(), EConfigEscape::PhpSingleQuoted);
    // A server on another port than the default is reachable only with the port in the source.
    const std::wstring sPort = m_pWizard->GetDbPort();
    rewriter.SetValue(L"port", sPort.empty() ? std::wstring() : L";port=" + sPort, EConfigEscape::PhpSingleQuoted);
    rewriter.AddRule(L"'dsn' => '", L"\t'dsn' => 'mysql:host={host}{port};dbname={name}',", true);
    rewriter.AddRule(L"'username' => '", L"\t'username' => '{user}',", true);
    rewriter.AddRule(L"'password' => '", L"\t'password' => '{password}',", true);
    RewriteOrRaise(rewriter, Brisk2DbFile(sFolder, m_pWizard->GetVersion()));
}

void CBriskProjectCreator::WriteBrisk1DbConfig(const std::wstring& sFolder) const
{
    std::wstring sHost = m_pWizard->GetDbHost();
    if (!m_pWizard->GetDbPort().empty())
        sHost += L":" + m_pWizard->GetDbPort();
    const std::vector<std::wstring> aEntry = {
        L"\t\t'db'=>array(",
        L"\t\t\t'connectionString' => 'mysql:host=" + Literal(sHost) + L";dbname=" + Literal(m_pWizard->GetDbName()) +
            L"',",
        L"\t\t\t'emulatePrepare' => true,",
        L"\t\t\t'username' => '" + Literal(m_pWizard->GetDbUserName()) + L"',",
        L"\t\t\t'password' => '" + Literal(m_pWizard->GetDbPassword()) + L"',",
        // utf8 is MariaDB's three-byte set, in which four-byte characters fail.
        L"\t\t\t'charset' => 'utf8mb4',",
        L"\t\t),"};

    // Every 'db' entry outside a block comment is enclosed in one, from its first line to the
    // first line holding "),", and the new entry follows the first of them. A line that opens a
    // comment counts as opening it even when it closes it again.
    bool bInComment = false, bCommenting = false, bInserted = false;
    CConfigRewriter rewriter;
    rewriter.SetLineWalker(
        [&](const std::wstring& sLine, std::vector<std::wstring>& aOut)
        {
            if (bInComment)
            {
                if (Contains(sLine, L"*/"))
                    bInComment = false;
            }
            else if (Contains(sLine, L"/*"))
                bInComment = true;
            else if (Contains(sLine, L"'db'"))
            {
                aOut.push_back(L"/*");
                bCommenting = true;
            }
            aOut.push_back(sLine);
            if (bCommenting && Contains(sLine, L"),"))
            {
                aOut.push_back(L"*/");
                if (!bInserted)
                    aOut.insert(aOut.end(), aEntry.begin(), aEntry.end());
                bInserted = true;
                bCommenting = false;
            }
        });
    const std::wstring sPath = Brisk1DbFile(sFolder);
    RewriteOrRaise(rewriter, sPath);
    // Without an entry to follow, the file came back as it was, and a site made with a database
    // would lack its settings.
    if (!bInserted)
        CannotCorrect(sPath, Tr("it holds no 'db' entry"), __LINE__);
}

void CBriskProjectCreator::CreateDbUser() const
{
    QM::PluginKit::SMySqlTarget target;
    QM::PluginKit::SFrameworkSiteAnswers answers = QM::PluginKit::DbAnswersOf(m_pApp, *m_pWizard, &target);
    const QM::PluginKit::SPasswordsWiped wiped{answers};
    QM::PluginKit::CreateDbUserAsRoot(target, answers, MySqlTexts());
}

void CBriskProjectCreator::CreateDatabase() const
{
    QM::PluginKit::SMySqlTarget target;
    QM::PluginKit::SFrameworkSiteAnswers answers = QM::PluginKit::DbAnswersOf(m_pApp, *m_pWizard, &target);
    const QM::PluginKit::SPasswordsWiped wiped{answers};
    QM::PluginKit::CreateDatabaseAsUser(target, answers, MySqlTexts());
}

} // namespace Brisk
