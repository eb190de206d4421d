#include "Plugins/Drupal/Components/DrupalBrowseCtrl.h"

#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/PhpMember/PhpMember.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Plugins/Drupal/Components/DrupalComponent.h"
#include "Plugins/Drupal/Components/DrupalLookups.h"
#include "Plugins/Drupal/Components/DrupalMenuPathCmds.h"
#include "Plugins/Drupal/Components/DrupalPhpRegions.h"
#include "Win/File.h"
#include "Win/Gui/Messages.h"
#include "Win/Path.h"

#include <boost/bind/bind.hpp>

#include <cwctype>

namespace Drupal
{

namespace
{

// ".module" as the end of the name, and its first occurrence there: "x.module.bak" is none.
bool EndsAsModule(const std::wstring& sName)
{
    const std::size_t nAt = sName.find(L".module");
    return nAt != std::wstring::npos && nAt + 7 == sName.size();
}

bool StartsWith(const std::wstring& s, const std::wstring& sStart)
{
    return s.compare(0, sStart.size(), sStart) == 0;
}

} // namespace

CDrupalBrowseCtrl::CDrupalBrowseCtrl(CDrupalComponent& component) : m_component(component), m_pApp(component.GetApplication())
{
    using boost::placeholders::_1;
    const std::shared_ptr<QM::SyntaxParser::IParserComponent> pParser = ParserOf(m_pApp);
    m_pRegions = pParser->GetDefRegions();
    m_pTree = pParser->GetCodeStructure() ? pParser->GetCodeStructure()->GetPhpTree() : nullptr;
    if (m_pTree)
    {
        m_aConnections.emplace_back(m_pTree->sigMemberInserted.connect([this](TNode n) { OnMemberAdded(n); }));
        m_aConnections.emplace_back(m_pTree->sigMemberAdded.connect([this](TNode n) { OnMemberAdded(n); }));
        m_aConnections.emplace_back(m_pTree->sigMembersAdded.connect(
            [this](std::vector<TNode> aNodes)
            {
                for (TNode n : aNodes)
                    OnMemberAdded(n);
            }));
        m_aConnections.emplace_back(m_pTree->sigMemberErased.connect([this](TNode n) { OnMemberRemoved(n); }));
    }
    m_pProject = ProjectOf(m_pApp);
    m_aConnections.emplace_back(m_pProject->sigProjectClosed.connect(boost::bind(&CDrupalBrowseCtrl::OnProjectClosed, this, _1)));
    // Before the handlers without a group, so that the modules stand when the code model starts.
    m_aConnections.emplace_back(m_pProject->sigProjectOpened.connect(0, boost::bind(&CDrupalBrowseCtrl::OnProjectOpened, this, _1)));
    m_aConnections.emplace_back(m_pProject->sigItemAdded.connect(
        [this](QM::Projectory::CProjectTree::sibling_iterator node) { OnProjectItemAdded(node->path); }));
    m_component.SetModulesBar(this);
}

CDrupalBrowseCtrl::~CDrupalBrowseCtrl()
{
    if (m_component.GetModulesBar() == this)
        m_component.SetModulesBar(nullptr);
    m_aConnections.clear();
    if (m_pContextMenu)
        if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
            if (QM::SDK::IContextMenuManager* pMenus = pFrame->GetContextMenuManager())
                pMenus->ReleaseContextMenu(m_pContextMenu);
}

Win::BOOL CDrupalBrowseCtrl::Create(Win::CWnd* pParent)
{
    if (!CreateTree(pParent, 0, Win::RECT{0, 0, 0, 0},
                    Win::WS_CHILD | Win::WS_VISIBLE | Win::TVS_LINESATROOT | Win::TVS_HASLINES | Win::TVS_HASBUTTONS))
        return 0;
    // A project opened before the bar's window existed.
    if (m_pProject && m_pProject->IsOpened())
        OnProjectOpened(m_pProject);
    return 1;
}

void CDrupalBrowseCtrl::Move(int nLeft, int nTop, int nRight, int nBottom)
{
    MoveWindow(nLeft, nTop, nRight - nLeft, nBottom - nTop, true);
}

std::pair<std::wstring, std::wstring> CDrupalBrowseCtrl::ModuleFolders() const
{
    const std::wstring sFolder = m_pProject ? m_pProject->GetProjectFolder() : std::wstring();
    return {Win::Path::Join(sFolder, L"modules"), Win::Path::Join(sFolder, L"sites/all/modules")};
}

void CDrupalBrowseCtrl::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    if (pProject)
        m_pProject = pProject;
    DeleteAllItems();
    m_hRoot = nullptr;
    m_members.clear();
    m_aModules.clear();
    if (!IsWindow())
        return;
    const auto [sModules, sSiteModules] = ModuleFolders();
    Scan(sModules);
    Scan(sSiteModules);
    m_hRoot = InsertItem(L"Modules", 0, 0);
    for (SDrupalModuleNode& module : m_aModules)
        InsertModuleItems(module);
    // Functions the code model holds already (a module open in the editor before).
    if (m_pTree)
    {
        std::vector<TNode> aTop;
        {
            std::lock_guard lock(m_pTree->m_cs);
            for (auto* pNode = m_pTree->GetRoot()->first_child; pNode; pNode = pNode->next_sibling)
                aTop.push_back(pNode);
        }
        for (TNode n : aTop)
            OnMemberAdded(n);
    }
}

void CDrupalBrowseCtrl::Scan(const std::wstring& sFolder)
{
    std::vector<Win::SDirEntry> aEntries;
    try
    {
        aEntries = Win::ListDirectory(sFolder);
    }
    catch (const std::exception&)
    {
        // A site without the folder has no modules there.
        return;
    }
    for (const Win::SDirEntry& entry : aEntries)
    {
        const std::wstring sPath = Win::Path::Join(sFolder, entry.sName);
        if (entry.bIsFolder)
            Scan(sPath);
        else if (EndsAsModule(Lower(entry.sName)))
        {
            SDrupalModuleNode& module = m_aModules.emplace_back();
            module.sName = entry.sName.substr(0, entry.sName.size() - 7);
            module.sPath = sPath;
        }
    }
}

void CDrupalBrowseCtrl::InsertModuleItems(SDrupalModuleNode& module)
{
    module.hModule = InsertItem(module.sName, 0, 0, m_hRoot);
    module.hForms = InsertItem(L"Forms", 0, 0, module.hModule);
    module.hHooks = InsertItem(L"Hooks", 0, 0, module.hModule);
    module.hFunctions = InsertItem(L"Functions", 0, 0, module.hModule);
}

void CDrupalBrowseCtrl::OnProjectClosed(QM::Projectory::IProjectory* pProject)
{
    // Closing as the program exits leaves the tree on screen until the window goes.
    if (!(pProject && pProject->GetCloseFlag()))
    {
        DeleteAllItems();
        m_hRoot = nullptr;
    }
    m_members.clear();
}

void CDrupalBrowseCtrl::OnProjectItemAdded(const std::wstring& sPath)
{
    if (!m_hRoot)
        return;
    const auto [sModules, sSiteModules] = ModuleFolders();
    if (!StartsWith(sPath, sModules + L"/") && !StartsWith(sPath, sSiteModules + L"/"))
        return;
    // Letter case counts here, as a file the scan found as Test.Module is not reported again.
    if (!EndsAsModule(sPath))
        return;
    const std::size_t nSlash = sPath.find_last_of(L"/\\");
    SDrupalModuleNode& module = m_aModules.emplace_back();
    module.sName = sPath.substr(nSlash + 1, sPath.size() - 7 - (nSlash + 1));
    module.sPath = sPath;
    InsertModuleItems(module);
}

bool CDrupalBrowseCtrl::IsFormName(const std::wstring& sName)
{
    return TextEndsWith(Lower(sName), L"form");
}

void CDrupalBrowseCtrl::OnMemberAdded(TNode member)
{
    if (!m_hRoot || !member || !m_pRegions)
        return;
    const QM::SyntaxParser::CPhpMember& data = member->data;
    if (data.m_pRegion != m_pRegions->m_pPhp->m_pFunction->m_pName)
        return;
    if (m_members.count(member))
        return;
    for (SDrupalModuleNode& module : m_aModules)
    {
        bool bInModule = false;
        for (const QM::SyntaxParser::SMemberLocation& at : data.m_aLocations)
            if (at.file.str() == module.sPath)
            {
                bInModule = true;
                break;
            }
        if (!bInModule)
            continue;
        module.aFunctionNames.push_back(data.m_sName);
        Win::HTREEITEM hGroup = module.hFunctions;
        if (IsFormName(data.m_sName))
            hGroup = module.hForms;
        else if (StartsWith(Lower(data.m_sName), module.sName))
            hGroup = module.hHooks;
        m_members.emplace(member, InsertItem(data.m_sName, 1, 1, hGroup));
    }
}

void CDrupalBrowseCtrl::OnMemberRemoved(TNode member)
{
    if (!member)
        return;
    const auto [first, last] = m_members.equal_range(member);
    if (first == last)
        return;
    DeleteItem(first->second);
    m_members.erase(first, last);
}

void CDrupalBrowseCtrl::ConnectBar(QM::SDK::IBar* pBar)
{
    if (pBar)
        m_aConnections.emplace_back(pBar->sigContextMenu.connect([this](Win::POINT pt) { ShowContextMenu(pt); }));
    if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
        m_aConnections.emplace_back(
            pFrame->sigFillCtxMenu.connect([this](QM::SDK::IContextMenuManager* pManager) { FillContextMenu(pManager); }));
}

void CDrupalBrowseCtrl::FillContextMenu(QM::SDK::IContextMenuManager* pManager)
{
    if (!pManager || m_pContextMenu)
        return;
    m_pContextMenu = pManager->CreateContextMenu(0);
    if (m_pContextMenu)
        m_pContextMenu->GetItem({})->AddCommand(new CCreateModuleCmd(m_component, nullptr), -1, 0);
}

void CDrupalBrowseCtrl::ShowContextMenu(Win::POINT pt)
{
    // The frame may have filled its context menus before the bar was added.
    if (!m_pContextMenu)
        if (QM::SDK::IMainFrame* pFrame = m_pApp ? m_pApp->GetMainFrame() : nullptr)
            FillContextMenu(pFrame->GetContextMenuManager());
    if (m_pContextMenu)
        m_pContextMenu->Show(pt.x, pt.y, -1, static_cast<Win::COLORREF>(-1));
}

bool CDrupalBrowseCtrl::GoToMember(const std::wstring& sName)
{
    if (!m_pTree || sName.empty())
        return false;
    QM::SyntaxParser::SMemberLocation at;
    const QM::SyntaxParser::ISynRegion* pKind = nullptr;
    {
        std::lock_guard lock(m_pTree->m_cs);
        bool bFound = false;
        for (auto* pNode = m_pTree->GetRoot(); pNode && !bFound; pNode = TTree::next(pNode))
        {
            if (pNode->data.m_sName != sName)
                continue;
            for (const QM::SyntaxParser::SMemberLocation& location : pNode->data.m_aLocations)
                if (!location.file.empty() && location.file.str() != L"GLOBAL")
                {
                    at = location;
                    pKind = pNode->data.m_pRegion;
                    bFound = true;
                    break;
                }
        }
        if (!bFound)
            return false;
    }
    // From the declaration's start over blanks, its keyword and blanks again to the name.
    const QM::SyntaxParser::SPhpRegions& php = *m_pRegions->m_pPhp;
    int nKeyword = 0;
    if (pKind == php.m_pFunction->m_pName)
        nKeyword = 8;
    else if (pKind == php.m_pClass->m_pName)
        nKeyword = 5;
    else if (pKind == php.m_pInterface->m_pName)
        nKeyword = 9;
    std::wstring sLine;
    try
    {
        const std::string sBytes = Win::ReadWholeFile(at.file.str());
        std::size_t nStart = 0;
        for (int y = 0; y < at.y1 && nStart != std::string::npos; ++y)
        {
            nStart = sBytes.find('\n', nStart);
            if (nStart != std::string::npos)
                ++nStart;
        }
        if (nStart != std::string::npos)
            sLine = Win::FromUtf8(sBytes.substr(nStart, sBytes.find('\n', nStart) - nStart));
    }
    catch (const std::exception&)
    {
    }
    int x = at.x1;
    const auto SkipBlanks = [&]
    {
        while (x < static_cast<int>(sLine.size()) && (sLine[x] == L' ' || sLine[x] == L'\t'))
            ++x;
    };
    SkipBlanks();
    // The position may be the name's own: a keyword is stepped over only where it stands.
    if (nKeyword && Lower(sLine.substr(x, nKeyword)) == Lower(std::wstring(pKind == php.m_pFunction->m_pName ? L"function"
                                                                           : pKind == php.m_pClass->m_pName ? L"class"
                                                                                                             : L"interface")))
    {
        x += nKeyword;
        SkipBlanks();
    }
    OpenAndSelect(m_pApp, at.file.str(), x, at.y1, x + static_cast<int>(sName.size()), at.y1);
    return true;
}

void CDrupalBrowseCtrl::DoubleClickAt(Win::POINT pt)
{
    const Win::HTREEITEM hItem = HitTest(pt);
    if (hItem)
        GoToMember(GetItemText(hItem));
}

void CDrupalBrowseCtrl::OnLButtonDblClk(Win::UINT nFlags, Win::POINT point)
{
    DoubleClickAt(point);
    // The tree's own handling too: a group opens or closes.
    Win::CTreeCtrl::OnLButtonDblClk(nFlags, point);
}

} // namespace Drupal
