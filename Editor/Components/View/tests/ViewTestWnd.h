#pragma once
// What the edit-view tests put a real edit view into: a host window with
// scroll bars that record what the view asks of them, and the view itself
// as the controller of the running editor makes it.

#include "Interface/Editor/ICharSizeInfo.h"
#include "Interface/Editor/IController.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IEditor.h"
#include "Interface/Editor/IScrollBar.h"
#include "Interface/Editor/ISettings.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Win/Gui/DC.h"

#include <string>
#include <vector>

namespace QM::Editor::Test
{

IEditor& HostEditor();

class CTestScrollBar : public IScrollBar
{
public:
    int GetPos() override { return m_nPos; }
    // Rounded up to whole lines, as the host's bars do.
    void SetPos(int nPos) override
    {
        m_nPos = m_nLine > 1 ? (nPos + m_nLine - 1) / m_nLine * m_nLine : nPos;
        m_aSet.push_back(nPos);
        sigPositionSet(nullptr, 0);
    }
    int GetMax() override { return 0; }
    int GetLineSize() override { return m_nLine; }
    int GetPageSize() override { return 0; }
    void Update() override { ++m_nUpdates; }
    // What the host does when the user drags the bar.
    void UserScroll(int nPos)
    {
        m_nPos = nPos;
        sigScrolled();
    }

    int m_nPos = 0;
    int m_nLine = 1;
    int m_nUpdates = 0;
    std::vector<int> m_aSet;
};

class CTestWnd : public IWnd
{
public:
    ~CTestWnd() override = default;
    void GetClientRect(Win::RECT* pRect) override { *pRect = m_rc; }
    QM::Base::ITimerController* GetTimerController() override { return nullptr; }
    Win::CDC* GetDC() override { return &m_dc; }
    Win::CWnd* GetCWnd() override { return nullptr; }
    void CreateCaret(int x, int y, int w, int h) override
    {
        m_rcCaret = Win::RECT{x, y, x + w, y + h};
        m_bCaret = true;
    }
    void HideCaret() override { m_bCaret = false; }
    void Invalidate() override { ++m_nInvalidates; }
    IScrollBar* GetVertScrollBar() override { return &m_vert; }
    IScrollBar* GetHorzScrollBar() override { return &m_horz; }
    Win::POINT ClientToScreen(Win::POINT pt) override { return pt; }
    Win::POINT ScreenToClient(Win::POINT pt) override { return pt; }
    void Reserved(int) override {}
    // Owned by the test.
    void Release() override {}

    Win::RECT m_rc{0, 0, 400, 200};
    Win::CDC m_dc;
    CTestScrollBar m_vert;
    CTestScrollBar m_horz;
    int m_nInvalidates = 0;
    Win::RECT m_rcCaret{};
    bool m_bCaret = false;
};

// A document of the running editor shown in a test window.
struct SEditView
{
    // Word wrap is a shared setting: a test that wants it on says so.
    explicit SEditView(const std::wstring& sText, Win::RECT rc = Win::RECT{0, 0, 400, 200}, bool bWrap = false,
                       QM::SDK::ICodeColapsingManager* pFolds = nullptr)
        : pController(HostEditor().CreateController(sText))
    {
        HostEditor().GetSettings()->SetWordWrap(bWrap);
        wnd.m_rc = rc;
        pView = pController->CreateViewEdit(&wnd, pFolds);
        pView->Refresh();
        wnd.sigSize();
    }
    ~SEditView()
    {
        pView->Release();
        pController->Release();
    }
    SEditView(const SEditView&) = delete;
    SEditView& operator=(const SEditView&) = delete;

    IViewBuffer* Buffer() { return pView->GetViewBuffer(); }
    IDocBuffer* Doc() { return pView->GetDocBuffer(); }
    IVisible* Visible() { return pView->GetTextProcessor()->GetVisible(); }
    ISelection* Selection() { return pView->GetTextProcessor()->GetSelection(); }
    Win::SIZE Cell() { return pView->GetCharSizeInfo()->GetDefaultCharSize(); }

    CViewTextIterator ViewAt(int x, int y)
    {
        CViewTextIterator it = Buffer()->Begin();
        it.SetPos(x, y);
        return it;
    }
    CTextIterator DocAt(int x, int y)
    {
        CTextIterator it = Doc()->Begin();
        it.SetPos(x, y);
        return it;
    }
    void Select(int x1, int y1, int x2, int y2, bool bBlock = false)
    {
        Selection()->SetSel(SViewRange(ViewAt(x1, y1), ViewAt(x2, y2), bBlock), true);
    }
    void Insert(int x, int y, const std::wstring& s) { Doc()->InsertText(DocAt(x, y), s); }
    // A key as the host window delivers it; true when the view took it.
    bool Key(int vk, int mods = 0) { return wnd.sigKeyDown(QM::Base::VK{vk, mods}); }
    // Characters as the host window delivers them after translating keys.
    void Type(const std::wstring& s)
    {
        for (wchar_t ch : s)
            wnd.sigChar(ch);
    }
    // A named editing command, as the editor's menu raises it.
    int Command(const std::wstring& sName) { return pView->sigExecuteCommand(sName); }
    std::wstring Text() { return Doc()->GetText(L"\n"); }
    void Delete(int x1, int y1, int x2, int y2)
    {
        CTextIterator from = DocAt(x1, y1);
        CTextIterator to = DocAt(x2, y2);
        Doc()->DeleteText(from, to);
    }

    CTestWnd wnd;
    IController* pController;
    IViewEdit* pView = nullptr;
};

} // namespace QM::Editor::Test
