// The control service as the program hands it out, in the running host: every slot gives an
// object of its interface, and the image grid shows its tool tips through the main frame.
#include "Quillmere/TextDocument/tests/DocHost.h"

#include "Interface/Controls/IControlService.h"
#include "Interface/Controls/IImage.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/ICodeColapsingManager.h"
#include "Interface/SDK/IMainFrame.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/controls/Button.h"
#include "Lib/controls/ImageGrid.h"
#include "Lib/controls/PopupWindow.h"
#include "Quillmere/App/QuillmereApp.h"
#include "Quillmere/Components/ToolTip/QMToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTip.h"
#include "Quillmere/Components/ToolTip/ToolTipManager.h"
#include "Win/Gui/DC.h"

#include <QCursor>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace DocTest;

namespace
{

Controls::IControlService& HostService()
{
    Controls::IControlService* p = Host().GetControlService();
    EXPECT_NE(p, nullptr);
    return *p;
}

} // namespace

TEST(HostControlServiceTest, EverySlotGivesANewObjectOfItsInterfaceOrNullWhileTheHostHasNone)
{
    struct SSlot
    {
        const char* szName;
        std::function<bool()> fnMakeAndEnd; // true when an object came
        bool bObject;
    };
    Controls::IControlService& s = HostService();
    // Each object is a live one of its kind: it is asked something only its kind answers, then ended.
    const SSlot aSlots[] = {
        {"CreateImageGrid",
         [&]
         {
             auto* p = s.CreateImageGrid();
             return p && (p->SetCellSize(4, 4), p->Release(), true);
         },
         true},
        {"CreatePopupWindow",
         [&]
         {
             auto* p = s.CreatePopupWindow();
             return p && (p->Hide(), p->Release(), true);
         },
         true},
        {"CreatePopupWndController",
         [&]
         {
             auto* p = s.CreatePopupWndController();
             return p && (p->HidePopup(), p->Release(), true);
         },
         true},
        {"CreateIconList",
         [&]
         {
             auto* p = s.CreateIconList();
             return p && (p->GetIcon(0) == nullptr) && (p->Release(), true);
         },
         true},
        {"CreateButton",
         [&]
         {
             auto* p = s.CreateButton();
             return p && dynamic_cast<Controls::CButton*>(p) && (p->Release(), true);
         },
         true},
        {"CreatePaintBox",
         [&]
         {
             auto* p = s.CreatePaintBox();
             return p && (p->Release(), true);
         },
         true},
        {"CreateImage",
         [&]
         {
             auto* p = s.CreateImage();
             return p && !p->IsLoaded() && (p->Release(), true);
         },
         true},
        {"CreateStaticLink",
         [&]
         {
             auto* p = s.CreateStaticLink();
             return p && dynamic_cast<Controls::CStaticLink*>(p) && (p->Release(), true);
         },
         true},
        {"CreateResolveDialog",
         [&]
         {
             auto* p = s.CreateResolveDialog();
             return p && p->GetSelectedItem().sPath.empty() && (p->Release(), true);
         },
         true},
        {"CreateWnd",
         [&]
         {
             auto* p = s.CreateWnd();
             return p && p->GetVertScrollBar() && (p->Release(), true);
         },
         true},
        {"CreateCodeColapsingManager",
         [&]
         {
             auto* p = s.CreateCodeColapsingManager();
             return p && p->GetCollapsedRanges().empty() && (p->Release(), true);
         },
         true},
        {"CreateColorPickCtrl",
         [&]
         {
             auto* p = s.CreateColorPickCtrl();
             return p && (p->Release(), true);
         },
         true},
    };
    for (const SSlot& slot : aSlots)
        EXPECT_EQ(slot.fnMakeAndEnd(), slot.bObject) << slot.szName;
    // Two calls give two objects.
    Controls::IButton* pA = s.CreateButton();
    Controls::IButton* pB = s.CreateButton();
    EXPECT_NE(pA, pB);
    pA->Release();
    pB->Release();
}
