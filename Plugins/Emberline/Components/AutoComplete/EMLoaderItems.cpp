#include "Plugins/Emberline/Components/AutoComplete/EMLoaderItems.h"

#include "Interface/Editor/IACItem.h"
#include "Interface/Projectory/IProjectory.h"
#include "Lib/helpers/Trim.h"
#include "Plugins/Emberline/Components/AutoComplete/EMACItem.h"
#include "Plugins/Emberline/EMLookups.h"
#include "Win/File.h"

#include <boost/bind/bind.hpp>

#include <cwctype>
#include <exception>

namespace
{

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(ch)));
    return s;
}

// The stem without a suffix compared in any case, when it is longer than the suffix.
std::wstring WithoutSuffix(const std::wstring& sStem, const std::wstring& sSuffix)
{
    if (sStem.size() <= sSuffix.size() || Lower(sStem.substr(sStem.size() - sSuffix.size())) != sSuffix)
        return {};
    return sStem.substr(0, sStem.size() - sSuffix.size());
}

std::wstring InFolder(const std::wstring& sRelative, const std::wstring& sName)
{
    return sRelative.empty() ? sName : sRelative + L"/" + sName;
}

} // namespace

std::wstring GetLoaderMethodName(const std::wstring& sText)
{
    if (sText.empty())
        return {};
    std::size_t nStop = sText.size() - 1;
    for (; nStop > 0; --nStop)
    {
        if (sText[nStop] == L'(')
            break;
        if (sText[nStop] == L';')
            return {};
    }
    const std::size_t nArrow = nStop >= 2 ? sText.rfind(L"->", nStop - 2) : std::wstring::npos;
    if (nArrow == std::wstring::npos)
        return {};
    return QM::Base::TrimSpaces(std::wstring_view(sText).substr(nArrow + 2, nStop - nArrow - 2));
}

CEMLoaderACItemsGetter::~CEMLoaderACItemsGetter() = default;

void CEMLoaderACItemsGetter::Init(QM::SDK::IApplication* pApp)
{
    m_opened.disconnect();
    m_opened = EMProjectOf(pApp)->sigProjectOpened.connect(
        boost::bind(&CEMLoaderACItemsGetter::OnProjectOpened, this, boost::placeholders::_1));
}

void CEMLoaderACItemsGetter::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    if (pProject)
        ScanProject(pProject->GetProjectFolder());
}

void CEMLoaderACItemsGetter::ScanProject(const std::wstring& sProjectFolder)
{
    m_aNames.clear();
    if (sProjectFolder.empty())
        return;
    std::wstring sRoot = sProjectFolder;
    if (sRoot.back() != L'/')
        sRoot.push_back(L'/');
    for (const wchar_t* pszBase : {L"system/", L"system/application/", L"application/"})
        ScanFolder(sRoot + pszBase + m_sFolder, L"", 0);
}

void CEMLoaderACItemsGetter::ScanFolder(const std::wstring& sFolder, const std::wstring& sRelative, int nDepth)
{
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sFolder);
    }
    catch (const std::exception&)
    {
        // A folder that is not there or cannot be listed offers nothing.
        return;
    }
    for (const Win::SDirEntry& entry : aEntries)
    {
        const std::wstring sPath = sFolder + L"/" + entry.sName;
        if (entry.bIsFolder)
        {
            if (nDepth + 1 < kMaxDepth && !Win::IsSymbolicLink(sPath))
                ScanFolder(sPath, InFolder(sRelative, entry.sName), nDepth + 1);
        }
        else if (std::wstring sName = GetItemName(entry.sName, sRelative); !sName.empty())
            m_aNames.push_back(std::move(sName));
    }
}

bool CEMLoaderACItemsGetter::Stem(const std::wstring& sFileName, std::wstring& sStem)
{
    static const std::wstring kPhp = L".php";
    if (sFileName.size() < kPhp.size() || sFileName.compare(sFileName.size() - kPhp.size(), kPhp.size(), kPhp) != 0)
        return false;
    sStem = sFileName.substr(0, sFileName.size() - kPhp.size());
    return true;
}

std::wstring CEMLoaderACItemsGetter::GetItemName(const std::wstring& sFileName, const std::wstring& sRelative) const
{
    std::wstring sStem;
    if (!Stem(sFileName, sStem) || sStem.empty())
        return {};
    return InFolder(sRelative, Lower(sStem));
}

std::wstring CEMACModelsItemsGetter::GetItemName(const std::wstring& sFileName, const std::wstring& sRelative) const
{
    std::wstring sStem;
    if (!Stem(sFileName, sStem) || sStem.empty())
        return {};
    sStem = Lower(sStem);
    sStem[0] = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(sStem[0])));
    return InFolder(sRelative, sStem);
}

std::wstring CEMACHelperItemsGetter::GetItemName(const std::wstring& sFileName, const std::wstring&) const
{
    std::wstring sStem;
    return Stem(sFileName, sStem) ? WithoutSuffix(sStem, L"_helper") : std::wstring();
}

std::wstring CEMACPluginsItemsGetter::GetItemName(const std::wstring& sFileName, const std::wstring&) const
{
    std::wstring sStem;
    return Stem(sFileName, sStem) ? WithoutSuffix(sStem, L"_pi") : std::wstring();
}

CEMLoaderItemsProvider::CEMLoaderItemsProvider()
{
    m_getters[L"library"] = std::make_shared<CEMLoaderACItemsGetter>(L"libraries");
    m_getters[L"view"] = std::make_shared<CEMLoaderACItemsGetter>(L"views");
    m_getters[L"model"] = std::make_shared<CEMACModelsItemsGetter>(L"models");
    m_getters[L"helper"] = std::make_shared<CEMACHelperItemsGetter>(L"helpers");
    m_getters[L"plugin"] = std::make_shared<CEMACPluginsItemsGetter>(L"plugins");
    m_getters[L"lang"] = std::make_shared<CEMLoaderACItemsGetter>(L"language");
}

CEMLoaderItemsProvider::~CEMLoaderItemsProvider()
{
    Disconnect();
}

void CEMLoaderItemsProvider::Init(QM::SDK::IApplication* pApp, CEMACItemFactory* pFactory)
{
    m_pFactory = pFactory;
    for (auto& [sMethod, pGetter] : m_getters)
        pGetter->Init(pApp);
}

void CEMLoaderItemsProvider::Disconnect()
{
    for (auto& [sMethod, pGetter] : m_getters)
        pGetter->Disconnect();
}

bool CEMLoaderItemsProvider::IsLoaderContext(const std::wstring& sTextBefore)
{
    std::wstring sMethod = GetLoaderMethodName(sTextBefore);
    if (!m_getters.count(sMethod))
        return false;
    m_sMethod = std::move(sMethod);
    return true;
}

void CEMLoaderItemsProvider::CollectItems(std::vector<std::shared_ptr<QM::Editor::IACItem>>& aItems)
{
    const CEMLoaderACItemsGetter* pGetter = GetGetter(m_sMethod);
    if (!pGetter || !m_pFactory)
        return;
    for (const std::wstring& sName : pGetter->GetItemNames())
        if (auto pItem = m_pFactory->CreateItem(sName))
            aItems.push_back(std::move(pItem));
}

CEMLoaderACItemsGetter* CEMLoaderItemsProvider::GetGetter(const std::wstring& sMethod) const
{
    const auto it = m_getters.find(sMethod);
    return it == m_getters.end() ? nullptr : it->second.get();
}
