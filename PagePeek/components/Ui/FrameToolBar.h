#pragma once
// The two toolbars of a document frame with a frame storage: the mode toolbar ("Html toolbar",
// along the frame's bottom) and the navigate toolbar ("Navigate toolbar", along its top, with
// the URL box). The host makes the toolbar window and its buttons from the library's toolbar
// resource; this class keeps a record per item it lays out and places them itself: the
// left-aligned items from the left edge, the right-aligned ones from the right edge, the space
// between them the free area (the URL box's place).
// User-interface thread only.

#include "Interface/PagePeek/IFrameToolBar.h"
#include "Win/Types.h"

#include <boost/signals2/trackable.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace QM::IBCG
{
class IBCGComboBoxHL;
}

namespace QM::PagePeek
{

class CBrowserBase;
class CFrameStorage;
class CToolBarButton;
class CUIManager;

// One item the toolbar lays out.
struct SButtonInfo
{
    // The frame command or the plug-in's button; null for a combo box.
    CToolBarButton* m_pCommand = nullptr;
    int m_nShown = 1;
    int m_nWidth = 0;
    int m_nHeight = 0;
    // The item's index in the host toolbar.
    int m_nIndex = 0;
    // Combo boxes carry it here; buttons carry their own.
    int m_nRightAligned = 0;
};

// Where the items go in a toolbar window of the client size: a rectangle per record (in record
// order; (-1, -1, -1, -1) for a hidden one) and the free area between the two sides.
struct SToolBarLayout
{
    std::vector<Win::RECT> vRects;
    Win::RECT rcFree{};
};
SToolBarLayout LayOutButtons(const std::vector<SButtonInfo>& vRecords, int cxClient, int cyClient);

// The library's two toolbar resources (mode buttons 30039, navigation 30500), made from its
// pictures and registered with the kit under the library's module name; once.
void RegisterToolBarResources();

class CFrameToolBar : public IFrameToolBar
{
public:
    static constexpr const char* kSource = "components\\Ui\\FrameToolBar";

    CFrameToolBar(CFrameStorage* pFrameStorage, std::wstring sName, int nDockStyle);
    ~CFrameToolBar() override;
    CFrameToolBar(const CFrameToolBar&) = delete;
    CFrameToolBar& operator=(const CFrameToolBar&) = delete;

    // IFrameToolBar
    int AddButton(QM::SDK::ICommand* pCmd, std::shared_ptr<void> pOwner, int nRightAligned) override;
    int FindButton(const std::wstring& sCaption) override;
    // CCriticalError "nPos < m_vButtonsInfo.size()" for a place past the records.
    void SetButtonInfo(int nWidth, int nHeight, unsigned nPosition) override;
    QM::IBCG::IBCGComboBoxHL* AddComboBox(int nId, int nWidth, int nHeight, int nRightAligned, int nStyle,
                                          int nExtra) override;
    QM::SDK::IToolBar* GetToolBar() override { return m_pToolBar; }
    int GetButtonIndex(QM::SDK::IMultiCommandHandler* pCmd) override;
    void RecalcLayout(int nWidth) override;
    void Create() override;
    void ShowItem(int nItemIndex, bool bShow) override;

    // A frame command (the toolbar owns it) at the host toolbar's place nPosition, bound to the
    // host's multi-command nCommandId; sCaption names the toolbar's button.
    void AddFrameCommand(CToolBarButton* pCmd, int nPosition, int nCommandId, const std::wstring& sCaption);
    void ShowModeItems(bool bShow);
    CFrameStorage* GetFrameStorage() const { return m_pFrameStorage; }
    const std::wstring& GetName() const { return m_sName; }
    int GetDockStyle() const { return m_nDockStyle; }
    const std::vector<SButtonInfo>& GetButtonsInfo() const { return m_vButtonsInfo; }
    const std::vector<CToolBarButton*>& GetCommands() const { return m_vCommands; }
    const Win::RECT& GetFreeArea() const { return m_rcFree; }
    // The toolbar window's client size; 0 x 0 without a window.
    Win::SIZE GetClientSize() const;

protected:
    // The toolbar's resource: its placeholder buttons take the image list's identifiers.
    void LoadImages(unsigned nBitmapId, int nCheckLine);
    // An item was inserted into the host toolbar before nPosition.
    void OnItemInserted(int nPosition);

    std::vector<SButtonInfo> m_vHiddenCommands;
    std::vector<int> m_vModeItems;
    int m_nDockStyle;
    std::vector<SButtonInfo> m_vButtonsInfo;
    std::vector<std::pair<Win::UINT, std::wstring>> m_vImageList;
    Win::RECT m_rcFree{};
    CFrameStorage* m_pFrameStorage;
    CUIManager* m_pUIManager;
    QM::SDK::IToolBar* m_pToolBar = nullptr;
    std::wstring m_sName;
    std::vector<CToolBarButton*> m_vCommands;
    // Host toolbar items of the resource that no command took.
    std::vector<int> m_vUnclaimed;

private:
    // The frame commands; the plug-ins' buttons belong to the host's command storage.
    std::vector<std::unique_ptr<CToolBarButton>> m_vOwned;
};

class CModeSelectToolBar : public CFrameToolBar
{
public:
    static constexpr unsigned kBitmapId = 30039;

    explicit CModeSelectToolBar(CFrameStorage* pFrameStorage);
    void Create() override;
    // Lays the items out in the toolbar window's width.
    void FitToWindow();
};

class CUrlComboBox;

class CNavigateToolBar : public CFrameToolBar
{
public:
    static constexpr unsigned kBitmapId = 30500;
    static constexpr int kUrlBoxPosition = 5;

    explicit CNavigateToolBar(CFrameStorage* pFrameStorage);
    ~CNavigateToolBar() override;

    void Create() override;
    void RecalcLayout(int nWidth) override;
    void CreateUrlBox(int nPosition);

    bool IsViaWebServer() const { return m_nViaWebServer != 0; }
    void SetViaWebServer(bool bVia) { m_nViaWebServer = bVia ? 1 : 0; }
    // Shows the document's address (through the web server when the flag is set) and goes
    // there; a longer text in the box that holds the address is kept.
    void SetUrl(const std::wstring& sPath, bool bForce);
    // The address SetUrl goes to for the path.
    std::wstring BuildUrl(const std::wstring& sPath);
    CUrlComboBox* GetUrlBox() const { return m_pUrlBox.get(); }
    // Shows or hides the URL box; a hidden box stays hidden through later layouts.
    void ShowUrlBox(bool bShow);
    bool IsUrlBoxShown() const { return m_bUrlBoxShown; }

private:
    int m_nViaWebServer = 0;
    bool m_bUrlBoxShown = true;
    std::unique_ptr<CUrlComboBox> m_pUrlBox;
};

// The navigate toolbar's address box: Enter or a choice from its list goes to the address.
class CUrlComboBox : public boost::signals2::trackable
{
public:
    static constexpr Win::UINT kControlId = 29997;

    CUrlComboBox() = default;
    ~CUrlComboBox();
    CUrlComboBox(const CUrlComboBox&) = delete;
    CUrlComboBox& operator=(const CUrlComboBox&) = delete;

    bool Create(int nStyle, const Win::RECT& rect, QM::SDK::IToolBar* pToolBar, int nPosition);
    std::wstring GetText();
    bool IsEditFocused();
    // The browser goes to the box's text, which joins the top of the list when it is new.
    void Go(bool bForce);
    void Move(int nLeft, int nTop, int nRight, int nBottom);
    // Nothing for "about:blank" in any case.
    void ShowUrl(const std::wstring& sUrl);
    void SetTarget(CBrowserBase* pTarget) { m_pTarget = pTarget; }
    CBrowserBase* GetTarget() const { return m_pTarget; }
    QM::IBCG::IBCGComboBoxHL* GetControl() const { return m_pControl; }
    int GetPosition() const { return m_nPosition; }

private:
    void OnControlMessage(Win::UINT nMessage, Win::LPARAM lParam, Win::WPARAM wParam);
    void OnControlNotify(int nCode);
    // Inserts the text at the top of the list when the list does not hold it.
    void Remember(const std::wstring& sText);

    CBrowserBase* m_pTarget = nullptr;
    QM::IBCG::IBCGComboBoxHL* m_pControl = nullptr;
    int m_nPosition = 0;
    QM::SDK::IToolBar* m_pToolBar = nullptr;
};

} // namespace QM::PagePeek
