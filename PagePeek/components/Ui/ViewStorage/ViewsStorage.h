#pragma once
// A view storage holds one window that a document frame can show in one of its modes, and knows
// how to make it, show it and hide it. All windows of a frame live side by side in the frame's
// client area; the one on show carries the main pane's identifier 0xE900, which the frame lays
// out, and every hidden one carries 0xE905.
// User-interface thread only.

#include <string>
#include <vector>

namespace Win
{
class CWnd;
}

namespace QM::SDK
{
class IDocument;
}

namespace QM::PagePeek
{

class CFrameStorage;
class CUIManager;
class IFrameToolBar;

// The identifier of the window a frame lays out, and of a mode window that is made but hidden.
inline constexpr unsigned kPaneFirstId = 0xE900;
inline constexpr unsigned kHiddenPaneId = 0xE905;

class IViewStorage
{
public:
    // The storage's name; groups and the frame storage find storages by it (exact comparison).
    virtual std::wstring GetUniqueName() = 0;
    virtual void NotifyModeActivated() = 0;
    virtual void CreateView() = 0;
    virtual ~IViewStorage() = default;
    // Before first use; a group drops a child that answers false.
    virtual bool Init() = 0;
    // Whether the storage can be shown for the frame's document.
    virtual bool IsAvailable() = 0;
    virtual bool Activate(IViewStorage* pPrevious, bool bSetActiveView) = 0;
    virtual bool Deactivate(IViewStorage* pNext) = 0;
    // Adds the storage's own commands to a frame toolbar being built.
    virtual void OnFillToolBar(IFrameToolBar* pBar) = 0;
    virtual CFrameStorage* GetFrameStorage() = 0;
};

class CViewStorageBase : public IViewStorage
{
public:
    static constexpr const char* kSource = "components\\Ui\\ViewStorage\\ViewsStorage";

    CViewStorageBase(CUIManager* pUIManager, CFrameStorage* pFrameStorage);
    ~CViewStorageBase() override;
    CViewStorageBase(const CViewStorageBase&) = delete;
    CViewStorageBase& operator=(const CViewStorageBase&) = delete;

    std::wstring GetUniqueName() override { return m_sName; }
    void NotifyModeActivated() override {}
    // Makes the window as a child of the frame's client area, hidden as 0xE905.
    void CreateView() override;
    bool Init() override { return true; }
    bool IsAvailable() override;
    // Makes the window the first time (CCriticalError "m_pMainWnd != NULL" when there is none),
    // shows it as 0xE900 and, for a view, makes it the frame's active view.
    bool Activate(IViewStorage* pPrevious, bool bSetActiveView) override;
    bool Deactivate(IViewStorage* pNext) override;
    CFrameStorage* GetFrameStorage() override { return m_pFrameStorage; }

    // The name check of IsAvailable for a document: false for a null document and for one that
    // answers IsSpecialDocument (the database client's); else IsNameAccepted on its path name, or
    // on its title when the path is empty.
    bool IsDocumentAccepted(QM::SDK::IDocument* pDocument) const;
    // False for an empty name and for one longer than a refused ending that ends with it.
    bool IsNameAccepted(const std::wstring& sName) const;
    Win::CWnd* GetWindow() const { return m_pMainWnd; }
    bool IsCreated() const { return m_nCreated != 0; }
    IViewStorage* GetPreviousStorage() const { return m_pPrevious; }
    IViewStorage* GetNextStorage() const { return m_pNext; }
    const std::vector<std::wstring>& GetRefusedEndings() const { return m_vRefusedEndings; }
    // The window was made and has not gone with its frame since.
    bool IsWindowAlive() const;

protected:
    // The window the frame's views live in: the parent of the frame's text view.
    Win::CWnd* GetFrameWindow() const;
    int m_nCreated = 0;
    CFrameStorage* m_pFrameStorage;
    std::wstring m_sName;
    Win::CWnd* m_pMainWnd = nullptr;
    std::vector<std::wstring> m_vRefusedEndings;
    CUIManager* m_pUIManager;
    IViewStorage* m_pPrevious = nullptr;
    IViewStorage* m_pNext = nullptr;
    // The window's handle once made: a window goes with its frame, before the storage may.
    void* m_hMainWnd = nullptr;
};

} // namespace QM::PagePeek
