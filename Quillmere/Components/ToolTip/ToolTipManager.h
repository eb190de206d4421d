#pragma once
// Decides when tool tips show over text views: after the mouse rested 500 ms on the focused
// view (the first handler, highest priority first, that recognises something there), and
// while the caret stands in a call after "(" or "," (the first handler with caret help). Also
// shows the tips other components ask for directly.

#include "Interface/Base/ITimer.h"
#include "Interface/SDK/IToolTipManager.h"
#include "Lib/helpers/ConnectionList.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IView;
class IPreferenceVariable;
class IMainFrame;
} // namespace QM::SDK
namespace QM::SyntaxParser
{
class ISynxDocument;
}
namespace QM::Editor
{
class IViewEdit;
class IWnd;
} // namespace QM::Editor
namespace QM::Base
{
struct VK;
}

class CQMToolTip;
class CColorTTHandler;
class CSpecSymbolTTHandler;
class CImageTTHandler;
namespace QM::SDK
{
class CCSSTTHandler;
}

class CToolTipManager : public QM::SDK::IToolTipManager, public QM::Base::ITimerHandler
{
public:
    // pFrame: the main frame that owns the manager (its window, its timers).
    CToolTipManager(QM::SDK::IApplication* pApp, QM::SDK::IMainFrame* pFrame);
    ~CToolTipManager() override;

    // IToolTipManager
    void AddHandler(std::shared_ptr<QM::SDK::IToolTipHandelr> pHandler) override;
    void RemoveHandler(std::shared_ptr<QM::SDK::IToolTipHandelr> pHandler) override;
    void ShowToolTip(const std::wstring& sText, QM::SDK::ICustomToolTipDrawer* pDrawer, int x, int y,
                     int nType) override;
    void ShowToolTip(const std::wstring& sText, int x, int y, int nType) override;
    void AddCustomDrawer(std::shared_ptr<QM::SDK::IToolTipHandelr> pHandler,
                         QM::SDK::ICustomToolTipDrawer* pDrawer) override;
    void Hide() override;
    bool IsVisible() override;
    bool IsCaretFollowed() override { return IsVisible() || m_bAskingTyped; }

    // ITimerHandler: the hover check.
    void OnTimer() override;
    Win::UINT GetPeriod() override { return 500; }
    std::wstring GetName() override { return L"ToolTipManager"; }

    // Connected to the application's view creation.
    void AttachView(QM::SDK::IView* pView);
    void AttachDocument(std::shared_ptr<QM::SyntaxParser::ISynxDocument> pDocument);

    // The caret check: shows, moves or hides the keyboard tip.
    void UpdateKeyboardToolTip();

    CQMToolTip* GetToolTipSet() const { return m_pToolTip; }
    const std::vector<std::shared_ptr<QM::SDK::IToolTipHandelr>>& GetHandlers() const { return m_aHandlers; }
    bool IsKeyboardTracked() const { return m_bKeyboard; }
    CColorTTHandler* GetColorHandler() const { return m_pColorHandler; }
    CSpecSymbolTTHandler* GetSpecSymbolHandler() const { return m_pSpecSymbolHandler; }
    QM::SDK::CCSSTTHandler* GetCSSHandler() const { return m_pCSSHandler; }
    CImageTTHandler* GetImageHandler() const { return m_pImageHandler; }
    // The connections kept for views and documents (those of closed ones until a sweep).
    std::size_t ViewLinkCount() const { return m_viewLinks.Size(); }

    int m_nValid = 10;

private:
    bool IsEnabled() const;
    void ConnectView(QM::Editor::IViewEdit* pEdit, QM::Editor::IWnd* pWnd);
    void OnMouseMove(int x, int y, int nModifiers);
    void OnButtonDown(int x, int y, int nModifiers);
    bool OnKeyDown(QM::Base::VK key);
    void OnSelectionChanged();
    void OnUndoRedo();
    void OnSemanticParseDone();
    void ConnectParserDocuments();
    Win::POINT TextPositionToScreen(const QM::Editor::CTextIterator& pos);
    // The screen top of the view's row under the screen point.
    static int RowTopAt(QM::Editor::IViewEdit* pView, Win::POINT ptScreen);
    std::shared_ptr<QM::SDK::IToolTipHandelr> FindHoverHandler();
    std::shared_ptr<QM::SDK::IToolTipHandelr> FindCaretHandler();
    QM::SDK::ICustomToolTipDrawer* DrawerOf(QM::SDK::IToolTipHandelr* pHandler) const;

    CQMToolTip* m_pToolTip = nullptr;
    // The built-in handlers, for reference: the handler list owns them.
    CColorTTHandler* m_pColorHandler = nullptr;
    CSpecSymbolTTHandler* m_pSpecSymbolHandler = nullptr;
    CImageTTHandler* m_pImageHandler = nullptr;
    QM::SDK::CCSSTTHandler* m_pCSSHandler = nullptr;
    QM::SDK::IApplication* m_pApp;
    QM::Base::ITimerController* m_pTimers = nullptr;
    Win::POINT m_ptMouse{0, 0};
    std::vector<std::shared_ptr<QM::SDK::IToolTipHandelr>> m_aHandlers;
    std::map<QM::SDK::IToolTipHandelr*, QM::SDK::ICustomToolTipDrawer*> m_mapDrawers;
    QM::SDK::IPreferenceVariable* m_pAutoToolTip = nullptr;
    bool m_bKeyboard = false;
    // Where a "(" or "," was typed (the caret moved to just after one) while no tip was up: the
    // parses that end while the caret stays after it on its line ask the handlers, until one
    // answers. The parse the character started may end after the next keys.
    std::optional<QM::Base::CTextPoint> m_ptCallTyped;
    // While the handlers are asked for such a caret (IsCaretFollowed).
    bool m_bAskingTyped = false;
    std::vector<boost::signals2::scoped_connection> m_aConnections;
    // Those of each view and document: many, each gone with its view or document.
    QM::Helpers::CConnectionList m_viewLinks;
    // Cleared at destruction: calls queued from other threads check it first.
    std::shared_ptr<CToolTipManager*> m_pSelf;
};
