#include "Quillmere/Plugins/PluginManager.h"

#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectType.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IPlugin.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/dbgchannel/Hmac.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/HostSetting.h"
#include "Logger/Logger.h"
#include "Win/CodePage.h"
#include "Win/File.h"
#include "Win/Gui/IconBytes.h"
#include "Win/Gui/Image.h"
#include "Win/Path.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <exception>
#include <map>
#include <sstream>

namespace
{

const char kLogSource[] = "PluginManager.cpp";

void Log(int nLine, const std::wstring& sText)
{
    QM::Log::CMessageWriter(kLogSource, nLine, sText);
}

// Case-insensitive ordinal comparison: each character is compared by its upper-case form,
// then the shorter string goes first.
int CompareNoCase(const std::wstring& a, const std::wstring& b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const auto ca = std::towupper(static_cast<wint_t>(a[i]));
        const auto cb = std::towupper(static_cast<wint_t>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::wstring Widen(const std::string& s)
{
    return Win::FromUtf8(s);
}

// The kept offer's text: one entry a line, its fields apart by tabs, in UTF-8; a backslash,
// tab, line end or carriage return inside a field is written as "\\", "\t", "\n" or "\r".
constexpr std::string_view kOfferHeader = "quillmere plug-in offer 1";

std::string Escape(const std::wstring& sText)
{
    std::string sOut;
    for (char c : Win::ToUtf8(sText))
        switch (c)
        {
        case '\\': sOut += "\\\\"; break;
        case '\t': sOut += "\\t"; break;
        case '\n': sOut += "\\n"; break;
        case '\r': sOut += "\\r"; break;
        default: sOut += c;
        }
    return sOut;
}

std::optional<std::wstring> Unescape(std::string_view sField)
{
    std::string sOut;
    for (std::size_t i = 0; i < sField.size(); ++i)
    {
        if (sField[i] != '\\')
        {
            sOut += sField[i];
            continue;
        }
        if (++i == sField.size())
            return std::nullopt;
        switch (sField[i])
        {
        case '\\': sOut += '\\'; break;
        case 't': sOut += '\t'; break;
        case 'n': sOut += '\n'; break;
        case 'r': sOut += '\r'; break;
        default: return std::nullopt;
        }
    }
    return Win::FromUtf8(sOut);
}

std::vector<std::string_view> Split(std::string_view sLine, char cSeparator)
{
    std::vector<std::string_view> aFields;
    std::size_t nStart = 0;
    for (;;)
    {
        const std::size_t nEnd = sLine.find(cSeparator, nStart);
        aFields.push_back(sLine.substr(nStart, nEnd == std::string_view::npos ? std::string_view::npos : nEnd - nStart));
        if (nEnd == std::string_view::npos)
            return aFields;
        nStart = nEnd + 1;
    }
}

std::optional<long long> Number(std::string_view sField)
{
    long long n = 0;
    const char* pEnd = sField.data() + sField.size();
    const auto [pStop, ec] = std::from_chars(sField.data(), pEnd, n);
    if (ec != std::errc() || pStop != pEnd)
        return std::nullopt;
    return n;
}

QM::SDK::IMainFrame* FrameOf(QM::SDK::IApplication* pApp)
{
    try
    {
        return pApp ? pApp->GetMainFrame() : nullptr;
    }
    catch (const std::exception&)
    {
        // A host without a main frame (a program run for one task) shows no menus.
        return nullptr;
    }
}

QM::Projectory::IProjectory* ProjectoryOf(QM::SDK::IApplication* pApp)
{
    try
    {
        return pApp ? QM::Projectory::FindProjectory(pApp) : nullptr;
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

void LogFailure(const std::wstring& sWhat, const std::exception& e)
{
    const auto* pOurs = dynamic_cast<const QM::Base::CException*>(&e);
    Log(__LINE__, sWhat + L": " + (pOurs ? pOurs->GetMessage() : Widen(e.what())));
}

} // namespace

// What the entries of a waiting plug-in's offer hold: the manager while it lasts (it forgets
// the plug-ins before the frame's commands go) and the pictures the entries show.
struct CPluginManager::SFirstUse
{
    CPluginManager* pManager = nullptr;
    std::size_t nIndex = 0;
    QM::SDK::SPluginOffer offer;
    std::vector<Win::HICON> aIcons;
    boost::signals2::scoped_connection menu;

    ~SFirstUse()
    {
        for (Win::HICON hIcon : aIcons)
            Win::DestroyIcon(hIcon);
    }
};

// An entry of a waiting plug-in's offer: shows what the plug-in's own command shows, and once
// the plug-in is loaded (by this entry or anything else) hands every call to that command.
class CWaitingCommand final : public QM::SDK::CEmptyCmd
{
public:
    CWaitingCommand(std::shared_ptr<CPluginManager::SFirstUse> pUse, const QM::SDK::SOfferedCommand& command,
                    bool bToggle)
        : CEmptyCmd(command.sCaption, command.hIcon), m_pUse(std::move(pUse)), m_command(command), m_bToggle(bToggle)
    {
    }
    ~CWaitingCommand() override
    {
        if (m_pReal)
            m_pReal->Release();
    }

    std::vector<QM::SDK::SHotKey> GetDefaultHotKeys() override { return m_command.aHotKeys; }
    std::wstring GetCommandName() override { return m_command.sName; }
    std::wstring GetCategory() override { return m_command.sCategory; }
    int GetExtraData() override { return m_command.nExtraData; }
    void Execute(int nArg) override
    {
        if (QM::SDK::ICommand* pReal = Real(true))
            pReal->Execute(nArg);
    }
    void UpdateUI(Win::CCmdUI* pCmdUI) override
    {
        if (QM::SDK::ICommand* pReal = Real(false))
            pReal->UpdateUI(pCmdUI);
        else if (m_bToggle && pCmdUI)
            // A toggle starts unchecked at every start, as the plug-in's own does.
            pCmdUI->SetCheck(0);
    }

private:
    QM::SDK::ICommand* Real(bool bLoad)
    {
        if (m_pReal || !m_pUse->pManager)
            return m_pReal;
        CPluginManager& manager = *m_pUse->pManager;
        if (!bLoad && manager.m_aPlugins[m_pUse->nIndex].bWaiting)
            return nullptr;
        m_pReal = manager.CreateCommand(m_pUse->nIndex, m_command.sName);
        return m_pReal;
    }

    std::shared_ptr<CPluginManager::SFirstUse> m_pUse;
    QM::SDK::SOfferedCommand m_command;
    bool m_bToggle = false;
    QM::SDK::ICommand* m_pReal = nullptr;
};

CPluginManager::CPluginManager(QM::SDK::IApplication* pApp, std::wstring sPluginFolder, bool bProgram)
    : m_pApp(pApp), m_sPluginFolder(std::move(sPluginFolder)), m_bProgram(bProgram && pApp)
{
}

CPluginManager::~CPluginManager()
{
    UnloadPlugins();
}

std::wstring CPluginManager::OfferPath(const std::wstring& sLibraryPath)
{
    return sLibraryPath + L".offer";
}

std::string CPluginManager::Stamp(std::uint64_t nSize, std::int64_t nTime)
{
    return std::to_string(nSize) + " " + std::to_string(nTime);
}

std::string CPluginManager::WriteOffer(const SKeptOffer& kept)
{
    const QM::SDK::SPluginOffer& offer = kept.offer;
    std::map<Win::HICON, int> icons;
    std::vector<std::string> aPictures;
    auto iconOf = [&](Win::HICON hIcon) -> int
    {
        if (!hIcon)
            return -1;
        if (auto it = icons.find(hIcon); it != icons.end())
            return it->second;
        std::string sPicture = Win::EncodeIcon(hIcon);
        const int nIcon = sPicture.empty() ? -1 : static_cast<int>(aPictures.size());
        if (nIcon >= 0)
            aPictures.push_back(std::move(sPicture));
        icons.emplace(hIcon, nIcon);
        return nIcon;
    };
    std::ostringstream out;
    out << kOfferHeader << '\n';
    out << "stamp\t" << kept.sStamp << '\n';
    out << "name\t" << Escape(kept.sName) << '\n';
    out << "loads-at-start\t" << (offer.bLoadsAtStart ? 1 : 0) << '\n';
    out << "menu\t" << Escape(offer.sMenuCaption) << '\n';
    auto command = [&](const char* szKind, const QM::SDK::SOfferedCommand& cmd)
    {
        std::string sKeys;
        for (const QM::SDK::SHotKey& key : cmd.aHotKeys)
            sKeys += (sKeys.empty() ? "" : ",") + std::to_string(key.m_nKey) + ":" + std::to_string(key.m_nModifiers);
        out << szKind << '\t' << Escape(cmd.sName) << '\t' << Escape(cmd.sCaption) << '\t' << Escape(cmd.sCategory)
            << '\t' << cmd.nExtraData << '\t' << (sKeys.empty() ? "-" : sKeys) << '\t' << iconOf(cmd.hIcon) << '\t'
            << (cmd.bCaptionNamesSiteHost ? 1 : 0) << '\n';
    };
    for (const QM::SDK::SOfferedCommand& cmd : offer.aMenu)
        command("command", cmd);
    for (const QM::SDK::SOfferedCommand& cmd : offer.aToggles)
        command("toggle", cmd);
    for (const QM::SDK::SOfferedLibrary& library : offer.aLibraries)
        out << "library\t" << Escape(library.sName) << '\t' << Escape(library.sFile) << '\n';
    const QM::SDK::SOfferedFeed& feed = offer.feed;
    out << "feed\t" << Escape(feed.sSettingsSection) << '\t' << Escape(feed.sSiteSetting) << '\t'
        << Escape(feed.sSiteDefault) << '\t' << Escape(feed.sPath) << '\t' << Escape(feed.sPathSetting) << '\t'
        << Escape(feed.sTitle) << '\n';
    for (const std::wstring& sType : offer.aProjectTypes)
        out << "project-type\t" << Escape(sType) << '\n';
    for (const std::string& sPicture : aPictures)
        out << "icon\t" << QM::DbgChannel::ToHex(sPicture) << '\n';
    out << "end\n";
    return out.str();
}

std::optional<CPluginManager::SKeptOffer> CPluginManager::ReadOffer(const std::string& sText)
{
    SKeptOffer kept;
    QM::SDK::SPluginOffer& offer = kept.offer;
    // The commands name their pictures by number; the pictures come last.
    std::vector<long long> aMenuIcons, aToggleIcons;
    std::vector<std::string> aPictures;
    bool bHeader = false, bEnd = false, bStamp = false, bName = false, bLoads = false;
    for (std::string_view sLine : Split(sText, '\n'))
    {
        if (bEnd)
        {
            if (!sLine.empty())
                return std::nullopt;
            continue;
        }
        if (!bHeader)
        {
            if (sLine != kOfferHeader)
                return std::nullopt;
            bHeader = true;
            continue;
        }
        const std::vector<std::string_view> aFields = Split(sLine, '\t');
        const std::string_view sKind = aFields.front();
        std::vector<std::wstring> aTexts;
        auto texts = [&](std::size_t nFirst, std::size_t nCount) -> bool
        {
            aTexts.clear();
            for (std::size_t i = nFirst; i < nFirst + nCount; ++i)
            {
                std::optional<std::wstring> sText = Unescape(aFields[i]);
                if (!sText)
                    return false;
                aTexts.push_back(std::move(*sText));
            }
            return true;
        };
        if (sKind == "end" && aFields.size() == 1)
            bEnd = true;
        else if (sKind == "stamp" && aFields.size() == 2)
        {
            kept.sStamp = std::string(aFields[1]);
            bStamp = true;
        }
        else if (sKind == "name" && aFields.size() == 2 && texts(1, 1))
        {
            kept.sName = aTexts[0];
            bName = !kept.sName.empty();
        }
        else if (sKind == "loads-at-start" && aFields.size() == 2 && (aFields[1] == "0" || aFields[1] == "1"))
        {
            offer.bLoadsAtStart = aFields[1] == "1";
            bLoads = true;
        }
        else if (sKind == "menu" && aFields.size() == 2 && texts(1, 1))
            offer.sMenuCaption = aTexts[0];
        else if ((sKind == "command" || sKind == "toggle") && aFields.size() == 8 && texts(1, 3) &&
                 (aFields[7] == "0" || aFields[7] == "1"))
        {
            QM::SDK::SOfferedCommand cmd;
            cmd.sName = aTexts[0];
            cmd.sCaption = aTexts[1];
            cmd.sCategory = aTexts[2];
            const std::optional<long long> nExtra = Number(aFields[4]);
            const std::optional<long long> nIcon = Number(aFields[6]);
            if (!nExtra || !nIcon)
                return std::nullopt;
            cmd.nExtraData = static_cast<int>(*nExtra);
            cmd.bCaptionNamesSiteHost = aFields[7] == "1";
            if (aFields[5] != "-")
                for (std::string_view sKey : Split(aFields[5], ','))
                {
                    const std::vector<std::string_view> aParts = Split(sKey, ':');
                    const std::optional<long long> nKey = aParts.size() == 2 ? Number(aParts[0]) : std::nullopt;
                    const std::optional<long long> nMods = aParts.size() == 2 ? Number(aParts[1]) : std::nullopt;
                    if (!nKey || !nMods)
                        return std::nullopt;
                    cmd.aHotKeys.push_back({static_cast<int>(*nKey), static_cast<int>(*nMods)});
                }
            (sKind == "command" ? offer.aMenu : offer.aToggles).push_back(std::move(cmd));
            (sKind == "command" ? aMenuIcons : aToggleIcons).push_back(*nIcon);
        }
        else if (sKind == "library" && aFields.size() == 3 && texts(1, 2))
            offer.aLibraries.push_back({aTexts[0], aTexts[1]});
        else if (sKind == "feed" && aFields.size() == 7 && texts(1, 6))
            offer.feed = {aTexts[0], aTexts[1], aTexts[2], aTexts[3], aTexts[4], aTexts[5]};
        else if (sKind == "project-type" && aFields.size() == 2 && texts(1, 1))
            offer.aProjectTypes.push_back(aTexts[0]);
        else if (sKind == "icon" && aFields.size() == 2)
        {
            std::optional<std::string> sPicture = QM::DbgChannel::FromHex(aFields[1]);
            if (!sPicture)
                return std::nullopt;
            aPictures.push_back(std::move(*sPicture));
        }
        else
            return std::nullopt;
    }
    if (!bEnd || !bStamp || !bName || !bLoads)
        return std::nullopt;
    for (const auto* pIcons : {&aMenuIcons, &aToggleIcons})
        for (long long nIcon : *pIcons)
            if (nIcon < -1 || nIcon >= static_cast<long long>(aPictures.size()))
                return std::nullopt;
    for (const std::string& sPicture : aPictures)
    {
        Win::HICON hIcon = Win::DecodeIcon(sPicture);
        if (!hIcon)
        {
            for (Win::HICON hMade : kept.aIcons)
                Win::DestroyIcon(hMade);
            return std::nullopt;
        }
        kept.aIcons.push_back(hIcon);
    }
    for (std::size_t i = 0; i < offer.aMenu.size(); ++i)
        offer.aMenu[i].hIcon = aMenuIcons[i] < 0 ? nullptr : kept.aIcons[aMenuIcons[i]];
    for (std::size_t i = 0; i < offer.aToggles.size(); ++i)
        offer.aToggles[i].hIcon = aToggleIcons[i] < 0 ? nullptr : kept.aIcons[aToggleIcons[i]];
    return kept;
}

bool CPluginManager::OpenPlugin(SPlugin& plugin)
{
    const std::wstring& sPath = plugin.sPath;
    if (!plugin.library.Open(sPath))
    {
        Log(__LINE__, L"Plug-in library not loaded: " + sPath + L": " + Widen(plugin.library.GetError()));
        return false;
    }
    auto* pEntry = plugin.library.GetFunction<QM::SDK::PluginEntryFunc>("GetPluginComponent");
    if (!pEntry)
        pEntry = plugin.library.GetFunction<QM::SDK::PluginEntryFunc>("_GetPluginComponent");
    if (!pEntry)
    {
        Log(__LINE__, L"Not a plug-in library (no GetPluginComponent entry), unloaded: " + sPath);
        plugin.library.Close();
        return false;
    }
    plugin.pPlugin = pEntry();
    if (!plugin.pPlugin)
    {
        // Nothing to start or find; keeping a null plug-in would only crash the passes.
        Log(__LINE__, L"Plug-in library gave no plug-in, unloaded: " + sPath);
        plugin.library.Close();
        return false;
    }
    return true;
}

void CPluginManager::LoadPlugins()
{
    // Loading the same libraries again would hand out the same static plug-in objects twice.
    if (m_bLoaded)
        return;
    m_bLoaded = true;

    if (!Win::IsDirectory(m_sPluginFolder))
        return;

    std::vector<Win::SDirEntry> aFiles;
    try
    {
        for (auto& entry : Win::ListDirectory(m_sPluginFolder, L"*.so"))
            if (!entry.bIsFolder)
                aFiles.push_back(std::move(entry));
    }
    catch (const std::exception& e)
    {
        Log(__LINE__, L"Cannot list the plug-in folder: " + Widen(e.what()));
        return;
    }
    // Byte order of the names, so the scan order never depends on the locale.
    std::stable_sort(aFiles.begin(), aFiles.end(),
                     [](const Win::SDirEntry& a, const Win::SDirEntry& b)
                     { return Win::ToUtf8(a.sName) < Win::ToUtf8(b.sName); });

    for (const Win::SDirEntry& file : aFiles)
    {
        SPlugin plugin;
        plugin.sPath = Win::Path::Join(m_sPluginFolder, file.sName);
        plugin.sStamp = Stamp(file.nSize, std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              file.tModified.time_since_epoch())
                                              .count());
        std::optional<SKeptOffer> kept;
        try
        {
            const std::wstring sOffer = OfferPath(plugin.sPath);
            if (Win::IsFile(sOffer))
                kept = ReadOffer(Win::ReadWholeFile(sOffer));
        }
        catch (const std::exception& e)
        {
            LogFailure(L"Plug-in offer not read: " + OfferPath(plugin.sPath), e);
        }
        if (kept && kept->sStamp == plugin.sStamp && !kept->offer.bLoadsAtStart)
        {
            plugin.sName = kept->sName;
            plugin.bWaiting = true;
            plugin.pUse = std::make_shared<SFirstUse>();
            plugin.pUse->offer = std::move(kept->offer);
            plugin.pUse->aIcons = std::move(kept->aIcons);
            m_aPlugins.push_back(std::move(plugin));
            continue;
        }
        // A plug-in that loads at every start keeps its offer as long as its library is the same.
        plugin.bKeepOffer = !kept || kept->sStamp != plugin.sStamp;
        if (kept)
            for (Win::HICON hIcon : kept->aIcons)
                Win::DestroyIcon(hIcon);
        if (!OpenPlugin(plugin))
            continue;
        plugin.sName = plugin.pPlugin->GetPluginName();
        m_aPlugins.push_back(std::move(plugin));
    }

    std::stable_sort(m_aPlugins.begin(), m_aPlugins.end(),
                     [](const SPlugin& a, const SPlugin& b) { return CompareNoCase(a.sName, b.sName) < 0; });
    for (std::size_t i = 0; i < m_aPlugins.size(); ++i)
        if (m_aPlugins[i].pUse)
        {
            m_aPlugins[i].pUse->pManager = this;
            m_aPlugins[i].pUse->nIndex = i;
        }
}

std::vector<std::wstring> CPluginManager::ProjectTypeNames() const
{
    std::vector<std::wstring> aNames;
    if (QM::Projectory::IProjectory* pProject = m_bProgram ? ProjectoryOf(m_pApp) : nullptr)
        for (const auto& pType : pProject->GetProjectTypes())
            if (pType)
                aNames.push_back(pType->GetName());
    return aNames;
}

void CPluginManager::StartPlugins()
{
    // A waiting plug-in a start loads (a component looks it up) runs its second pass then.
    std::vector<SPlugin*> aStarted;
    for (auto& plugin : m_aPlugins)
    {
        if (plugin.bWaiting)
        {
            ShowOffer(plugin);
            continue;
        }
        // From here on the plug-in's code may be held by the host (see UnloadPlugins).
        plugin.bStarted = true;
        aStarted.push_back(&plugin);
        plugin.pPlugin->SetApplication(m_pApp);
        // The types the plug-in adds go into its offer, whose places keep their order later.
        const std::vector<std::wstring> aBefore = plugin.bKeepOffer ? ProjectTypeNames() : std::vector<std::wstring>();
        plugin.pPlugin->InitPlugin(m_pApp);
        if (plugin.bKeepOffer)
        {
            std::vector<std::wstring> aAfter = ProjectTypeNames();
            for (std::size_t i = aBefore.size(); i < aAfter.size(); ++i)
                plugin.aProjectTypes.push_back(aAfter[i]);
        }
    }
    for (SPlugin* pPlugin : aStarted)
        pPlugin->pPlugin->OnPluginsInitialized(m_pApp);
    for (auto& plugin : m_aPlugins)
        if (plugin.bKeepOffer)
            KeepOffer(plugin);
    ConnectFirstUses();
}

void CPluginManager::KeepOffer(SPlugin& plugin)
{
    plugin.bKeepOffer = false;
    SKeptOffer kept;
    kept.sStamp = plugin.sStamp;
    kept.sName = plugin.sName;
    try
    {
        if (!plugin.pPlugin->DescribeOffer(kept.offer))
            kept.offer = {};
        kept.offer.aProjectTypes = plugin.aProjectTypes;
        Win::WriteFileAtomic(OfferPath(plugin.sPath), WriteOffer(kept));
    }
    catch (const std::exception& e)
    {
        // A folder the user cannot write (an installed program) keeps no offer: the plug-in is
        // loaded at every start, as it was.
        LogFailure(L"Plug-in offer not kept: " + OfferPath(plugin.sPath), e);
    }
}

void CPluginManager::ShowOffer(SPlugin& plugin)
{
    const std::shared_ptr<SFirstUse>& pUse = plugin.pUse;
    const QM::SDK::SPluginOffer& offer = pUse->offer;
    if (!m_bProgram)
        return;
    // What the plug-in's own start does before the frame is filled, in its place in the order.
    QM::Projectory::IProjectory* pProject = ProjectoryOf(m_pApp);
    if (pProject)
        for (const std::wstring& sType : offer.aProjectTypes)
            pProject->KeepProjectTypePlace(sType);
    try
    {
        // The plug-in's site as its own start reads it: the feed's host and a caption's.
        const bool bNamesHost = std::any_of(offer.aMenu.begin(), offer.aMenu.end(),
                                            [](const QM::SDK::SOfferedCommand& c) { return c.bCaptionNamesSiteHost; });
        if (!offer.feed.sPath.empty() || bNamesHost)
        {
            const QM::PluginKit::SSiteAddress site =
                QM::PluginKit::ReadHostSetting(m_pApp, offer.feed.sSettingsSection, offer.feed.sSiteSetting,
                                               offer.feed.sSiteDefault, plugin.sName);
            for (QM::SDK::SOfferedCommand& cmd : pUse->offer.aMenu)
                if (cmd.bCaptionNamesSiteHost)
                {
                    cmd.sCaption += site.sHost;
                    cmd.bCaptionNamesSiteHost = false;
                }
            QM::PluginKit::AddNewsFeed(m_pApp, site, offer.feed, plugin.sName);
        }
    }
    catch (const std::exception& e)
    {
        LogFailure(plugin.sName + L": no news feed", e);
    }
    if (!offer.aLibraries.empty())
        try
        {
            auto* pParser =
                dynamic_cast<QM::SyntaxParser::IParserComponent*>(m_pApp->GetComponent(L"IParserComponent").get());
            if (QM::SyntaxParser::IPreparseManager* pManager = pParser ? pParser->GetPreparseManager() : nullptr)
                for (const QM::SDK::SOfferedLibrary& library : offer.aLibraries)
                    pManager->AddLibrary(library.sName, QM::PluginKit::DataFile(m_pApp, library.sFile));
        }
        catch (const std::exception& e)
        {
            LogFailure(plugin.sName + L": libraries not named", e);
        }
    if (QM::SDK::IMainFrame* pFrame = FrameOf(m_pApp))
    {
        std::weak_ptr<SFirstUse> pWeak = pUse;
        pUse->menu = pFrame->sigFillMenu.connect(99,
                                                 [this, pWeak](QM::SDK::IMenu* pMenu)
                                                 {
                                                     if (std::shared_ptr<SFirstUse> p = pWeak.lock())
                                                         FillMenu(p, pMenu);
                                                 });
    }
}

void CPluginManager::FillMenu(const std::shared_ptr<SFirstUse>& pUse, QM::SDK::IMenu* pMenu)
{
    const QM::SDK::SPluginOffer& offer = pUse->offer;
    const std::wstring& sName = m_aPlugins[pUse->nIndex].sName;
    // As the plug-in's own fill: a menu path that does not exist leaves out those entries only.
    if (!offer.sMenuCaption.empty())
        try
        {
            const boost::shared_ptr<QM::SDK::IMenuItem> pSub =
                pMenu->GetItem({L"Plug&ins"})->AddSubMenu(new QM::SDK::CEmptyCmd(offer.sMenuCaption), -1);
            for (const QM::SDK::SOfferedCommand& cmd : offer.aMenu)
            {
                if (cmd.IsSeparator())
                    pSub->AddSeparator(-1);
                else
                    pSub->AddCommand(new CWaitingCommand(pUse, cmd, false), -1, 0);
            }
        }
        catch (const QM::SDK::CMenuException& e)
        {
            Log(__LINE__, sName + L": " + e.GetMessage());
        }
    if (offer.aToggles.empty())
        return;
    try
    {
        const boost::shared_ptr<QM::SDK::IMenuItem> pToggles = pMenu->GetItem({L"&View", L"Autocomplete for ..."});
        for (const QM::SDK::SOfferedCommand& cmd : offer.aToggles)
            pToggles->AddCommand(new CWaitingCommand(pUse, cmd, true), -1, 0);
    }
    catch (const QM::SDK::CMenuException& e)
    {
        Log(__LINE__, sName + L": " + e.GetMessage());
    }
}

void CPluginManager::ConnectFirstUses()
{
    m_aFirstUses.clear();
    if (std::none_of(m_aPlugins.begin(), m_aPlugins.end(), [](const SPlugin& p) { return p.bWaiting; }))
        return;
    // Before anything else hears the event, so that the plug-ins hear it too.
    auto load = [this](auto&&...) { LoadWaitingPlugins(); };
    if (!m_bProgram)
        return;
    // A file about to open, and a document made otherwise (a new one, one opened by its template)
    // before the code model sets it up.
    m_aFirstUses.emplace_back(m_pApp->sigFileOpening.connect(load, boost::signals2::at_front));
    m_aFirstUses.emplace_back(m_pApp->sigDocumentReady.connect(load, boost::signals2::at_front));
    if (QM::Projectory::IProjectory* pProject = ProjectoryOf(m_pApp))
    {
        m_aFirstUses.emplace_back(pProject->sigProjectOpening.connect(load, boost::signals2::at_front));
        m_aFirstUses.emplace_back(pProject->sigProjectTypesAsked.connect(load, boost::signals2::at_front));
    }
}

QM::SDK::IPlugin* CPluginManager::LoadWaiting(std::size_t nIndex)
{
    SPlugin& plugin = m_aPlugins[nIndex];
    if (!plugin.bWaiting)
        return plugin.pPlugin;
    // Whatever happens now, the plug-in waits no longer: a library that fails is not tried again
    // at every use.
    plugin.bWaiting = false;
    if (std::none_of(m_aPlugins.begin(), m_aPlugins.end(), [](const SPlugin& p) { return p.bWaiting; }))
        m_aFirstUses.clear();
    if (!OpenPlugin(plugin))
        return nullptr;
    if (plugin.pPlugin->GetPluginName() != plugin.sName)
        Log(__LINE__, L"Plug-in library gives another name than its kept offer: " + plugin.sPath);
    plugin.bStarted = true;
    try
    {
        plugin.pPlugin->SetApplication(m_pApp);
        plugin.pPlugin->InitPluginOnFirstUse(m_pApp);
        plugin.pPlugin->OnPluginsInitialized(m_pApp);
    }
    catch (const std::exception& e)
    {
        // A failing plug-in must not take the user's action down with it.
        LogFailure(L"Plug-in start failed: " + plugin.sPath, e);
    }
    return plugin.pPlugin;
}

QM::SDK::ICommand* CPluginManager::CreateCommand(std::size_t nIndex, const std::wstring& sName)
{
    QM::SDK::IPlugin* pPlugin = LoadWaiting(nIndex);
    if (!pPlugin)
        return nullptr;
    try
    {
        QM::SDK::ICommand* pCmd = pPlugin->CreateOfferedCommand(sName);
        if (!pCmd)
            Log(__LINE__, m_aPlugins[nIndex].sName + L" has no command " + sName);
        return pCmd;
    }
    catch (const std::exception& e)
    {
        LogFailure(m_aPlugins[nIndex].sName + L": command " + sName + L" not made", e);
        return nullptr;
    }
}

void CPluginManager::LoadWaitingPlugins()
{
    for (std::size_t i = 0; i < m_aPlugins.size(); ++i)
        LoadWaiting(i);
}

bool CPluginManager::IsWaiting(const std::wstring& sName) const
{
    for (const auto& plugin : m_aPlugins)
        if (plugin.sName == sName)
            return plugin.bWaiting;
    return false;
}

std::vector<std::wstring> CPluginManager::GetPluginNames() const
{
    std::vector<std::wstring> aNames;
    aNames.reserve(m_aPlugins.size());
    for (const auto& plugin : m_aPlugins)
        aNames.push_back(plugin.bWaiting ? plugin.sName : plugin.pPlugin->GetPluginName());
    return aNames;
}

QM::SDK::IPlugin* CPluginManager::FindPlugin(const std::wstring& sName)
{
    for (std::size_t i = 0; i < m_aPlugins.size(); ++i)
    {
        SPlugin& plugin = m_aPlugins[i];
        if (plugin.bWaiting ? plugin.sName == sName : plugin.pPlugin && plugin.pPlugin->GetPluginName() == sName)
            return LoadWaiting(i);
    }
    return nullptr;
}

void CPluginManager::ShutdownPlugins()
{
    for (auto& plugin : m_aPlugins)
    {
        // A start that failed before the plug-ins' turn gave them no application: what one
        // holds from an earlier host in this process is not this host's to save or release.
        // A plug-in never used was never started.
        if (!plugin.bStarted || !plugin.pPlugin)
            continue;
        // One failing plug-in must not keep the others from releasing what they hold.
        try
        {
            plugin.pPlugin->OnShutdown();
        }
        catch (const QM::Base::CException& e)
        {
            Log(__LINE__, L"Plug-in shut-down failed: " + plugin.library.GetPath() + L": " + e.GetMessage());
        }
        catch (const std::exception& e)
        {
            Log(__LINE__, L"Plug-in shut-down failed: " + plugin.library.GetPath() + L": " + Widen(e.what()));
        }
        catch (...)
        {
            Log(__LINE__, L"Plug-in shut-down failed: " + plugin.library.GetPath());
        }
    }
}

void CPluginManager::UnloadPlugins()
{
    m_aFirstUses.clear();
    // A plug-in may have connected slots, registered handlers or started threads whose code
    // lives in its library, and the host cannot know them all: every plug-in library stays
    // loaded until the process ends, which releases it.
    for (auto& plugin : m_aPlugins)
    {
        // The frame's commands of a waiting plug-in outlive the manager: they load nothing now.
        if (plugin.pUse)
        {
            plugin.pUse->pManager = nullptr;
            plugin.pUse->menu.disconnect();
        }
        if (!plugin.library.IsOpen())
            continue;
        plugin.library.Detach();
        Log(__LINE__, L"Plug-in library kept loaded until the process ends: " + plugin.library.GetPath());
    }
    m_aPlugins.clear();
}
