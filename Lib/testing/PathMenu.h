#pragma once
// For tests of menu builders: a menu of popups reached by caption paths, as the frame's menu
// answers them; a path it has not got raises the frame's "Invalid Menu Path!!!". Each item lists
// what was added to it ("-" a separator, ">" and the caption a submenu) and keeps its commands.

#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/IMenu.h"

#include <boost/make_shared.hpp>
#include <boost/shared_ptr.hpp>

#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::Testing
{

class CPathMenuItem : public QM::SDK::IMenuItem
{
public:
    void Release() override {}
    void AddCommand(QM::SDK::ICommand* pCmd, int, int) override
    {
        m_aEntries.push_back(pCmd->GetCaption());
        m_aCommands.emplace_back(pCmd);
    }
    boost::shared_ptr<QM::SDK::IMenuItem> AddSubMenu(QM::SDK::ICommand* pCaption, int) override
    {
        auto pSub = boost::make_shared<CPathMenuItem>();
        m_aEntries.push_back(L">" + pCaption->GetCaption());
        m_aSubs[pCaption->GetCaption()] = pSub;
        pCaption->Release();
        return pSub;
    }
    void AddSeparator(int) override { m_aEntries.push_back(L"-"); }
    void RemoveItem(const std::wstring&) override {}
    void RemoveAll() override {}
    int GetItemCount() override { return int(m_aEntries.size()); }

    struct SRelease
    {
        void operator()(QM::SDK::ICommand* p) const { p->Release(); }
    };
    std::vector<std::wstring> m_aEntries;
    std::vector<std::unique_ptr<QM::SDK::ICommand, SRelease>> m_aCommands;
    std::map<std::wstring, boost::shared_ptr<CPathMenuItem>> m_aSubs;
};

class CPathMenu : public QM::SDK::IMenu
{
public:
    void Release() override {}
    boost::shared_ptr<QM::SDK::IMenuItem> GetItem(std::list<std::wstring> path) override
    {
        boost::shared_ptr<CPathMenuItem> pItem = m_pRoot;
        for (const std::wstring& sCaption : path)
        {
            const auto it = pItem->m_aSubs.find(sCaption);
            if (it == pItem->m_aSubs.end())
                throw QM::SDK::CMenuException(L"Invalid Menu Path!!!", __FILE__, __LINE__);
            pItem = it->second;
        }
        return pItem;
    }
    void Rebuild() override {}
    boost::shared_ptr<CPathMenuItem> m_pRoot = boost::make_shared<CPathMenuItem>();
};

} // namespace QM::Testing
