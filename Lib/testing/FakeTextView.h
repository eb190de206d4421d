#pragma once
// For tests of any deliverable: an edit view over a document's text. View
// lines follow the text (one view line per document line, one cell per
// character, 8 x 16 pixels, no folding or wrapping); the view has a
// selection, a visible area that counts its calls, and settings with the two
// options an edit reads. CFakeTextDocument is a text that never changes, for
// tests that only place a caret; tests that edit put the view over the
// editor's own document buffer.

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Lib/buffer/DocText.h"
#include "Lib/testing/ViewEditStub.h"
#include "Lib/testing/ViewPartStubs.h"
#include "Lib/viewcells/ViewCells.h"

#include <boost/signals2/connection.hpp>

#include <string>
#include <vector>

namespace QM::Editor::Test
{

class CFakeCharSize : public ICharSizeInfo
{
public:
    Win::SIZE GetDefaultCharSize() override { return Win::SIZE{8, 16}; }
    Win::SIZE GetCharSize(wchar_t, int) override { return Win::SIZE{8, 16}; }
    Win::SIZE GetCharSizeAt(const SDocCharData&, int) override { return Win::SIZE{8, 16}; }
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}
};

class CFakeSettings : public ISettings
{
public:
    int GetTabSize() override { return m_nTabSize; }
    bool GetIndentWithSpaces() override { return m_bSpaces; }

    // What only painting reads: plain defaults.
    Win::LOGFONTW& GetFont(Win::LOGFONTW& lf) override { return lf; }
    Win::LOGFONTW& GetPlainFont(Win::LOGFONTW& lf) override { return lf; }
    bool GetShowLineNumbers() override { return false; }
    bool GetHighlightActiveLine() override { return false; }
    QM::SDK::SPrefColor& GetActiveLineColor(QM::SDK::SPrefColor& color) override { return color; }
    Win::COLORREF GetSelectionColor() override { return 0x6A240A; }
    QM::SDK::SPrefColor& GetWhitespaceColor(QM::SDK::SPrefColor& color) override { return color; }
    Win::COLORREF GetBackgroundColor() override { return 0xFFFFFF; }
    Win::COLORREF GetDefaultTextColor() override { return 0; }
    Win::COLORREF GetDifferentLineColor() override { return 0x6EA0F5; }
    Win::COLORREF GetFakeLineColor() override { return 0xE1DC82; }
    bool GetShowTabsAndSpaces() override { return false; }
    bool GetShowLineBreaks() override { return false; }
    bool GetShowIndentGuides() override { return false; }
    bool GetSmartHighlighting() override { return false; }
    void SetWordWrap(bool) override {}
    void SetShowLineNumbers(bool) override {}
    bool GetWordWrap() override { return false; }
    bool GetCodeFolding() override { return false; }
    bool GetOverwriteMode() override { return false; }
    void SetOverwriteMode(bool) override {}
    QM::SDK::SPrefColor& GetLineNumbersColor(QM::SDK::SPrefColor& color) override { return color; }
    bool GetAutoFill() override { return false; }
    bool GetAutoIndent() override { return false; }
    void ChangeFontSize(int) override {}
    void WriteCrashDump(const std::wstring&, IDocBuffer*) override {}

    int m_nTabSize = 4;
    bool m_bSpaces = false;
};

// A document text that no one edits: reading works, every edit raises
// std::logic_error.
class CFakeTextDocument : public CDocTextBuffer, public IDocBuffer
{
public:
    explicit CFakeTextDocument(const std::wstring& sText) : CDocTextBuffer(sText) {}

    CTextIterator Begin() override { return CDocTextBuffer::Begin(); }
    CTextIterator End() override { return CDocTextBuffer::End(); }
    CLineIterator LineBegin() override { return CDocTextBuffer::LineBegin(); }
    CLineIterator LineEnd() override { return CDocTextBuffer::LineEnd(); }
    std::wstring GetText(const SDocRange& range, const std::wstring& sLineBreak) override;
    std::wstring GetText(const CTextIterator& from, const CTextIterator& to,
                         const std::wstring& sLineBreak) override;
    std::wstring GetText(const std::wstring& sLineBreak) override;
    void DeleteText(SDocRange& range) override;
    void DeleteText(CTextIterator& from, CTextIterator& to) override;
    void Reserved(const CTextIterator& from, const CTextIterator& to, const std::wstring& sText) override;
    CTextIterator InsertText(const CTextIterator& pos, const std::wstring& sText) override;
    int GetLinesCount() override { return CDocTextBuffer::GetLinesCount(); }
};

// Rebuilds every view line after each change of the document, as the view
// buffer does for the lines a change touches.
class CFakeViewBuffer : public CViewTextBuffer, public IViewBuffer
{
public:
    // text is the document's own lines; doc announces its changes.
    CFakeViewBuffer(CDocTextBuffer& text, IDocBuffer& doc, ICharSizeInfo* pCharSize);
    ~CFakeViewBuffer() override;

    CViewTextIterator Begin() override { return CViewTextBuffer::Begin(); }
    CViewTextIterator End() override { return CViewTextBuffer::End(); }
    CViewLineIterator LineBegin() override { return CViewTextBuffer::LineBegin(); }
    CViewLineIterator LineEnd() override { return CViewTextBuffer::LineEnd(); }
    Win::SIZE GetTextSize() override { return Win::SIZE{0, 0}; }
    int GetLinesCount() override { return CViewTextBuffer::GetLinesCount(); }
    void RebuildAll() override { Rebuild(); }
    void RebuildLines(int, int) override {}

    // A view position; x may lie beyond its line's end (virtual space).
    CViewTextIterator At(int x, int y);
    void Rebuild();

private:
    CDocTextBuffer& m_text;
    IDocBuffer& m_doc;
    ICharSizeInfo* m_pCharSize;
    boost::signals2::scoped_connection m_inserted;
    boost::signals2::scoped_connection m_deleted;
    boost::signals2::scoped_connection m_reset;
};

class CFakeViewEdit : public QM::Testing::CViewEditStub,
                      public ITextProcessor,
                      public ISelection,
                      public QM::Testing::CVisibleStub
{
public:
    // pUndo may be null for a view whose text is never edited.
    CFakeViewEdit(CDocTextBuffer& text, IDocBuffer& doc, IUndoRedo* pUndo);
    // A view of a document that is both its text and its buffer.
    template <class TDocument>
    CFakeViewEdit(TDocument& doc, IUndoRedo* pUndo) : CFakeViewEdit(doc, doc, pUndo)
    {
    }

    // The view lives on the test's stack.
    void Release() override {}

    IViewBuffer* GetViewBuffer() override { return &m_viewBuffer; }
    IDocBuffer* GetDocBuffer() override { return &m_doc; }
    ITextProcessor* GetTextProcessor() override { return this; }
    ISettings* GetSettings() override { return &m_settings; }
    IUndoRedo* GetUndoRedo() override { return m_pUndo; }
    // The parts no test of a view's text reaches.
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    ILinkManager* GetLinkManager() override { return nullptr; }
    ICharSizeInfo* GetCharSizeInfo() override { return &m_charSize; }
    QM::SDK::IApplication* GetApplication() override { return nullptr; }
    IViewScreen* GetViewScreen() override { return nullptr; }
    IPairHighlight* GetPairHighlight() override { return nullptr; }
    IReadOnlyManager* GetReadOnlyManager() override { return nullptr; }
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    void Print(Win::CDC*, int, int, int, int, const std::wstring&) override {}

    ISelection* GetSelection() override { return this; }
    ISelection* GetLinkSelection() override { return this; }
    IVisible* GetVisible() override { return this; }

    SViewRange GetSel() override { return m_sel; }
    void SetSel(const SViewRange& range, bool bNotify) override;

    void UpdateDesiredX() override { ++m_nDesiredXUpdates; }
    void EnsureSelectionVisible(int nMode) override { m_scrollModes.push_back(nMode); }
    Win::POINT TextToClient(int x, int y) override { return Win::POINT{x, y}; }
    CViewLineIterator GetFirstVisibleLine() override { return m_viewBuffer.LineBegin(); }
    CViewLineIterator GetLastVisibleLine() override { return m_viewBuffer.LineEnd(); }
    CViewTextIterator GetFirstVisiblePos() override { return m_viewBuffer.Begin(); }
    CViewTextIterator GetLastVisiblePos() override { return m_viewBuffer.End(); }

    // Selects from (x1, y1) to (x2, y2), view positions.
    void Select(int x1, int y1, int x2, int y2, bool bBlock = false);
    SViewRange Range(int x1, int y1, int x2, int y2, bool bBlock = false);
    std::wstring Text() { return m_doc.GetText(L"\n"); }

    IDocBuffer& m_doc;
    IUndoRedo* m_pUndo;
    CFakeCharSize m_charSize;
    CFakeSettings m_settings;
    CFakeViewBuffer m_viewBuffer;
    SViewRange m_sel;
    int m_nNotifiedSelections = 0;
    int m_nDesiredXUpdates = 0;
    std::vector<int> m_scrollModes;
};

// A fixed text and one view of it.
struct SFakeTextView
{
    explicit SFakeTextView(const std::wstring& sText) : doc(sText), view(doc, nullptr) {}

    CFakeTextDocument doc;
    CFakeViewEdit view;
};

// "(x,y)" of a position, for messages.
std::string PosOf(const CTextIterator& it);
std::string PosOf(const CViewTextIterator& it);

} // namespace QM::Editor::Test
