#pragma once
// The TODO manager of the parser component: it gathers the TODO handlers'
// lists of the open documents into a per-file table and shows it in the "TODO"
// bar; tasks of a closed document stay while its file lies in the open
// project, and go into the project file's "todoblock" when the project closes,
// to come back when it opens again.

#include "Interface/SDK/ICommand.h"
#include "Interface/SyntaxParser/ITodoHandler.h"
#include "Lib/xml/XmlSaxParser.h"
#include "Win/Gui/Image.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/trackable.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IContextMenu;
class IDocument;
} // namespace QM::SDK

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::SyntaxParser
{

class CParserComponent;
class CTodoTab;
class ISynxDocument;
class ISynxDocumentManager;

class CTodoManager : public QM::XML::IXmlElementHandler, public boost::signals2::trackable
{
public:
    using TTable = std::map<std::wstring, std::vector<STodoItem>>;

    // Follows the new parser documents of the component's document manager; makes the bar.
    explicit CTodoManager(CParserComponent* pComponent);
    ~CTodoManager() override;
    CTodoManager(const CTodoManager&) = delete;
    CTodoManager& operator=(const CTodoManager&) = delete;

    // The document manager whose new documents are followed (another one replaces it).
    void Connect(ISynxDocumentManager* pManager);
    // The bar, its icons and menus, and the project's signals, once the main frame exists.
    void OnMainFrameCreated(QM::SDK::IApplication* pApp);

    void OnSynxDocumentCreated(std::shared_ptr<ISynxDocument> pDocument);
    void OnTodoListChanged(ITodoHandler* pHandler);
    void OnDocumentClosed(QM::SDK::IDocument* pDocument);
    void OnProjectOpened(QM::Projectory::IProjectory* pProject);
    void OnProjectClosing(QM::Projectory::IProjectory* pProject);
    // Takes the tasks of a "todoblock" into the table and shows the table. A block that does not
    // parse gives what was read before the fault.
    void ReadBlock(const std::wstring& sBlock, QM::Projectory::IProjectory* pProject);

    // Opens the task's file at its position; does nothing when that cannot be done.
    void GoToItem(const STodoItem& item);
    // 1 toggles the selected row of the bar, 2 expands all, 3 collapses all.
    void ExecuteTreeAction(int nAction);
    void ShowItemMenu(const STodoItem& item, int x, int y);
    void ShowFileMenu(int x, int y);
    Win::HICON GetTaskIcon() const { return m_hTaskIcon; }
    Win::HICON GetFileIcon() const { return m_hFileIcon; }

    const TTable& GetTable() const { return m_table; }
    CTodoTab* GetTab() const { return m_pTab.get(); }
    const STodoItem& GetSelectedItem() const { return m_selected; }
    QM::SDK::IContextMenu* GetItemMenu() const { return m_pItemMenu; }
    QM::SDK::IContextMenu* GetFileMenu() const { return m_pFileMenu; }

    // The project file's element for the table's files inside the project folder.
    static std::wstring Escape(const std::wstring& s);

    // IXmlElementHandler: the elements of the block being read.
    QM::XML::IXmlElementHandler* OnElementStart(const QM::XML::SXmlElement& element) override;
    void OnElementEnd(const QM::XML::SXmlElement& element) override;
    // The component owns the manager: a reader never releases it.
    void Release() override {}

private:
    void ConnectProject(QM::Projectory::IProjectory* pProject);

    QM::SDK::IApplication* m_pApp = nullptr;
    TTable m_table;
    QM::SDK::IContextMenu* m_pItemMenu = nullptr;
    QM::SDK::IContextMenu* m_pFileMenu = nullptr;
    std::unique_ptr<CTodoTab> m_pTab;
    STodoItem m_selected;
    Win::HICON m_hTaskIcon = nullptr;
    Win::HICON m_hFileIcon = nullptr;
    Win::CImageList m_images;
    std::wstring m_sLoadPath;
    std::vector<STodoItem> m_aLoad;
    boost::signals2::scoped_connection m_documents;
    std::vector<boost::signals2::scoped_connection> m_aProject;
};

// The bar's context-menu commands.
class CTodoCmd : public QM::SDK::CEmptyCmd
{
public:
    CTodoCmd(CTodoManager* pManager, const std::wstring& sCaption, Win::HICON hIcon = nullptr)
        : CEmptyCmd(sCaption, hIcon), m_pManager(pManager)
    {
    }
    std::wstring GetCommandName() override { return L"CTodoCmd"; }

protected:
    CTodoManager* m_pManager;
};

// "Go to": the task the item menu was opened on.
class CTodoGoToCmd : public CTodoCmd
{
public:
    explicit CTodoGoToCmd(CTodoManager* pManager, Win::HICON hIcon = nullptr)
        : CTodoCmd(pManager, L"Go to", hIcon)
    {
    }
    void Execute(int) override { m_pManager->GoToItem(m_pManager->GetSelectedItem()); }
};

// "Expand/Collapse", "Expand All", "Collapse All" of the file menu.
class CTodoParentContextCmd : public CTodoCmd
{
public:
    CTodoParentContextCmd(CTodoManager* pManager, const std::wstring& sCaption, int nAction)
        : CTodoCmd(pManager, sCaption), m_nAction(nAction)
    {
    }
    void Execute(int) override { m_pManager->ExecuteTreeAction(m_nAction); }
    int GetAction() const { return m_nAction; }

private:
    int m_nAction;
};

} // namespace QM::SyntaxParser
