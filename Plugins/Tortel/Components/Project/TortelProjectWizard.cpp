#include "Plugins/Tortel/Components/Project/TortelProjectWizard.h"

#include "Lib/pluginkit/PluginException.h"
#include "Plugins/Tortel/Components/Project/TortelProjectCreator.h"
#include "Lib/pluginkit/Texts.h"
#include "Win/Gui/MessageBox.h"

namespace Tortel
{

using QM::PluginKit::Tr;

namespace
{

constexpr const wchar_t* kLettersAndDigits = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr const wchar_t* kDigits = L"0123456789";

std::wstring Token(const wchar_t* pszAlphabet, std::size_t nLength, const QM::PluginKit::RandomBytesSource& source)
{
    return source ? QM::PluginKit::RandomToken(pszAlphabet, nLength, source)
                  : QM::PluginKit::RandomToken(pszAlphabet, nLength);
}

} // namespace

std::wstring CTortelProjectWizard::GenerateSalt(const QM::PluginKit::RandomBytesSource& source)
{
    return Token(kLettersAndDigits, 40, source);
}

std::wstring CTortelProjectWizard::GenerateCipherSeed(const QM::PluginKit::RandomBytesSource& source)
{
    return Token(kDigits, 29, source);
}

void CTortelProjectWizard::Init(QM::SDK::IApplication* pApp, CTortelProjectCreator* pCreator)
{
    QM::PluginKit::SFrameworkWizardTexts texts;
    texts.sPluginName = L"Tortel";
    texts.sDataFolder = L"TortelData";
    texts.sTitle = L"Tortel project";
    texts.sHeaderImage = L"tortel_head.gif";
    texts.sBackgroundImage = L"tortel_b.gif";
    texts.sBasicSubHeader = L"To set up your Tortel database, enter the following information";
    texts.sDbNameHelp = L"The name of the MySQL database where your Tortel data will be stored ";
    texts.sPrefixHelp = L"You can store multiple Tortel installations in one database if you provide an unique "
                        L"prefix for each installation";
    texts.sCannotCreateBecause = Tr("Cannot create Tortel project because error") + L":";
    texts.sCannotCreate = Tr("Cannot create Tortel project");
    texts.bDbNameMarked = true;
    texts.bAskBaseUrl = false;
    texts.aExtraAnswers = {kSaltAnswer, kCipherSeedAnswer};
    CFrameworkSiteWizard::Init(pApp, std::move(texts),
                               [pCreator](const std::wstring& sFolder)
                               {
                                   if (pCreator)
                                       pCreator->Create(sFolder);
                               });
}

bool CTortelProjectWizard::OnOpening()
{
    // Never an empty proposal: an empty value would leave the release's published salt in place.
    try
    {
        m_sSalt = GenerateSalt(m_source);
        m_sSeed = GenerateCipherSeed(m_source);
        return true;
    }
    catch (const QM::PluginKit::CPluginException& e)
    {
        m_sSalt.clear();
        m_sSeed.clear();
        Win::MessageBox(nullptr, Tr("Cannot generate the security values") + L"\n" + e.GetMessage(), L"Tortel",
                        Win::MB_OK | Win::MB_ICONERROR);
        return false;
    }
}

std::vector<std::wstring> CTortelProjectWizard::BuildExtraPages() const
{
    QM::PluginKit::SWizardPage page = Page(L"Security", L"Security options", L"Security values of the new site");
    page.aControls = {{kSaltAnswer, m_sSalt}, {kCipherSeedAnswer, m_sSeed}};
    page.sContent = Pages().Framed(QM::PluginKit::CWizardPages::FormTable({
        {kSaltAnswer, L"Security salt:", false, L"A random string used in security hashing methods"},
        {kCipherSeedAnswer, L"Cipher seed:", false, L"A random numeric string (digits only) used to encrypt/decrypt strings"},
    }));
    return {QM::PluginKit::CWizardPages::BuildPage(page)};
}

std::wstring CTortelProjectWizard::CheckExtraAnswers()
{
    // The seed is the framework's whatever the database choice.
    const std::wstring sSeed = Answers().Extra(kCipherSeedAnswer);
    for (wchar_t c : sSeed)
        if (c < L'0' || c > L'9')
            return Tr("CipherSeed must contain only numbers") + L"\n";
    return {};
}

std::wstring CTortelProjectWizard::ConfirmExtraAnswers()
{
    struct SValue
    {
        const wchar_t* pszName;
        const char* pszQuestion;
        std::wstring (*fnGenerate)(const QM::PluginKit::RandomBytesSource&);
    };
    const SValue aValues[] = {
        {kSaltAnswer, "The security salt is empty: the release's published value would stay. Generate a new one?",
         &GenerateSalt},
        {kCipherSeedAnswer, "The cipher seed is empty: the release's published value would stay. Generate a new one?",
         &GenerateCipherSeed},
    };
    for (const SValue& value : aValues)
    {
        if (!Answers().Extra(value.pszName).empty())
            continue;
        if (Win::MessageBox(nullptr, Tr(value.pszQuestion), L"Tortel", Win::MB_YESNO | Win::MB_ICONQUESTION) !=
            Win::IDYES)
            continue; // the release's own value stays, as the user chose
        try
        {
            Answers().mExtra[value.pszName] = value.fnGenerate(m_source);
        }
        catch (const QM::PluginKit::CPluginException& e)
        {
            return Tr("Cannot generate the security values") + L"\n" + e.GetMessage() + L"\n";
        }
    }
    return {};
}

} // namespace Tortel
