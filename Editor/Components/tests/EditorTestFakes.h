#pragma once
// What the editor tests stand on: an editor component, started once and
// stopped at the end (EditorAlone.cpp: the component alone over the
// application of Lib/testing; EditorHost.cpp: the real host program's
// application with Editor.so loaded, in a throw-away data folder), and
// stand-ins for the host window and the view screen, which other parts of the
// system build.

#include "Interface/Editor/ITextSettings.h"
#include "Interface/Editor/IViewScreen.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IView.h"
#include "Lib/testing/ViewPartStubs.h"
#include "Win/Gui/DC.h"

#include <memory>
#include <string>

class CQuillmereApp;

namespace QM::Editor
{
class IEditor;
}
namespace QM::SDK
{
class IPreferenceVariable;
}

namespace QM::Editor::Test
{

// The running host, started on first use (EditorHost.cpp only).
CQuillmereApp& Host();
// The editor component, started on first use.
IEditor& HostEditor();
void StopHost();
// A preference variable the host registered; raises std::runtime_error when there is none.
QM::SDK::IPreferenceVariable* HostVariable(const std::wstring& sName);

// A host window that measures with a screen context.
class CFakeWnd : public IWnd
{
public:
    ~CFakeWnd() override = default;
    void GetClientRect(Win::RECT* pRect) override { *pRect = Win::RECT{0, 0, 800, 600}; }
    QM::Base::ITimerController* GetTimerController() override { return nullptr; }
    Win::CDC* GetDC() override { return &m_dc; }
    Win::CWnd* GetCWnd() override { return nullptr; }
    void CreateCaret(int, int, int, int) override {}
    void HideCaret() override {}
    void Invalidate() override {}
    IScrollBar* GetVertScrollBar() override { return nullptr; }
    IScrollBar* GetHorzScrollBar() override { return nullptr; }
    Win::POINT ClientToScreen(Win::POINT pt) override { return pt; }
    Win::POINT ScreenToClient(Win::POINT pt) override { return pt; }
    void Reserved(int) override {}
    // Owned by the test.
    void Release() override {}

    Win::CDC m_dc;
};

class CFakeTextArea : public ITextScreenArea
{
public:
    Win::RECT GetRect() override { return m_rc; }
    Win::RECT m_rc{40, 0, 840, 600};
};

class CFakeScreen : public QM::Testing::CViewScreenStub
{
public:
    ITextScreenArea* GetTextScreen() override { return &m_text; }
    CFakeTextArea m_text;
};

// The host's text view as the components see it, around a test's edit view: no document, no
// frame, no folding.
class CBareStandartView : public QM::SDK::IStandartView
{
public:
    explicit CBareStandartView(IViewEdit* pView = nullptr) : m_pView(pView) {}
    void Release() override {}
    QM::SDK::IDocument* GetDocument() override { return nullptr; }
    void Activate(bool) override {}
    void Close() override {}
    QM::SDK::IChildFrame* GetChildFrame() override { return nullptr; }
    QM::SDK::ICodeColapsingManager* GetCodeColapsingManager() override { return nullptr; }
    IViewEdit* GetViewEdit() override { return m_pView; }
    QM::SDK::IStandartDocument* GetStandartDocument() override { return nullptr; }

    IViewEdit* m_pView;
};

} // namespace QM::Editor::Test
