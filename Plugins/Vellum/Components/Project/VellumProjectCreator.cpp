#include "Plugins/Vellum/Components/Project/VellumProjectCreator.h"

#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IQMRegistryManager.h"
#include "Lib/pluginkit/ConfigDbConnector.h"
#include "Lib/pluginkit/ConfigRewriter.h"
#include "Lib/pluginkit/Download.h"
#include "Lib/pluginkit/FrameworkSiteCreator.h"
#include "Lib/pluginkit/HostSetting.h"
#include "Lib/pluginkit/MySqlModule.h"
#include "Lib/pluginkit/PackageAcquirer.h"
#include "Lib/pluginkit/Texts.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/Digest.h"
#include "Win/File.h"
#include "Win/Gui/MessageBox.h"
#include "Win/Random.h"


#include <crypt.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>

namespace Vellum
{

namespace
{

using QM::PluginKit::Tr;

constexpr const char* kSourceFile = "Components/Project/VellumProjectCreator";
const std::vector<unsigned> kTolerated{1007, 1050, 1062};

[[noreturn]] void Raise(const std::wstring& sText, int nLine)
{
    throw CVellumProjectExeption(sText, nLine, kSourceFile);
}

void Wipe(std::string& s)
{
    explicit_bzero(s.data(), s.size());
    s.clear();
}

void RaiseWithFile(const std::wstring& sText, int nLine, const char*)
{
    Raise(sText, nLine);
}

std::wstring Slashed(const std::wstring& sFolder)
{
    return sFolder.empty() || sFolder.back() == L'/' ? sFolder : sFolder + L'/';
}

QM::SDK::IQMRegistryManager* StoreOf(QM::SDK::IApplication* pApp)
{
    return pApp ? pApp->GetRegistryManager() : nullptr;
}

std::wstring Setting(QM::SDK::IApplication* pApp, const wchar_t* pszName)
{
    QM::SDK::IQMRegistryManager* pStore = StoreOf(pApp);
    return pStore ? pStore->ReadString(kVellumSection, pszName) : std::wstring();
}

void ToOutputBar(QM::SDK::IApplication* pApp, const std::wstring& sText)
{
    QM::Log::CMessageWriter(__FILE__, __LINE__, sText);
    try
    {
        QM::SDK::IMainFrame* pMain = pApp ? pApp->GetMainFrame() : nullptr;
        if (QM::SDK::IOutputBar* pBar = pMain ? pMain->GetOutputBar() : nullptr)
            pBar->AddLine(sText, 0);
    }
    catch (const QM::Base::CException&)
    {
    }
}

// The release's download page as a source: its package link of the release line with the hash
// the page gives after it, the link on the file server over https only.
QM::PluginKit::FArchiveSource PageSource(QM::SDK::IApplication* pApp, bool bRelease25,
                                         const std::wstring& sVersion)
{
    return [pApp, bRelease25, sVersion](std::wstring& sWhy) -> std::optional<QM::PluginKit::SArchiveOffer>
    {
        std::wstring sPage = Setting(pApp, kDownloadPageName);
        if (sPage.empty())
            sPage = kDefaultDownloadPage;
        const QM::PluginKit::SSiteAddress files = QM::PluginKit::ReadHostSetting(
            pApp, kVellumSection, kFileServerName, kDefaultFileServer, L"Vellum");
        const QM::PluginKit::CReleasePageLookup lookup(sPage, VellumPageLinkPattern(bRelease25),
                                                       R"(SHA-?256[^0-9a-f<]*(?:<[^>]*>\s*)*([0-9a-f]{64}))",
                                                       files.sHost, files.nPort);
        const std::optional<QM::PluginKit::CReleasePageLookup::SFound> found =
            lookup.Find(&VellumArchiveOfLink, files.Root(), &sWhy);
        if (!found)
            return std::nullopt;
        QM::PluginKit::SArchiveOffer offer;
        offer.sUrl = found->sArchiveUrl;
        offer.sSha256 = found->sSha256;
        offer.nBarSize = 8000000;
        offer.sVersion = sVersion;
        return offer;
    };
}

void Fill(QM::SDK::IApplication* pApp, const std::wstring& sFolder, const SVellumSiteValues& values,
          bool bRelease25, QM::PluginKit::CMySqlProvisioner& user, const Win::CStopFlag& stop,
          const QM::PluginKit::SWorkReports& reports)
{
    reports.fnStep(kFillingStep, 0);
    const std::wstring sSql = Slashed(sFolder) + L"installation/sql/mysql/";
    const auto import = [&](const std::wstring& sFile)
    {
        const std::wstring sPath = sSql + sFile;
        if (!Win::IsFile(sPath) || Win::GetFileSize(sPath) == 0)
            Raise(Tr("Cannot read vellum.sql"), __LINE__);
        user.ImportSql(sPath, kTolerated, values.sTablePrefix, &stop);
    };
    user.SelectDatabase(values.sDbName);
    import(L"vellum.sql");

    QM::PluginKit::MySql::ISession* pSession = user.GetSession();
    if (!pSession)
        Raise(L"Fill database error:: not connected", __LINE__);
    const bool bMd5 = bRelease25 && Setting(pApp, kLegacyMd5Name) == L"1";
    if (bMd5)
        ToOutputBar(pApp,
                    L"Vellum: the administrator's password of the 2.5 site is stored as an unsalted MD5 "
                    L"hash, as the setting Vellum/LegacyMd5 asks");
    const int nId = DrawFreeAdminId(*pSession, values, &Win::GetRandomBytes);
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char szDate[64];
    std::snprintf(szDate, sizeof szDate, "%04d-%02d-%02d %02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    std::string sHash = HashAdminPassword(values.sAdminPassword, bMd5);
    const std::vector<std::string> aRows =
        AdministratorStatements(*pSession, values, bRelease25, nId, sHash, szDate);
    Wipe(sHash);
    if (stop.IsSet())
        Raise(L"Cancelled", __LINE__);
    for (const std::string& sRow : aRows)
    {
        const QM::PluginKit::MySql::SError error = pSession->Run({sRow});
        if (error.Failed())
            Raise(L"Fill database error:: " + Win::FromUtf8(error.sText), __LINE__);
    }

    user.SetImportFailedText(L"Fill sample data error:: ");
    import(L"sample_data.sql");
}

} // namespace

std::string VellumPageLinkPattern(bool bRelease25)
{
    return std::string("<a [^>]*href=\"([^\"]*Vellum_") + (bRelease25 ? "2" : "3") +
           "\\.[^\"]*Stable-Full_Package\\.zip)\">";
}

std::wstring VellumArchiveOfLink(const std::wstring& sLink, const std::wstring& sFileServerUrl)
{
    if (sLink.compare(0, 4, L"http") == 0)
        return sLink;
    if (!sLink.empty() && sLink.front() == L'/')
        return sFileServerUrl + sLink;
    return sFileServerUrl + L"/" + sLink;
}

void WriteVellumConfiguration(const std::wstring& sFolder, const SVellumSiteValues& values)
{
    const std::wstring sTemplate = Slashed(sFolder) + L"installation/configuration.php-dist";
    const std::wstring sConfig = Slashed(sFolder) + L"configuration.php";
    const std::wstring sCannot = Tr("Cannot correct Vellum settings file");
    try
    {
        Win::RenameFile(sTemplate, sConfig);
    }
    catch (const Win::CFileError& e)
    {
        Raise(sCannot + L"\n" + sTemplate + L": " + Win::FromUtf8(e.what()), __LINE__);
    }

    using QM::PluginKit::EConfigEscape;
    QM::PluginKit::CConfigRewriter rewriter;
    struct SField
    {
        const wchar_t* pszField;
        const std::wstring* pValue;
        bool bRequired;
    };
    const std::wstring sHost =
        values.sDbPort.empty() ? values.sDbHost : values.sDbHost + L":" + values.sDbPort;
    const SField aFields[] = {
        {L"host", &sHost, true},
        {L"user", &values.sDbUser, true},
        {L"password", &values.sDbPassword, true},
        {L"sitename", &values.sSiteName, false},
        {L"db", &values.sDbName, true},
        {L"dbprefix", &values.sTablePrefix, false},
        {L"secret", &values.sSecret, true},
        {L"ftp_host", &values.sFtpHost, false},
        {L"ftp_port", &values.sFtpPort, false},
        {L"ftp_user", &values.sFtpUser, false},
        {L"ftp_pass", &values.sFtpPassword, false},
        {L"ftp_root", &values.sFtpRoot, false},
        {L"ftp_enable", nullptr, false},
        {L"tmp_path", &values.sTmpPath, false},
        {L"log_path", &values.sLogPath, false},
        {L"mailfrom", &values.sMailFrom, false},
        {L"fromname", &values.sFromName, false},
    };
    // Each declaration, "var" or "public", becomes a public one with its value as a literal; the
    // line's indentation and what follows the last ";" stay.
    for (const SField& field : aFields)
    {
        const std::wstring sName = field.pszField;
        const std::wstring sPattern = L"(public|var)\\s*\\$" + sName + L"\\s*=.*;";
        if (!field.pValue)
        {
            rewriter.AddRule(sPattern, L"public $" + sName + (values.bFtpEnable ? L" = '1';" : L" = '0';"),
                             field.bRequired, true);
            continue;
        }
        rewriter.SetValue(sName, *field.pValue, EConfigEscape::PhpSingleQuoted);
        rewriter.AddRule(sPattern, L"public $" + sName + L" = '{" + sName + L"}';", field.bRequired, true);
    }
    std::wstring sWhy;
    if (!rewriter.Rewrite(sConfig, &sWhy))
        Raise(sCannot + L"\n" + sConfig + L": " + sWhy, __LINE__);
    std::error_code error;
    std::filesystem::permissions(Win::ToUtf8(sConfig),
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_read,
                                 std::filesystem::perm_options::replace, error);
    if (error)
        Raise(sCannot + L"\n" + sConfig + L": " + Win::FromUtf8(error.message()), __LINE__);
}

std::string HashAdminPassword(const std::wstring& sPassword, bool bLegacyMd5)
{
    std::string sBytes = Win::ToUtf8(sPassword);
    if (bLegacyMd5)
    {
        std::string sDigest = Win::Md5Hex(sBytes);
        Wipe(sBytes);
        return sDigest;
    }
    unsigned char salt[16];
    Win::GetRandomBytes(salt, sizeof salt);
    char szSetting[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$2y$", 10, reinterpret_cast<const char*>(salt), sizeof salt, szSetting,
                          sizeof szSetting))
    {
        Wipe(sBytes);
        Raise(L"Cannot crypt password: no bcrypt salt", __LINE__);
    }
    auto pData = std::make_unique<crypt_data>();
    const char* pszHash = crypt_rn(sBytes.c_str(), szSetting, pData.get(), sizeof(crypt_data));
    Wipe(sBytes);
    std::string sHash = pszHash ? pszHash : "";
    explicit_bzero(pData.get(), sizeof(crypt_data));
    if (sHash.compare(0, 4, "$2y$") != 0 || sHash.size() != 60)
        Raise(L"Cannot crypt password", __LINE__);
    return sHash;
}

int DrawFreeAdminId(QM::PluginKit::MySql::ISession& session, const SVellumSiteValues& values,
                    const FRandomBytes& random)
{
    const std::string sTable = QM::PluginKit::QuoteIdentifier(Win::ToUtf8(values.sTablePrefix) + "users");
    for (int nDraw = 0; nDraw < 20; ++nDraw)
    {
        // Uniform over 1..998: values of the top partial block of 998 are drawn again.
        std::uint16_t n = 0;
        do
            random(&n, sizeof n);
        while (n >= 65535 - 65535 % 998);
        const int nId = 1 + n % 998;
        std::vector<std::string> aRows;
        const QM::PluginKit::MySql::SError error =
            session.Query("SELECT COUNT(*) FROM " + sTable + " WHERE `id` = " + std::to_string(nId), aRows);
        if (error.Failed())
            Raise(L"Fill database error:: " + Win::FromUtf8(error.sText), __LINE__);
        if (aRows.size() == 1 && aRows[0] == "0")
            return nId;
    }
    Raise(L"Fill database error:: no free id for the administrator in 20 draws", __LINE__);
}

std::vector<std::string> AdministratorStatements(QM::PluginKit::MySql::ISession& session,
                                                 const SVellumSiteValues& values, bool bRelease25, int nId,
                                                 const std::string& sPasswordHash, const std::string& sDate)
{
    const std::string sPrefix = Win::ToUtf8(values.sTablePrefix);
    const auto table = [&](const char* pszName) { return QM::PluginKit::QuoteIdentifier(sPrefix + pszName); };
    const auto text = [&](const std::wstring& s) { return session.QuoteString(Win::ToUtf8(s)); };
    const std::string sId = std::to_string(nId);
    std::string sColumns = "`id`, `name`, `username`, `email`, `password`, ";
    std::string sValues = sId + ", " + session.QuoteString("Super User") + ", " + text(values.sAdminLogin) +
                          ", " + text(values.sAdminMail) + ", " + session.QuoteString(sPasswordHash) + ", ";
    if (bRelease25)
    {
        sColumns += "`usertype`, ";
        sValues += session.QuoteString("deprecated") + ", ";
    }
    sColumns += "`block`, `sendEmail`, `registerDate`, `lastvisitDate`, `activation`, `params`";
    sValues += "0, 1, " + session.QuoteString(sDate) + ", '0000-00-00 00:00:00', '', ''";
    return {"INSERT INTO " + table("users") + " (" + sColumns + ") VALUES (" + sValues + ")",
            "INSERT INTO " + table("user_usergroup_map") + " (`user_id`, `group_id`) VALUES (" + sId +
                ", 8)"};
}

void DeleteInstallation(const std::wstring& sFolder)
{
    const std::wstring sInstaller = Slashed(sFolder) + L"installation";
    if (!Win::IsDirectory(sInstaller))
        return;
    std::error_code error;
    std::filesystem::remove_all(Win::ToUtf8(sInstaller), error);
    if (error)
        Raise(L"Cannot delete " + sInstaller + L": " + Win::FromUtf8(error.message()), __LINE__);
}

void CVellumProjectCreator::Run(const std::wstring& sFolder, const SVellumSiteValues& values)
{
    const bool bRelease25 = values.sVellumVersion == L"2.5";
    const std::wstring sVersion = bRelease25 ? L"2.5" : L"3.x";

    // A user without a password is made only when the user says so, asked before anything is
    // written.
    if (values.sDbPassword.empty() &&
        Win::MessageBox(m_pParent,
                        L"The database password is empty. Create the site with a database user that has no "
                        L"password?",
                        L"Vellum", Win::MB_YESNO | Win::MB_ICONQUESTION) != Win::IDYES)
        Raise(L"The database password is empty; nothing was made", __LINE__);

    QM::PluginKit::SFrameworkSiteRecipe recipe;
    recipe.sPluginName = L"Vellum";
    recipe.sPackage = L"vellum";
    recipe.sVersion = sVersion;
    recipe.sReleasesFile = L"VellumData/releases.xml";
    recipe.sIndexElement = bRelease25 ? L"vellum25" : L"vellum30";
    recipe.nGuessedBytes = 8000000;
    recipe.aLayout = {L"installation/sql/mysql/vellum.sql", L"installation/configuration.php-dist"};
    recipe.sDownloadCaption = kDownloadingStep;
    recipe.sCannotDownload = Tr("Cannot download Vellum");
    recipe.mysql.sImportFailed = L"Fill database error:: ";
    recipe.mysql.sCannotOpenDump = Tr("Cannot read vellum.sql");
    recipe.mysql.fnRaise = &RaiseWithFile;
    recipe.fnRaise = [](const std::wstring& sText, int nLine) { Raise(sText, nLine); };
    recipe.bStrip = false;
    recipe.fnFirstSource = PageSource(m_pApp, bRelease25, sVersion);
    recipe.fnConfigure = [&values](const std::wstring& sSite, const QM::PluginKit::SFrameworkSiteAnswers&)
    { WriteVellumConfiguration(sSite, values); };
    recipe.fnFillDatabase =
        [this, &values, bRelease25](const std::wstring& sSite, const QM::PluginKit::SFrameworkSiteAnswers&,
                                    QM::PluginKit::CMySqlProvisioner& user, const Win::CStopFlag& stop,
                                    const QM::PluginKit::SWorkReports& reports)
    { Fill(m_pApp, sSite, values, bRelease25, user, stop, reports); };
    recipe.fnFinish = &DeleteInstallation;

    QM::PluginKit::CreateFrameworkSite(m_pApp, recipe, sFolder, QM::PluginKit::DbAnswersOfValues(values), m_pParent);
}

} // namespace Vellum
