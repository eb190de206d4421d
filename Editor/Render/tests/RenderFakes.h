#pragma once
// An edit view for painting, made of stand-ins for the parts other pieces of
// the editor build: the view lines of a real document buffer (one view line
// per document line, optional word wrap, right-to-left runs laid out in
// reverse), a visible area with a scroll offset, the text area of a view
// screen, settings, two selections, pair highlighting, links, read-only
// ranges, folding, file comparison, the parser's code areas and error
// ranges, the preview's CSS-inheritance marker, preference variables and an
// application that holds the components.

#include "Editor/DocBufferNew.h"
#include "Editor/Render/tests/FakeDocument.h"
#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/ICompareFilesManager.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/ILinkManager.h"
#include "Interface/Editor/IPairHighlight.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/PagePeek/IContentFillerManager.h"
#include "Interface/PagePeek/IStrikeCharHandler.h"
#include "Interface/PagePeek/IWebBrowserComponent.h"
#include "Lib/testing/NullWebBrowserComponent.h"
#include "Interface/SDK/IASManager.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SyntaxParser/ICodeStructure.h"
#include "Lib/testing/FakeCodeStructure.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Lib/testing/ParserComponentStub.h"
#include "Lib/testing/StructuresKeeperStub.h"
#include "Lib/testing/ViewEditStub.h"
#include "Lib/testing/ViewPartStubs.h"
#include "Win/Gui/Gdi.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace QM::Editor::RenderTest
{

using QM::Base::CTextPoint;
using QM::SDK::SPrefColor;

bool IsRtlChar(wchar_t ch);

class CFakeCharSize : public ICharSizeInfo
{
public:
    Win::SIZE GetDefaultCharSize() override { return Win::SIZE{m_nWidth, m_nHeight}; }
    // A tab reaches the next stop.
    Win::SIZE GetCharSize(wchar_t ch, int x) override;
    Win::SIZE GetCharSizeAt(const SDocCharData& cell, int x) override { return GetCharSize(cell.ch, x); }
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}

    int m_nWidth = 8;
    int m_nHeight = 16;
    int m_nTabSize = 4;
    // Cell widths other than the default one.
    std::map<wchar_t, int> m_widths;
};

class CFakeSettings : public ISettings
{
public:
    CFakeSettings();

    Win::LOGFONTW& GetFont(Win::LOGFONTW& lf) override { return lf = m_lfStyled; }
    Win::LOGFONTW& GetPlainFont(Win::LOGFONTW& lf) override { return lf = m_lfPlain; }
    int GetTabSize() override { return m_nTabSize; }
    bool GetShowLineNumbers() override { return m_bLineNumbers; }
    bool GetHighlightActiveLine() override { return m_bActiveLine; }
    SPrefColor& GetActiveLineColor(SPrefColor& color) override { return color = m_crActiveLine; }
    Win::COLORREF GetSelectionColor() override { return 0x6A240A; }
    SPrefColor& GetWhitespaceColor(SPrefColor& color) override { return color = m_crWhitespace; }
    Win::COLORREF GetBackgroundColor() override { return m_crBackground; }
    Win::COLORREF GetDefaultTextColor() override { return m_crDefaultText; }
    Win::COLORREF GetDifferentLineColor() override { return 0x6EA0F5; }
    Win::COLORREF GetFakeLineColor() override { return 0xE1DC82; }
    bool GetShowTabsAndSpaces() override { return m_bTabsSpaces; }
    bool GetShowLineBreaks() override { return m_bLineBreaks; }
    bool GetShowIndentGuides() override { return m_bGuides; }
    bool GetIndentWithSpaces() override { return false; }
    bool GetSmartHighlighting() override { return m_bSmart; }
    void SetWordWrap(bool) override {}
    void SetShowLineNumbers(bool bShow) override { m_bLineNumbers = bShow; }
    bool GetWordWrap() override { return false; }
    bool GetCodeFolding() override { return false; }
    bool GetOverwriteMode() override { return false; }
    void SetOverwriteMode(bool) override {}
    SPrefColor& GetLineNumbersColor(SPrefColor& color) override { return color; }
    bool GetAutoFill() override { return false; }
    bool GetAutoIndent() override { return false; }
    void ChangeFontSize(int) override {}
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}

    Win::LOGFONTW m_lfStyled;
    Win::LOGFONTW m_lfPlain;
    int m_nTabSize = 4;
    bool m_bLineNumbers = true;
    bool m_bActiveLine = false;
    SPrefColor m_crActiveLine{0, 0xAABBBB, 0};
    SPrefColor m_crWhitespace;
    Win::COLORREF m_crBackground = 0xFFFFFF;
    Win::COLORREF m_crDefaultText = 0x000000;
    bool m_bTabsSpaces = false;
    bool m_bLineBreaks = false;
    bool m_bGuides = false;
    bool m_bSmart = false;
};

class CFakeSelection : public ISelection
{
public:
    explicit CFakeSelection(const SViewRange& range) : m_range(range) {}
    SViewRange GetSel() override { return m_range; }
    void SetSel(const SViewRange& range, bool) override { m_range = range; }

    SViewRange m_range;
};

// Preference variables: only their values.
class CFakeVariable : public QM::SDK::IPreferenceVariable
{
public:
    explicit CFakeVariable(std::wstring sName) : m_sName(std::move(sName)) {}

    void Release() override {}
    void SetColor(const SPrefColor& value, bool, bool) override;
    void SetInt(int nValue, bool, bool) override;
    void SetString(const std::wstring& sValue, bool, bool) override;
    void SetUserData(int) override {}
    int GetUserData() const override { return 0; }
    std::wstring GetString(bool, bool) const override { return m_sValue; }
    int GetInt(bool, bool) const override { return m_nValue; }
    SPrefColor GetColor(bool, bool) const override { return m_color; }
    QM::SDK::EPrefVarType GetType() const override { return m_type; }
    QM::SDK::IVarViewInfo* GetViewInfo() override { return nullptr; }
    QM::SDK::IPropInfo* GetPropInfo() override { return nullptr; }
    std::wstring GetName() const override { return m_sName; }
    std::wstring ToRegString() const override { return std::wstring(); }
    void FromRegString(const std::wstring&, bool) override {}
    void SetDefaultFromCurrent() override {}
    void EditDefault() override {}
    void ResetToDefault() override {}
    void DiscardEdit() override {}
    void SetRuntimeOnly(bool) override {}

private:
    std::wstring m_sName;
    std::wstring m_sValue;
    int m_nValue = 0;
    SPrefColor m_color;
    QM::SDK::EPrefVarType m_type = QM::SDK::QM_PV_NONE;
};

class CFakeASManager : public QM::SDK::IASManager
{
public:
    // The variable of that name, made on first use.
    CFakeVariable& Var(const std::wstring& sName);

    QM::SDK::IPreferenceVariable* GetVariable(const std::wstring& sName) override;
    QM::SDK::IPreferenceVariable* RegisterVariable(const std::wstring& sName) override { return &Var(sName); }
    QM::SDK::IPreferenceVariable* CreateVariable(const std::wstring&) override;
    QM::SDK::IPreferenceVariable* AddColorVariable(const std::wstring&, const std::wstring&,
                                                   const SPrefColor&, int) override;
    QM::SDK::IPreferenceTab* GetPreferenceTab(const std::wstring&) override { return nullptr; }
    QM::SDK::IPreferenceTab* AddPreferenceTab(const std::wstring&) override { return nullptr; }
    void AddCustomPreferenceTab(QM::SDK::IPreferenceTab*) override {}
    QM::SDK::IHelpSettings* CreateHelpSettings(const std::wstring&, int, const std::wstring&) override;
    QM::SDK::IHelpSettings* GetHelpSettings(const std::wstring&) override { return nullptr; }
    QM::SDK::IPreferenceVariable* AddCheckBoxVariable(const std::wstring&, QM::SDK::IPreferenceTab*, int,
                                                      const std::wstring&, const Win::RECT&) override;
    QM::SDK::IPreferenceVariable* AddTextVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                  const std::wstring&, const std::wstring&, const Win::RECT&,
                                                  bool) override;
    QM::SDK::IPreferenceVariable* AddNumberVariable(const std::wstring&, QM::SDK::IPreferenceTab*, int,
                                                    const std::wstring&, const Win::RECT&) override;
    QM::SDK::IPreferenceVariable* AddColorComboVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                        Win::COLORREF, const std::wstring&,
                                                        const Win::RECT&) override;
    QM::SDK::IPreferenceVariable* AddFileVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                  const std::wstring&, const std::wstring&, const Win::RECT&,
                                                  const std::wstring*, const std::wstring*) override;
    QM::SDK::IPreferenceVariable* AddComboVariable(const std::wstring&, QM::SDK::IPreferenceTab*,
                                                   const std::vector<std::wstring>&, const std::wstring&,
                                                   const Win::RECT&, int) override;
    QM::SDK::IPreferencesPropertyList* CreatePropertyList(QM::SDK::IPreferenceTab*,
                                                            const Win::RECT&) override;
    std::vector<QM::SDK::IPreferenceTab*> GetPreferenceTabs() override { return {}; }
    void ApplyAll() override {}
    void Reserved() override {}
    void SaveAll() override {}
    QM::SDK::IColorSettings* GetColorSettings() override { return nullptr; }
    int ShowPreferences(const std::wstring&) override { return 0; }

private:
    std::map<std::wstring, std::unique_ptr<CFakeVariable>> m_vars;
};

class CFakeApp : public QM::SDK::CStorageImpl<QM::SDK::IApplication>
{
public:
    void Release() override {}
    std::vector<std::wstring> GetPlugins() override { return {}; }
    std::wstring GetDataFolder() override { return std::wstring(); }
    std::wstring GetProgramFolder() override { return std::wstring(); }
    QM::SDK::IQMRegistryManager* GetRegistryManager() override { return nullptr; }
    QM::SDK::IMainFrame* GetMainFrame() override { return nullptr; }
    QM::SDK::IPropertyBar* GetPropertyBar() override { return nullptr; }
    QM::SDK::IASManager* GetASManager() override { return &m_prefs; }
    QM::SDK::IDocManager* GetDocManager() override { return nullptr; }
    QM::SDK::IWatchCtrl* GetWatchCtrl() override { return nullptr; }
    void SetWatchCtrl(QM::SDK::IWatchCtrl*) override {}
    QM::Encoding::IEncoding* GetEncoding() override { return nullptr; }
    void WriteProfileString(const std::wstring&, const std::wstring&, const std::wstring&) override {}
    std::wstring GetProfileString(const std::wstring&, const std::wstring&,
                                  const std::wstring& sDefault) override
    {
        return sDefault;
    }
    void WriteProfileInt(const std::wstring&, const std::wstring&, int) override {}
    int GetProfileInt(const std::wstring&, const std::wstring&, int nDefault) override { return nDefault; }
    QM::SDK::IView* GetActiveView() override { return nullptr; }
    IViewEdit* GetActiveViewEdit() override { return nullptr; }
    IViewEdit* FindActiveViewEdit() override { return nullptr; }
    QM::SDK::IResourceManager* GetResourceManager() override { return nullptr; }
    QM::SDK::IThreadManager* GetThreadManager() override { return nullptr; }
    Win::CDocTemplate* CreateDocTemplate(const std::wstring&, Win::CRuntimeClass*,
                                         Win::CRuntimeClass*) override
    {
        return nullptr;
    }
    void AddDocTemplate(Win::CDocTemplate*) override {}
    Win::POSITION GetFirstDocTemplatePosition() override { return nullptr; }
    QM::SDK::IDocTemplate* GetNextDocTemplate(Win::POSITION&) override { return nullptr; }
    QM::SDK::IReopenManager* GetReopenManager() override { return nullptr; }
    QM::SDK::IPathNavigator* GetPathNavigator() override { return nullptr; }
    QM::SDK::IPlugin* GetPlugin(const std::wstring&) override { return nullptr; }
    QM::SDK::IRSSReader* GetRSSReader() override { return nullptr; }
    Controls::IControlService* GetControlService() override { return nullptr; }
    void RedrawAllChildren() override {}
    QM::SDK::IFinderController* GetFinderController() override { return nullptr; }
    void SaveSession() override {}
    QM::SDK::IStopCloseManager* GetStopCloseManager() override { return nullptr; }
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}

    CFakeASManager m_prefs;
};

// The editor component: only its comparison manager, which answers a state
// per document line.
class CFakeEditor : public IEditor, public ICompareFilesManager
{
public:
    void InitComponent(QM::SDK::IApplication*) override {}
    std::wstring GetComponentName() override { return L"IEditor"; }
    IController* CreateController(const std::wstring&) override { return nullptr; }
    IViewEdit* GetActiveViewEdit() override { return nullptr; }
    IBookmarkManager* GetBookmarkManager() override { return nullptr; }
    IClipboard* GetClipboard() override { return nullptr; }
    ISettings* GetSettings() override { return nullptr; }
    ICompareFilesManager* GetCompareFilesManager() override { return this; }

    int GetLineState(QM::SDK::IDocument*, const CViewLineIterator& line) override;
    std::map<int, int> GetDifferentLines(QM::SDK::IDocument*) override { return m_states; }
    std::pair<QM::SDK::IStandartDocument*, QM::SDK::IStandartDocument*> GetDocuments() override { return {}; }

    std::map<int, int> m_states;
};

// The parser component with one parser document: its code areas by language
// and the error ranges of the code structure.
class CFakeParser : public QM::Testing::CParserComponentStub,
                    public QM::Testing::CFakeCodeStructure,
                    public QM::SyntaxParser::ISynxDocumentManager,
                    public QM::SyntaxParser::ISynxDocument,
                    public QM::Testing::CStructuresKeeperStub
{
public:
    struct SArea
    {
        QM::SyntaxParser::SAreaStyle style;
        std::vector<QM::SyntaxParser::SAreaRange> aRanges;
    };

    QM::SyntaxParser::ICodeStructure* GetCodeStructure() override { return this; }
    QM::SyntaxParser::ISynxDocumentManager* GetSynxDocManager() override { return this; }
    void GetErrorRanges(const std::wstring& sPath, int x1, int y1, int x2, int y2,
                        std::vector<QM::SyntaxParser::SErrorRange>& aErrors) override;
    std::shared_ptr<QM::SyntaxParser::ISynxDocument> GetDocument(QM::SDK::IDocument* pDocument) override;
    QM::SDK::IDocument* GetDocument() override { return m_pDocument; }
    QM::SyntaxParser::ISynxStructuresKeeper* GetStructuresKeeper() override { return this; }
    std::unique_ptr<QM::SyntaxParser::ICodeArea> GetCodeArea(const std::wstring& sLanguage) override;
    std::vector<std::wstring> GetLanguages() override;

    std::map<std::wstring, SArea> m_areas;
    std::vector<QM::SyntaxParser::SErrorRange> m_errors;
    // The documents the areas and errors belong to.
    QM::SDK::IDocument* m_pDocument = nullptr;
};

// The filler manager of the fake inspector: it strikes out the given positions of one document
// buffer.
class CFakeFillerManager : public QM::PagePeek::IContentFillerManager, public QM::PagePeek::IStrikeCharHandler
{
public:
    QM::PagePeek::CHandlerStorage<QM::PagePeek::IContentFillerManagerHandler>* GetHandlerStorage() override
    {
        return nullptr;
    }
    QM::PagePeek::IStrikeCharHandler* GetStrikeCharHandler() override { return this; }
    bool IsCharStruck(const IDocBuffer* pDocument, const CTextPoint& position) override;

    // The buffer whose positions are struck; no other buffer's.
    const IDocBuffer* m_pBuffer = nullptr;
    std::set<std::pair<int, int>> m_overridden;
};

// The preview with an inspector.
class CFakeBrowser : public QM::Testing::CNullWebBrowserComponent, public QM::PagePeek::IInspector
{
public:
    QM::PagePeek::IInspector* GetCurrentInspector() override { return this; }

    QM::PagePeek::IHandlerStorage<QM::PagePeek::IInspectorHandler>* GetHandlerStorage() override { return nullptr; }
    QM::PagePeek::IContentFillerManager* GetContentFillerManager() override { return &m_manager; }
    bool IsStarted() override { return true; }
    QM::PagePeek::IViewContentManager* GetHTMLCodeViewContentManager() override { return nullptr; }
    QM::PagePeek::IViewContentManager* GetHTMLDOMViewContentManager() override { return nullptr; }
    void Refresh() override {}
    void CreateHandlerStorage() override {}
    void CreateStateSystem() override {}

    CFakeFillerManager m_manager;
};

// View lines over a document buffer.
class CFakeViewBuffer : public CViewTextBuffer, public IViewBuffer
{
public:
    CViewTextIterator Begin() override { return CViewTextBuffer::Begin(); }
    CViewTextIterator End() override { return CViewTextBuffer::End(); }
    CViewLineIterator LineBegin() override { return CViewTextBuffer::LineBegin(); }
    CViewLineIterator LineEnd() override { return CViewTextBuffer::LineEnd(); }
    Win::SIZE GetTextSize() override { return Win::SIZE{0, 0}; }
    int GetLinesCount() override { return CViewTextBuffer::GetLinesCount(); }
    void RebuildAll() override {}
    void RebuildLines(int, int) override {}

    // One view line per document line; with nWrapColumns > 0 a line wraps
    // after that many cells.
    void Build(CDocBufferNew& doc, ICharSizeInfo* pCharSize, int nWrapColumns);
};

struct SViewOptions
{
    int nWrapColumns = 0;
    // The text area, client coordinates.
    Win::RECT rcText{30, 0, 630, 200};
    // Font face and pixel height of both editor fonts.
    std::wstring sFace = L"Liberation Mono";
    int nFontHeight = 13;
    // Style of the user's styled font.
    bool bStyledItalic = false;
};

class CRenderView : public QM::Testing::CViewEditStub,
                    public ITextProcessor,
                    public QM::Testing::CVisibleStub,
                    public QM::Testing::CViewScreenStub,
                    public ITextScreenArea,
                    public IReadOnlyManager,
                    public IPairHighlight,
                    public ILinkManager,
                    public QM::SDK::ICodeColapsingManager
{
public:
    // Needs the application object of the platform layer (fonts).
    explicit CRenderView(const std::wstring& sText, const SViewOptions& options = {});
    ~CRenderView() override;

    // Lays the view lines out again (after colouring or a change of text).
    void Relayout();
    CViewTextIterator ViewAt(int x, int nLine);
    CViewLine& Line(int nLine) { return *m_viewBuffer.m_Text[static_cast<std::size_t>(nLine)]; }
    void Select(int x1, int y1, int x2, int y2);
    // Adds the editor, parser and preview components to the application.
    void AddComponents();

    // IViewEdit
    void Release() override {}
    IViewBuffer* GetViewBuffer() override { return &m_viewBuffer; }
    IDocBuffer* GetDocBuffer() override { return &m_doc; }
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return this; }
    ITextProcessor* GetTextProcessor() override { return this; }
    ILinkManager* GetLinkManager() override { return this; }
    ICharSizeInfo* GetCharSizeInfo() override { return &m_charSize; }
    ISettings* GetSettings() override { return &m_settings; }
    IUndoRedo* GetUndoRedo() override { return nullptr; }
    QM::SDK::IApplication* GetApplication() override { return &m_app; }
    IViewScreen* GetViewScreen() override { return this; }
    IPairHighlight* GetPairHighlight() override { return this; }
    IReadOnlyManager* GetReadOnlyManager() override { return this; }
    QM::SDK::IDocument* GetDocument() override { return &m_document; }
    // Runs a real print job, as the edit view does.
    void Print(Win::CDC* pPrinterDC, int nFirstLine, int nLastLine, int nSelectionOnly, int nWholeDocument,
               const std::wstring& sDocName) override;

    // ITextProcessor
    ISelection* GetSelection() override { return &m_selection; }
    ISelection* GetLinkSelection() override { return &m_linkSelection; }
    IVisible* GetVisible() override { return this; }

    // IVisible
    void UpdateDesiredX() override {}
    void EnsureSelectionVisible(int) override {}
    Win::POINT TextToClient(int x, int y) override;
    CViewLineIterator GetFirstVisibleLine() override;
    CViewLineIterator GetLastVisibleLine() override;
    CViewTextIterator GetFirstVisiblePos() override { return m_viewBuffer.Begin(); }
    CViewTextIterator GetLastVisiblePos() override { return m_viewBuffer.End(); }

    // IViewScreen, ITextScreenArea
    ITextScreenArea* GetTextScreen() override { return this; }
    Win::RECT GetRect() override { return m_options.rcText; }

    // IReadOnlyManager: document ranges, both ends included.
    std::vector<SReadOnlyRange> GetRanges() override;
    int CanEdit(const SViewRange& range) override;
    int IsReadOnly(const CViewTextIterator&) override { return 0; }
    void AddRange(const SDocRange&) override {}
    void AddRange(const SViewRange&) override {}
    void Clear() override {}

    // IPairHighlight
    bool IsInPair(const CViewTextIterator& pos) override;
    void SetPairs(const TRanges& ranges) override { m_pairs = ranges; }
    const TRanges& GetPairs() override { return m_pairs; }
    void ClearPairs() override { m_pairs.clear(); }
    void SetFontStyle(int nStyle) override { m_nPairStyle = nStyle; }
    int GetFontStyle() override { return m_nPairStyle; }
    SPrefColor GetPairColor() override { return m_pairColor; }
    void SetPairColor(const SPrefColor& color) override { m_pairColor = color; }

    // ILinkManager: labels by document line.
    void AddLink(const SLink& link) override { m_links[link.m_nLine] = link.m_sLabel; }
    void RemoveLink(int nLine) override { m_links.erase(nLine); }
    void SetActive(int nLine) override { m_nActiveLink = nLine; }
    int OpenActive() override { return 0; }
    int GetActive() override { return m_nActiveLink; }
    QM::SDK::CFileLink GetTarget(int) override { return {}; }
    std::wstring GetText(int nLine) override { return m_links[nLine]; }
    bool HasLink(int nLine) override { return m_links.count(nLine) > 0; }
    bool IsActive(int nLine) override { return nLine == m_nActiveLink; }
    std::wstring GetDisplayText(int nLine, Win::CDC*) override { return m_links[nLine]; }
    Win::RECT GetLinkRect(int nLine) override;

    // ICodeColapsingManager
    std::wstring GetPlaceholderText(const CTextIterator&) override { return L"..."; }
    std::vector<QM::SDK::SFoldRange> GetCollapsedRanges() override { return {}; }
    void SetRangesToRestore(std::vector<QM::SDK::SFoldRange>) override {}

    SViewOptions m_options;
    CFakeDocument m_document{L"/tmp/render-test.php"};
    CFakeApp m_app;
    CDocBufferNew m_doc;
    CFakeCharSize m_charSize;
    CFakeSettings m_settings;
    CFakeViewBuffer m_viewBuffer;
    CFakeSelection m_selection;
    CFakeSelection m_linkSelection;
    Win::POINT m_offset{0, 0};
    std::vector<std::pair<CTextPoint, CTextPoint>> m_readOnly;
    TRanges m_pairs;
    int m_nPairStyle = 0;
    SPrefColor m_pairColor{0, 0x00FF00, 0x0000FF};
    std::map<int, std::wstring> m_links;
    int m_nActiveLink = -1;
    std::shared_ptr<CFakeEditor> m_pEditor;
    std::shared_ptr<CFakeParser> m_pParser;
    std::shared_ptr<CFakeBrowser> m_pBrowser;
};

} // namespace QM::Editor::RenderTest
