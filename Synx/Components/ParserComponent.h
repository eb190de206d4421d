#pragma once
// The parser component: the one object through which the host and the other
// components reach the syntax-parser library. It owns the default regions and
// turns each into a colour preference, copies the preferences' colours back
// into the regions whenever they are saved, and registers the library's file
// types with the host.

#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/SynxBase/DefRegions.h"
#include "Synx/Components/AutoComplete/css/CssCompatibility.h"
#include "Synx/Components/BaseParserConstructor.h"
#include "Synx/Components/Cf/CFOptions.h"
#include "Synx/Components/HtmlToolbar/HtmlToolbar.h"
#include "Synx/Components/ParserComponent/PhpComponents.h"
#include "Synx/Components/ParserComponent/PreparseManager.h"
#include "Synx/Components/ParserModeResolver.h"
#include "Synx/Components/RegionsFontManager.h"
#include "Synx/Components/Semantic/VarTypeParsers.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <utility>
#include <vector>

namespace Win
{
class CImageList;
}

namespace QM::SDK
{
class IContextMenu;
class IDocBarManager;
class IDocument;
class IFileType;
class IMainFrame;
class IMenu;
class IPreferenceVariable;
class IView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

class CACItemFactory;
class CBarTreeCtrl;
class CFileBrowserCtrl;
class CFileType;
class IFileBrowserCtrl;
class CObjectInterpreter;
class CSynxDocumentManager;
class CTodoManager;

class CParserComponent : public IParserComponent, public ICssAcTTHandlerSource, public boost::signals2::trackable
{
public:
    CParserComponent();
    ~CParserComponent() override;

    void InitComponent(QM::SDK::IApplication* pApplication) override;
    std::wstring GetComponentName() override { return L"IParserComponent"; }

    // Made when the component is initialised (null before).
    IACItemFactory* GetACItemFactory() override;
    ICodeStructure* GetCodeStructure() override { return m_phpComponents.GetCodeStructure(); }
    void GoToSymbol(const std::wstring& sName, ISynRegion* pKind) override;
    // The library's parser-document manager, or the one handed in.
    ISynxDocumentManager* GetSynxDocManager() override { return m_pSynxDocManager.get(); }
    CDefRegions* GetDefRegions() override { return &m_defRegions; }
    std::shared_ptr<CDefRegions> ShareDefRegions() override { return m_pDefRegions; }
    IRegionsFontManager* GetRegionsFontManager() override { return m_pFontManager.get(); }
    IBaseParserConstructor* GetBaseParserConstructor() override { return &m_baseParserConstructor; }
    // Made when the component is initialised (null before).
    IObjectInterpreter* GetInterpreter() override;
    QM::SDK::ICommand* CreateGoToCorrespondingFileCmd() override;
    ISemanticCodeFormater* GetSemanticCodeFormater() override { return m_pFormatter.get(); }
    IPreparseManager* GetPreparseManager() override { return &m_preparseManager; }

    virtual QM::SDK::IApplication* GetApplication() { return m_pApplication; }

    // The region variables in list order (a variable may serve several regions).
    const std::vector<std::pair<ISynRegion*, QM::SDK::IPreferenceVariable*>>& GetColorVariables() const
    {
        return m_aColorVariables;
    }

    // Copies every variable's colour and font into its regions, then fires sigColorsChanged.
    void OnColorsChange();

    // A manager handed in takes the place of the library's own (which is then never started);
    // the parsing-mode resolver learns from the documents it sets up.
    void SetSynxDocManager(std::shared_ptr<ISynxDocumentManager> pManager);
    // The parser modes of extensions no file type claims; the document factories ask it.
    CParserModeResolver* GetParserModeResolver() { return &m_parserModeResolver; }
    // The file types registered with the host, in registration order (the host owns them).
    const std::vector<QM::SDK::IFileType*>& GetFileTypes() const { return m_aFileTypes; }

    // The main menu in document mode: the "Parsing Mode" submenu of "&View" and the "&Edit"
    // entries (the comment commands, "Intellisense" with completion and Parameter Info, the
    // navigation commands).
    void OnFillDSMenu(QM::SDK::IMenu* pMenu);
    // The document menu: the "Code format", "SCSS" and "LESS" submenus of "&Tools" and the
    // "Autocomplete for ..." submenu of "&View" that plug-ins fill.
    void OnFillMainFrameAmplaMenu(QM::SDK::IMenu* pMenu);
    // Once the main frame exists: the services that need it (the format settings page).
    void OnMainFrameCreated(QM::SDK::IMainFrame* pFrame);
    // Each time the editor builds its context menu: a Go To Definition entry at its end.
    void OnFillEditorCtxMenu(QM::SDK::IContextMenu* pMenu);
    // The steps the main-frame handler has run, by name, in the order they ran.
    const std::vector<std::wstring>& GetMainFrameSteps() const { return m_aMainFrameSteps; }

    // The PHP code model.
    CPhpComponents* GetPhpComponents() { return &m_phpComponents; }
    // What the CSS completion entries describe themselves with; made with the main frame.
    CCssCompatibilityACTTHandler* GetCssAcTTHandler() override { return m_pCssAcTTHandler.get(); }
    // The return types of the PHP functions the code model and the open documents declare.
    CPhpFuncTypesKeeper* GetPhpFuncTypesKeeper() { return m_pFuncTypes.get(); }

    // The format options every formatting routine reads.
    CCFOptions& GetCFOptions() { return m_cfOptions; }
    // Gives the code formatter its services (the main-frame handler does it after the format
    // options; a host without a frame calls it itself).
    void InitSemanticCodeFormater();
    // The task markers of the open documents and the "TODO" bar.
    CTodoManager* GetTodoManager() { return m_pTodoManager.get(); }
    // Whether the files parsed for the code model find their tasks for the "TODO" bar (on by
    // default). A host that shows no tasks (the headless indexer) turns it off: the search
    // reads every comment of every file.
    bool KeepsFileTasks() const { return m_bFileTasks; }
    void SetKeepsFileTasks(bool bKeep) { m_bFileTasks = bKeep; }

    // The "Class View" bar's window: the PHP member tree of the code model.
    virtual CBarTreeCtrl* GetClassView();
    // The "File" bar's window, as the document factories' browser handlers reach it.
    IFileBrowserCtrl* GetFileBrowserCtrl();
    // A new Go To Definition command with its image (the "&Edit" menu and each editor context
    // menu get one of their own).
    QM::SDK::ICommand* CreateGoToDefinitionCmd(Win::HICON hImage);

protected:
    void CompletePreferences(QM::SDK::IApplication* pApplication);
    void InitFileTypes();
    void SetIconsForDefRegions();
    void OnOpenDoc(QM::SDK::IDocument* pDocument, int);
    void OnCloseDoc(QM::SDK::IDocument* pDocument);
    // The bars' windows handed to the frame's docking bars, "File" first, then "Class View".
    void AddFileBrowserBar(QM::SDK::IDocBarManager* pBars);
    void AddClassViewBar(QM::SDK::IDocBarManager* pBars);

private:
    std::vector<std::pair<ISynRegion*, QM::SDK::IPreferenceVariable*>> m_aColorVariables;
    // Declared early, so that it goes after the document manager: the documents' feeders write
    // into its trees until the documents go.
    CPhpComponents m_phpComponents{this};
    // Its libraries go into the code structure above.
    CPreparseManager m_preparseManager;
    QM::SDK::IApplication* m_pApplication = nullptr;
    bool m_bFileTasks = true;
    // Shared: a thread let go at the program's end may read them after the component.
    std::shared_ptr<CDefRegions> m_pDefRegions = std::make_shared<CDefRegions>();
    CDefRegions& m_defRegions = *m_pDefRegions;
    // After the code model and the regions it reads; it goes before both.
    std::unique_ptr<CPhpFuncTypesKeeper> m_pFuncTypes;
    CBaseParserConstructor m_baseParserConstructor;
    std::unique_ptr<CRegionsFontManager> m_pFontManager;
    std::vector<QM::SDK::IFileType*> m_aFileTypes;
    std::shared_ptr<CSynxDocumentManager> m_pOwnManager;
    std::unique_ptr<CObjectInterpreter> m_pInterpreter;
    std::unique_ptr<CACItemFactory> m_pACItemFactory;
    std::shared_ptr<ISynxDocumentManager> m_pSynxDocManager;
    CCFOptions m_cfOptions;
    std::unique_ptr<ISemanticCodeFormater> m_pFormatter;
    // Declared after the manager: destroyed first, so its connection ends before the manager.
    CParserModeResolver m_parserModeResolver;
    // The HTML toolbar's icons, released with the component.
    CHtmlToolbarsManager m_htmlToolbars;
    std::unique_ptr<CCssCompatibilityACTTHandler> m_pCssAcTTHandler;
    // The "Class View" bar's window, made at the first ask. After the regions and the code
    // model it mirrors, so it goes before both and its connections end first.
    struct SClassViewDeleter
    {
        void operator()(CBarTreeCtrl* pBar) const;
    };
    std::unique_ptr<CBarTreeCtrl, SClassViewDeleter> m_pClassView;
    // Connects the bar to the code model (InitComponent).
    void InitClassView();

    // The "File" bar. Made with the component, since the document factories add their browser
    // pictures to it when they are made; it goes before the documents and views it follows, and
    // its connections to them go with it.
    std::unique_ptr<CFileBrowserCtrl> m_pFileBrowser;

    // Go to definition: once the frame is loaded its command storage holds the command, whether
    // or not a menu put it there, so that Ctrl+click in the editor (which runs the command by
    // its caption) and F12 reach it.
    void RegisterGoToDefinitionCmd(QM::SDK::IMainFrame* pFrame);

    // The menus' command images (autocomplete, Parameter Info, Go To Definition): cut from their
    // strip when a menu first needs one. The icons stay for the run: the commands that show
    // them belong to the menus, which may outlive the component.
    Win::HICON CommandImage(int nImage);
    std::unique_ptr<Win::CImageList> m_pCommandImages;
    std::vector<Win::HICON> m_aCommandIcons;
    // The "&Edit" menu's Parameter Info command; the menu owns it.
    QM::SDK::ICommand* m_pParameterInfoCmd = nullptr;
    std::vector<std::wstring> m_aMainFrameSteps;
    // Last: it lets go of the documents' handlers and its bar before anything else goes.
    std::unique_ptr<CTodoManager> m_pTodoManager;
};

} // namespace QM::SyntaxParser
