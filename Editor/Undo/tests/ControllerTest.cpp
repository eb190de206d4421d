// The controller: its two faces of one buffer, SetText with the undo stack,
// how it leaves its editor (alive, dead or refusing), and the hook through
// which edit views are made.

#include "Editor/Undo/Controller.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace QM::Editor;

namespace
{

class CFakeEditor : public IControllerOwner
{
public:
    explicit CFakeEditor(std::vector<IController*>& removed) : m_removed(removed) {}

    void OnRemoveController(IController* pController) override
    {
        if (m_bRefuse)
            throw QM::Base::CCriticalError(std::string("Can't remove controller"), __LINE__, __FILE__);
        m_removed.push_back(pController);
    }
    QM::SDK::IApplication* GetApp() override { return m_pApp; }
    ISettings* GetSettings() override { return nullptr; }
    IClipboard* GetClipboard() override { return nullptr; }
    void ShowContextMenu(Win::POINT) override {}

    std::vector<IController*>& m_removed;
    bool m_bRefuse = false;
    // Only handed on, never used.
    QM::SDK::IApplication* m_pApp = reinterpret_cast<QM::SDK::IApplication*>(0x1000);
};

class CNoOpRecord : public IUndoRedoRecord
{
public:
    void Release() override { delete this; }
    void Undo(IViewEdit*) override {}
    void Redo(IViewEdit*) override {}
    std::wstring ToXml() override { return L"\t<noop/>\n"; }
    void SetLinkedViewEdit(IViewEdit*) override {}
};

class Controller : public ::testing::Test
{
protected:
    ~Controller() override { CController::SetViewEditFactory(nullptr); }

    std::vector<IController*> m_removed;
    CFakeEditor m_editor{m_removed};
};

TEST_F(Controller, SetTextReplacesTheTextAndEmptiesTheUndoStack)
{
    auto* p = new CController(L"abc", &m_editor);
    IUndoRedo* pUndo = p->GetUndoRedo();
    pUndo->AddRecord(new CNoOpRecord);
    pUndo->AddRecord(new CNoOpRecord);
    pUndo->SetSavePoint();
    pUndo->Undo(nullptr);

    p->SetText(L"x\r\ny");
    EXPECT_EQ(p->GetDocBuffer()->GetText(L"\n"), L"x\ny");
    EXPECT_FALSE(pUndo->CanUndo());
    EXPECT_FALSE(pUndo->CanRedo());
    EXPECT_EQ(pUndo->ToXml(), L"<undoredo saved=\"-1\">\n</undoredo>\n");
    p->Release();
}

TEST_F(Controller, BothBufferFacesAreOneBuffer)
{
    auto* p = new CController(L"one\ntwo", &m_editor);
    IDocBuffer* pDoc = p->GetDocBuffer();
    CTextIterator at(pDoc->Begin());
    at.m_pos.x = 3;
    pDoc->InsertText(at, L"!");
    p->GetTextBuffer()->SetFontColor(3, 0, 4, 0, 0, 0x112233, 0x445566);

    auto* pBuffer = dynamic_cast<CDocBufferNew*>(pDoc);
    ASSERT_NE(pBuffer, nullptr);
    const SDocCharData& cell = pBuffer->m_Text[0]->m_Chars.at(3);
    EXPECT_EQ(cell.ch, L'!');
    EXPECT_EQ(cell.crBack, 0x112233u);
    EXPECT_EQ(cell.crText, 0x445566u);
    EXPECT_EQ(pBuffer->m_Text[0]->m_Chars.at(2).crText, kDefaultTextColor);
    p->Release();
}

TEST_F(Controller, ReleaseTellsTheEditorAndFreesTheController)
{
    auto* p = new CController(L"", &m_editor);
    IController* pFace = p;
    p->Release();
    EXPECT_EQ(m_removed, std::vector<IController*>{pFace});
    EXPECT_FALSE(QM::Base::IsAlive(pFace));
}

TEST_F(Controller, ReleaseNeverThrowsWhateverTheEditorDoes)
{
    // The editor refuses: the controller still goes.
    m_editor.m_bRefuse = true;
    auto* p = new CController(L"", &m_editor);
    IController* pFace = p;
    EXPECT_NO_THROW(p->Release());
    EXPECT_FALSE(QM::Base::IsAlive(pFace));

    // The editor is gone: it is not called back.
    std::vector<IController*> removed;
    auto* pEditor = new CFakeEditor(removed);
    p = new CController(L"", pEditor);
    pFace = p;
    delete pEditor;
    EXPECT_NO_THROW(p->Release());
    EXPECT_TRUE(removed.empty());
    EXPECT_FALSE(QM::Base::IsAlive(pFace));
}

TEST_F(Controller, ADeadEditorIsRefused)
{
    std::vector<IController*> removed;
    auto* pEditor = new CFakeEditor(removed);
    auto* p = new CController(L"", pEditor);
    delete pEditor;

    struct SCase
    {
        const char* szName;
        std::function<void()> fn;
        int nLine;
    };
    const SCase cases[] = {
        {"constructor", [&] { (void)new CController(L"text", pEditor); }, 16},
        {"constructor without editor", [&] { (void)new CController(L"text", nullptr); }, 16},
        {"view", [&] { p->CreateViewEdit(nullptr, nullptr); }, 40},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.szName);
        try
        {
            c.fn();
            ADD_FAILURE() << "no error";
        }
        catch (const QM::Base::CAccessViolation& e)
        {
            EXPECT_EQ(e.GetLine(), c.nLine);
            EXPECT_EQ(e.GetFile(), "Components/Controller/Controller");
        }
    }
    p->Release();
}

TEST_F(Controller, ViewsAreMadeByTheRegisteredFactory)
{
    auto* p = new CController(L"", &m_editor);
    EXPECT_THROW(p->CreateViewEdit(nullptr, nullptr), QM::Base::CNotImplementedYetError);

    auto* pWnd = reinterpret_cast<IWnd*>(0x2000);
    auto* pManager = reinterpret_cast<QM::SDK::ICodeColapsingManager*>(0x3000);
    auto* pMade = reinterpret_cast<IViewEdit*>(0x4000);
    CController* pGotController = nullptr;
    IWnd* pGotWnd = nullptr;
    QM::SDK::IApplication* pGotApp = nullptr;
    QM::SDK::ICodeColapsingManager* pGotManager = nullptr;
    CController::SetViewEditFactory(
        [&](CController* pController, IWnd* pW, QM::SDK::IApplication* pApp,
            QM::SDK::ICodeColapsingManager* pM)
        {
            pGotController = pController;
            pGotWnd = pW;
            pGotApp = pApp;
            pGotManager = pM;
            return pMade;
        });
    EXPECT_EQ(p->CreateViewEdit(pWnd, pManager), pMade);
    EXPECT_EQ(pGotController, p);
    EXPECT_EQ(pGotWnd, pWnd);
    EXPECT_EQ(pGotApp, m_editor.m_pApp);
    EXPECT_EQ(pGotManager, pManager);
    p->Release();
}

} // namespace
