// The edit view as a controller of the running editor makes it.

#include "Editor/Components/tests/EditorTestFakes.h"

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Quillmere/App/QuillmereApp.h"

#include <gtest/gtest.h>

#include <memory>

namespace QM::Editor::Test
{
namespace
{

struct SView
{
    explicit SView(const std::wstring& sText) : pController(HostEditor().CreateController(sText))
    {
        pView = pController->CreateViewEdit(&wnd, nullptr);
    }
    ~SView()
    {
        if (pView)
            pView->Release();
        pController->Release();
    }

    CFakeWnd wnd;
    IController* pController;
    IViewEdit* pView = nullptr;
};

TEST(ViewEdit, TheControllerMakesAViewOverItsDocumentAndTheSharedParts)
{
    SView view(L"<?php\necho 1;\n");
    IViewEdit* pView = view.pView;
    ASSERT_NE(pView, nullptr);
    EXPECT_EQ(pView->GetWnd(), &view.wnd);
    EXPECT_EQ(pView->GetDocBuffer(), view.pController->GetDocBuffer());
    EXPECT_EQ(pView->GetUndoRedo(), view.pController->GetUndoRedo());
    EXPECT_EQ(pView->GetSettings(), HostEditor().GetSettings());
    EXPECT_EQ(pView->GetApplication(), static_cast<QM::SDK::IApplication*>(&Host()));
    // Its own metrics, in the editor font.
    ASSERT_NE(pView->GetCharSizeInfo(), nullptr);
    EXPECT_GT(pView->GetCharSizeInfo()->GetDefaultCharSize().cy, 0);

    // The host sets the document and the folding manager after making the view.
    EXPECT_EQ(pView->GetDocument(), nullptr);
    auto* pDocument = reinterpret_cast<QM::SDK::IDocument*>(0x1000);
    pView->SetDocument(pDocument);
    EXPECT_EQ(pView->GetDocument(), pDocument);

    // An empty completion list shows nothing and says so.
    EXPECT_EQ(pView->ShowACList({}), 0);

    int nChanged = 0;
    boost::signals2::scoped_connection c = pView->sigChanged.connect([&] { ++nChanged; });
    pView->NotifyChanged();
    EXPECT_EQ(nChanged, 1);
    // A name no command has is not answered, and nothing sets the cursor outside a text area.
    EXPECT_EQ(pView->sigExecuteCommand(L"&Copy"), 1);
    EXPECT_EQ(pView->sigExecuteCommand(L"No such command"), 0);
    EXPECT_FALSE(view.wnd.sigSetCursor(10, 10));

    IURBase* pGroup = pView->CreateURBase();
    ASSERT_NE(pGroup, nullptr);
    dynamic_cast<IUndoRedoRecord*>(pGroup)->Release();
}

TEST(ViewEdit, AGoneWindowIsReportedAndTheEditorsContextMenuIsAskedFor)
{
    auto pView = std::make_unique<SView>(L"x");
    IViewEdit* pEdit = pView->pView;
    // The host's frame had the editor build its context menu: the view shows it.
    EXPECT_NO_THROW(pEdit->ShowContextMenu(5, 5));
    EXPECT_EQ(pEdit->GetClipboard(), HostEditor().GetClipboard());

    IController* pController = HostEditor().CreateController(L"y");
    {
        CFakeWnd wnd;
        IViewEdit* pOther = pController->CreateViewEdit(&wnd, nullptr);
        pOther->Release();
    }
    auto pWnd = std::make_unique<CFakeWnd>();
    IViewEdit* pLate = pController->CreateViewEdit(pWnd.get(), nullptr);
    pWnd.reset();
    EXPECT_THROW(pLate->GetWnd(), QM::Base::CAccessViolation);
    pLate->Release();
    pController->Release();
}

} // namespace
} // namespace QM::Editor::Test
