#include "Synx/Components/Todo/TodoManager.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/Projectory/IPMComponent.h"
#include "Interface/Projectory/IProjectory.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocBarManager.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SDK/IMenu.h"
#include "Interface/SDK/IView.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/viewcells/ViewCells.h"
#include "Lib/xml/XmlEscape.h"
#include "Synx/Components/ParserComponent.h"
#include "Synx/Components/Todo/TodoTab.h"
#include "Win/File.h"
#include "Win/Gui/Wnd.h"

#include <boost/bind/bind.hpp>
#include <boost/shared_ptr.hpp>

#include <algorithm>
#include <climits>
#include <cwchar>

namespace QM::SyntaxParser
{

namespace
{

// The strip of the bar's two pictures ("TODO_BITMAP_STR"): a task, then a file.
constexpr Win::UINT kTodoBitmap = 2004;

bool IsXmlText(const std::wstring& s)
{
    return std::all_of(s.begin(), s.end(), IsXmlTextChar);
}

// The number a text begins with, as _wtoi reads it: blanks, a sign, digits; 0 without digits.
int ReadInt(const std::wstring& s)
{
    const long n = std::wcstol(s.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(n, INT_MIN, INT_MAX));
}

QM::Projectory::IProjectory* ProjectOf(QM::SDK::IApplication* pApp)
{
    try
    {
        return QM::Projectory::FindProjectory(pApp);
    }
    catch (const QM::Base::CException&)
    {
        return nullptr;
    }
}

} // namespace

CTodoManager::CTodoManager(CParserComponent* pComponent) : m_pTab(std::make_unique<CTodoTab>(this))
{
    if (pComponent)
        Connect(pComponent->GetSynxDocManager());
}

CTodoManager::~CTodoManager()
{
    m_documents.disconnect();
    m_aProject.clear();
    m_pTab.reset();
    Win::DestroyIcon(m_hTaskIcon);
    Win::DestroyIcon(m_hFileIcon);
    m_nValid = QM::Base::kValidDestroyed;
}

void CTodoManager::Connect(ISynxDocumentManager* pManager)
{
    m_documents.disconnect();
    if (pManager)
        m_documents = pManager->sigDocumentInitialized.connect(
            boost::bind(&CTodoManager::OnSynxDocumentCreated, this, boost::placeholders::_1));
}

void CTodoManager::OnMainFrameCreated(QM::SDK::IApplication* pApp)
{
    m_pApp = pApp;
    if (m_images.Create(kTodoBitmap, 16, 1, Win::RGB(255, 0, 0)))
    {
        m_hTaskIcon = m_images.ExtractIcon(0);
        m_hFileIcon = m_images.ExtractIcon(1);
    }
    QM::SDK::IMainFrame* pFrame = pApp ? pApp->GetMainFrame() : nullptr;
    if (pFrame)
    {
        if (QM::SDK::IDocBarManager* pBars = pFrame->GetDocBarManager())
            pBars->CreateBar(L"TODO", m_pTab.get(), 1, 0);
        if (QM::SDK::IContextMenuManager* pMenus = pFrame->GetContextMenuManager())
        {
            m_pItemMenu = pMenus->CreateContextMenu(0);
            m_pItemMenu->GetItem({})->AddCommand(new CTodoGoToCmd(this, m_hTaskIcon), -1, 0);
            m_pFileMenu = pMenus->CreateContextMenu(0);
            boost::shared_ptr<QM::SDK::IMenuItem> pRoot = m_pFileMenu->GetItem({});
            pRoot->AddCommand(new CTodoParentContextCmd(this, L"Expand/Collapse", 1), -1, 0);
            pRoot->AddCommand(new CTodoParentContextCmd(this, L"Expand All", 2), -1, 0);
            pRoot->AddCommand(new CTodoParentContextCmd(this, L"Collapse All", 3), -1, 0);
        }
    }
    ConnectProject(ProjectOf(pApp));
}

void CTodoManager::ConnectProject(QM::Projectory::IProjectory* pProject)
{
    m_aProject.clear();
    if (!pProject)
        return;
    namespace ph = boost::placeholders;
    m_aProject.emplace_back(
        pProject->sigProjectOpened.connect(boost::bind(&CTodoManager::OnProjectOpened, this, ph::_1)));
    // The project's own elements are written when the close has gone past every veto; an
    // element written earlier would be dropped with the file's rewrite.
    m_aProject.emplace_back(
        pProject->sigProjectClosed.connect(boost::bind(&CTodoManager::OnProjectClosing, this, ph::_1)));
}

void CTodoManager::OnSynxDocumentCreated(std::shared_ptr<ISynxDocument> pDocument)
{
    if (!pDocument)
        return;
    for (const auto& pComponent : pDocument->GetComponents(L"ITodoHandler"))
        if (auto* pHandler = dynamic_cast<ITodoHandler*>(pComponent.get()))
            pHandler->sigTodoChanged.connect(
                boost::bind(&CTodoManager::OnTodoListChanged, this, boost::placeholders::_1));
    pDocument->sigHostClosing.connect(
        boost::bind(&CTodoManager::OnDocumentClosed, this, boost::placeholders::_1));
}

void CTodoManager::OnTodoListChanged(ITodoHandler* pHandler)
{
    const std::wstring sPath = pHandler->GetFileName();
    std::vector<STodoItem> aItems;
    for (const STodoMark& mark : pHandler->GetTodoList())
        aItems.push_back({sPath, mark.m_strText, mark.m_nColumn, mark.m_nLine});
    // A file's tasks as the table has them already (a handler that hears of its first list, or
    // a list kept from the project file) change nothing shown.
    if (const auto it = m_table.find(sPath); it != m_table.end() && it->second == aItems)
        return;
    const bool bExisted = m_table.erase(sPath) != 0;
    if (aItems.empty())
    {
        if (bExisted)
            m_pTab->SetFileItems(sPath, {});
        return;
    }
    m_pTab->SetFileItems(sPath, m_table.emplace(sPath, std::move(aItems)).first->second);
}

void CTodoManager::OnDocumentClosed(QM::SDK::IDocument* pDocument)
{
    if (!pDocument)
        return;
    const std::wstring sPath = pDocument->GetPathName();
    if (m_table.find(sPath) == m_table.end())
        return;
    QM::Projectory::IProjectory* pProject = ProjectOf(m_pApp);
    if (pProject && pProject->IsOpened() && pProject->IsInProjectFolder(sPath))
        return;
    m_table.erase(sPath);
    m_pTab->SetFileItems(sPath, {});
}

std::wstring CTodoManager::Escape(const std::wstring& s)
{
    // Tab, line feed and carriage return as references too: a reader turns them into blanks.
    return QM::XML::EscapeXmlAttribute(s);
}

void CTodoManager::OnProjectClosing(QM::Projectory::IProjectory* pProject)
{
    if (!pProject)
        return;
    const bool bAtExit = pProject->GetCloseFlag() != 0;
    std::wstring sBlock = L"<todoblock>\n";
    std::vector<std::wstring> aGone;
    for (auto it = m_table.begin(); it != m_table.end();)
    {
        if (!pProject->IsInProjectFolder(it->first))
        {
            ++it;
            continue;
        }
        // A path XML cannot carry would make the whole block unreadable: that file alone is lost.
        if (IsXmlText(it->first))
        {
            sBlock += L"<todofile name=\"" + Escape(it->first) + L"\">\n";
            for (const STodoItem& item : it->second)
                sBlock += L"<todo name=\"" + Escape(item.m_strText) + L"\" pos=\"" +
                          std::to_wstring(item.m_nColumn) + L";" + std::to_wstring(item.m_nLine) + L"\"/>\n";
            sBlock += L"</todofile>\n";
        }
        if (!bAtExit)
            aGone.push_back(it->first);
        it = m_table.erase(it);
    }
    sBlock += L"</todoblock>\n";
    pProject->WriteProjectNode(sBlock, L"todoblock");
    if (!bAtExit)
        m_pTab->RemoveFiles(aGone);
}

void CTodoManager::OnProjectOpened(QM::Projectory::IProjectory* pProject)
{
    if (pProject)
        ReadBlock(pProject->ReadProjectNode(L"todoblock"), pProject);
}

void CTodoManager::ReadBlock(const std::wstring& sBlock, QM::Projectory::IProjectory* pProject)
{
    m_sLoadPath.clear();
    m_aLoad.clear();
    bool bRead = false;
    if (!sBlock.empty())
    {
        try
        {
            QM::XML::CXmlSaxParser::Parse(sBlock, true, this);
            bRead = true;
        }
        catch (const QM::Base::CException&)
        {
            // What was read before the fault is kept and shown.
        }
    }
    if (bRead && pProject)
        for (const std::wstring& sMissing : pProject->GetExternalChanges().aMissing)
            m_table.erase(sMissing);
    m_aLoad.clear();
    for (const auto& [sPath, aItems] : m_table)
        m_pTab->SetFileItems(sPath, aItems);
}

QM::XML::IXmlElementHandler* CTodoManager::OnElementStart(const QM::XML::SXmlElement& element)
{
    if (element.m_sName == L"todofile")
    {
        m_aLoad.clear();
        m_sLoadPath = element.GetAttribute(L"name");
        if (!m_sLoadPath.empty() && !Win::FileExists(m_sLoadPath))
            m_sLoadPath.clear();
    }
    else if (element.m_sName == L"todo" && !m_sLoadPath.empty())
    {
        const std::wstring& sPos = element.GetAttribute(L"pos");
        const std::size_t nSplit = sPos.find(L';');
        if (nSplit != std::wstring::npos)
            m_aLoad.push_back({m_sLoadPath, element.GetAttribute(L"name"), ReadInt(sPos.substr(0, nSplit)),
                               ReadInt(sPos.substr(nSplit + 1))});
    }
    return nullptr;
}

void CTodoManager::OnElementEnd(const QM::XML::SXmlElement& element)
{
    if (element.m_sName != L"todofile" || m_aLoad.empty())
        return;
    m_table.emplace(m_sLoadPath, m_aLoad);
    m_aLoad.clear();
}

void CTodoManager::GoToItem(const STodoItem& item)
{
    try
    {
        if (item.m_strFile.empty() || !Win::FileExists(item.m_strFile) || !m_pApp)
            return;
        QM::SDK::IDocManager* pManager = m_pApp->GetDocManager();
        auto* pDocument = pManager ? dynamic_cast<QM::SDK::IStandartDocument*>(
                                         pManager->OpenDocument(item.m_strFile, nullptr, true))
                                   : nullptr;
        if (!pDocument)
            return;
        QM::SDK::IStandartView* pStdView = pDocument->GetActiveView();
        QM::Editor::IViewEdit* pView = pStdView ? pStdView->GetViewEdit() : nullptr;
        if (!pView)
            return;
        QM::Editor::CTextIterator at = pView->GetDocBuffer()->Begin();
        at.SetPos(item.m_nColumn, item.m_nLine);
        QM::Editor::CViewTextIterator viewAt = pView->GetViewBuffer()->Begin();
        viewAt.SetDocPos(at);
        pDocument->Activate();
        pView->GetTextProcessor()->GetSelection()->SetSel(QM::Editor::SViewRange(viewAt, viewAt, false),
                                                          true);
        pView->GetTextProcessor()->GetVisible()->EnsureVisible(viewAt, 0);
        if (Win::CWnd* pWnd = pView->GetWnd() ? pView->GetWnd()->GetCWnd() : nullptr)
            pWnd->SetFocus();
    }
    catch (...)
    {
        // A task that cannot be reached (its line is gone, the view is no text view) is left.
    }
}

void CTodoManager::ExecuteTreeAction(int nAction)
{
    m_pTab->ExecuteTreeAction(nAction);
}

void CTodoManager::ShowItemMenu(const STodoItem& item, int x, int y)
{
    m_selected = item;
    if (QM::Base::IsAlive(m_pItemMenu))
        m_pItemMenu->Show(x, y, -1, static_cast<Win::COLORREF>(-1));
}

void CTodoManager::ShowFileMenu(int x, int y)
{
    if (QM::Base::IsAlive(m_pFileMenu))
        m_pFileMenu->Show(x, y, -1, static_cast<Win::COLORREF>(-1));
}

} // namespace QM::SyntaxParser
