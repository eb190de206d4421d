#pragma once
// The class library's document/view pieces: a document with its views, a view window that
// belongs to a document and a frame, a template that keeps the documents of one kind, and the
// run-time class record through which a template makes documents and views of classes it only
// knows by that record.
//
// Life cycle, as with the class library: a view deletes itself when its window is destroyed and
// leaves its document's view list; a document whose last view goes while its auto-delete flag
// is on closes itself (OnCloseDocument), destroying the frames of its views and then itself;
// a document leaves its template's list when it is deleted.

#include "Win/Gui/Wnd.h"

#include <cstddef>
#include <functional>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Win
{

struct SPosition;
using POSITION = SPosition*;

// A list position: index + 1, so that null ends a walk.
inline POSITION PositionOfIndex(std::size_t nIndex)
{
    return reinterpret_cast<POSITION>(nIndex + 1);
}
inline std::size_t IndexOfPosition(POSITION pos)
{
    return reinterpret_cast<std::size_t>(pos) - 1;
}

class CDocument;
class CView;
class CDocTemplate;

// What dynamic creation needs of a document or view class: its name and its maker (one of
// the two makers is set).
struct CRuntimeClass
{
    std::string m_sClassName;
    std::function<CDocument*()> m_fnCreateDocument;
    std::function<CView*()> m_fnCreateView;
};

class CDocument
{
public:
    CDocument();
    virtual ~CDocument();
    CDocument(const CDocument&) = delete;
    CDocument& operator=(const CDocument&) = delete;

    // The title shown on the frames of the views (their window text).
    virtual void SetTitle(const std::wstring& sTitle);
    const std::wstring& GetTitle() const { return m_sTitle; }
    // Sets the path, the title (the path's file name) and, with bAddToMRU, puts the path on the
    // recent-files list (AddToRecentFileList).
    virtual void SetPathName(const std::wstring& sPath, bool bAddToMRU = true);
    const std::wstring& GetPathName() const { return m_sPathName; }

    virtual bool IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(bool bModified = true) { m_bModified = bModified; }

    // The class library's own steps; a document class adds its reading and writing.
    virtual bool OnNewDocument();
    virtual bool OnOpenDocument(const std::wstring& sPath);
    virtual bool OnSaveDocument(const std::wstring& sPath);
    // Destroys the frames of the views and, with auto-delete on, deletes the document.
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // The save question; true when the document may close.
    virtual bool SaveModified() { return true; }
    // Saves to sPath; an empty path asks for one (the base cannot and answers false).
    virtual bool DoSave(const std::wstring& sPath, bool bReplace = true);
    // Saves to the document's own path (asking for one when it has none).
    virtual bool DoFileSave();
    // Whether the frame may close: the save question when it shows the last view.
    virtual bool CanCloseFrame(CWnd* pFrame);
    // Just before a frame of the document closes while the document stays.
    virtual void PreCloseFrame(CWnd* /*pFrame*/) {}
    // The views changed: a document without views that may delete itself closes.
    virtual void OnChangedViewList();
    // Where SetPathName puts a path on the recent-files list.
    virtual void AddToRecentFileList(const std::wstring& /*sPath*/) {}

    void UpdateAllViews(CView* pSender);
    void AddView(CView* pView);
    void RemoveView(CView* pView);
    const std::vector<CView*>& GetViews() const { return m_aViews; }
    CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    // Whether another view than those in pFrame shows the document.
    bool HasViewOutside(CWnd* pFrame) const;

    // Deletes the document once its last view has gone.
    bool m_bAutoDelete = true;

private:
    friend class CDocTemplate;
    void ChangePathName(std::wstring sPath);
    std::wstring m_sTitle;
    std::wstring m_sPathName;
    bool m_bModified = false;
    CDocTemplate* m_pDocTemplate = nullptr;
    std::uint64_t m_nListedAs = 0; // the template's count when it listed the document
    std::vector<CView*> m_aViews;
};

class CView : public CWnd
{
public:
    CView();
    ~CView() override;

    // A view created this way deletes itself when its window is destroyed.
    bool Create(CWnd* pParent, UINT nID, const RECT& rect, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                const std::wstring& sText = {}, DWORD dwExStyle = 0) override;

    CDocument* GetDocumentObject() const { return m_pDocument; }
    // The frame window the view lives in (set by whoever makes the frame).
    CWnd* GetParentFrame() const { return m_pParentFrame; }
    void SetParentFrame(CWnd* pFrame) { m_pParentFrame = pFrame; }

    // When the frame is first shown: the view takes its content from the document.
    virtual void OnInitialUpdate() { OnUpdate(nullptr); }
    virtual void OnUpdate(CView* /*pSender*/) { Invalidate(true); }

protected:
    void PostNcDestroy() override;

private:
    friend class CDocument;
    CDocument* m_pDocument = nullptr;
    CWnd* m_pParentFrame = nullptr;
    bool m_bDeleteWithWindow = false;
};

// The documents of one kind, with the classes of their documents and views.
class CDocTemplate
{
public:
    CDocTemplate(CRuntimeClass* pDocClass, CRuntimeClass* pViewClass);
    virtual ~CDocTemplate();
    CDocTemplate(const CDocTemplate&) = delete;
    CDocTemplate& operator=(const CDocTemplate&) = delete;

    void AddDocument(CDocument* pDocument);
    void RemoveDocument(CDocument* pDocument);
    const std::vector<CDocument*>& GetDocuments() const { return m_aDocuments; }
    // The documents that may have the path sPath, in list order; PathsEqual decides. They are
    // those whose own path has the same match key (PathMatchKey) and those whose path has
    // none, documents without a path among them: every document when sPath has no key.
    // Looking a path up among thousands of documents costs no walk of them all.
    std::vector<CDocument*> DocumentsMaybeAt(std::wstring_view sPath) const;
    // A new document of the document class, added to the list; null without a class or maker.
    CDocument* MakeDocument();
    // A new view of the view class showing the document; not yet a window. Null without a class.
    CView* MakeView(CDocument* pDocument);
    // OnCloseDocument for every document, in the order they were made.
    void CloseAll();

    // The document strings, '\n'-separated: window title, document name, new-file name, filter
    // name, filter extension, registry type, registry name.
    void SetDocStrings(const std::wstring& sStrings) { m_sDocStrings = sStrings; }
    std::wstring GetDocString(int nIndex) const;
    // An untitled document's title: the new-file name (or "Untitled") and the next number.
    void SetDefaultTitle(CDocument* pDocument);
    int m_nUntitledCount = 0;

    CRuntimeClass* GetDocClass() const { return m_pDocClass; }
    CRuntimeClass* GetViewClass() const { return m_pViewClass; }

private:
    friend class CDocument;
    void Index(CDocument* pDocument);
    void Unindex(CDocument* pDocument);

    CRuntimeClass* m_pDocClass;
    CRuntimeClass* m_pViewClass;
    std::wstring m_sDocStrings;
    std::vector<CDocument*> m_aDocuments;
    std::uint64_t m_nListed = 0;
    std::unordered_multimap<std::wstring, CDocument*> m_byKey; // documents by their path's key
    std::vector<CDocument*> m_aUnkeyed;                        // documents whose path has none
};

} // namespace Win
