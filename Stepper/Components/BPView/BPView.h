#pragma once
// The breakpoint margin: a 20-pixel grey strip of an editor view's screen, left of the text.
// On each screen line that starts a document line it shows the editor's bookmark icon, the code
// analyzer's error icon and the breakpoint ball; the debug session's current line gets the green
// arrow and the call-stack frame the user picked the blue one. A left click toggles the line's
// breakpoint in a PHP document.

#include "Interface/Editor/IViewScreen.h"
#include "Stepper/Components/StepperControlsManager/StepperParts.h"

#include <boost/signals2/trackable.hpp>

#include <string>
#include <vector>

namespace Win
{
class CImageList;
}
namespace QM::SDK
{
class IStandartView;
}
namespace QM::Editor
{
class IBookmarkManager;
class IDocBuffer;
class IViewEdit;
} // namespace QM::Editor
namespace QM::Inspecta
{
class IErrorsManager;
}

namespace QM::Stepper
{

class CBreakpointSet;

class CBPView : public QM::Editor::IViewScreenItem, public IStepperLineMarks, public boost::signals2::trackable
{
public:
    static constexpr int kWidth = 20;

    CBPView() = default;
    CBPView(const CBPView&) = delete;
    CBPView& operator=(const CBPView&) = delete;

    // The view screen owns the margin and releases it when the view goes.
    void Release() override;
    int GetWidth() override { return m_nWidth; }
    // CAccessViolation for a screen that is gone.
    void SetScreen(QM::Editor::IViewScreen* pScreen) override;
    void SetRect(const Win::RECT&) override {}
    // Grey, then each visible screen line's marks in painting order.
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override;
    // Toggles the breakpoint of the clicked line; nothing below the last visible line.
    int OnLButtonDown(int x, int y, int nMods) override;
    void OnContextMenu(int, int) override {}
    int OnLButtonUp(int, int, int) override { return 0; }
    int OnMouseMove(int, int, int) override { return 0; }
    std::wstring GetName() override { return L"CBPView"; }

    virtual void OnLineClicked(int /*nScreenLine*/) {}
    virtual int GetFirstVisibleLine() { return 0; }
    virtual int GetLastVisibleLine() { return 0; }
    virtual int GetLineHeight() { return 0; }
    virtual void DrawBreakpoint(Win::CDC*, int /*nScreenLine*/, const Win::RECT&) {}
    virtual void DrawLineBackground(Win::CDC*, int /*nScreenLine*/, const Win::RECT&) {}
    virtual void DrawError(Win::CDC*, int /*nScreenLine*/, const Win::RECT&) {}
    virtual void DrawCurrentLine(Win::CDC*, int /*nScreenLine*/, const Win::RECT&) {}
    virtual void DrawFrameLine(Win::CDC*, int /*nScreenLine*/, const Win::RECT&) {}
    // Document lines from 0; -1 removes the arrow. Both repaint the screen; a screen that is
    // gone raises CAccessViolation.
    void SetCurrentLine(int nLine) override;
    void SetFrameLine(int nLine) override;
    // The screen line that shows column 0 of the document line; -1 when there is none.
    virtual int DocLineToViewLine(int nLine) { return nLine; }

    int GetCurrentLine() const { return m_nCurrentLine; }
    int GetFrameLine() const { return m_nFrameLine; }

    int m_nValid = 10;

protected:
    ~CBPView() override;
    // How far above the margin's top the first visible line starts (the text may be scrolled
    // by part of a line); the rows of the margin follow those of the text.
    virtual int GetFirstLineOffset() { return 0; }
    void RedrawScreen();

    int m_nWidth = kWidth;
    int m_nCurrentLine = -1;
    int m_nFrameLine = -1;
    QM::Editor::IViewScreen* m_pScreen = nullptr;
    // The screen lines of the two arrows, found once per paint.
    int m_nCurrentViewLine = -1;
    int m_nFrameViewLine = -1;
};

class CBPViewReal : public CBPView
{
public:
    // The bookmark manager comes from "IEditor", the errors manager from "ICAComponent" when the
    // code analyzer is there. pImages is the debugger's 16 x 16 list (4 the ball, 6 the green
    // arrow, 7 the blue one); none of the three is owned.
    CBPViewReal(QM::SDK::IStandartView* pView, CBreakpointSet* pBreakpoints, Win::CImageList* pImages);

    void OnLineClicked(int nScreenLine) override;
    int GetFirstVisibleLine() override;
    int GetLastVisibleLine() override;
    int GetLineHeight() override;
    void DrawBreakpoint(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc) override;
    void DrawLineBackground(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc) override;
    void DrawError(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc) override;
    void DrawCurrentLine(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc) override;
    void DrawFrameLine(Win::CDC* pDC, int nScreenLine, const Win::RECT& rc) override;
    int DocLineToViewLine(int nLine) override;

    // Takes the document's breakpoint lines once for the paint, then paints as the base does.
    void Draw(Win::CDC* pDC, const Win::RECT& rc) override;

    QM::SDK::IStandartView* GetView() const { return m_pView; }
    // The path the margin's breakpoints are kept under: the document's path, or its title
    // while it was never saved.
    std::wstring GetDocumentPath();

protected:
    ~CBPViewReal() override;
    int GetFirstLineOffset() override;

private:
    QM::Editor::IViewEdit* ViewEdit();
    // The set while it lives (the views of the program's last moments may outlive it).
    CBreakpointSet* Breakpoints() const;
    // The document line a screen line shows, and whether the screen line is where that line
    // starts (not a wrapped continuation, not a comparison's filler line).
    bool StartsDocLine(int nScreenLine, int& nDocLine);
    bool IsPhpDocument();

    QM::SDK::IStandartView* m_pView;
    CBreakpointSet* m_pBreakpoints;
    Win::CImageList* m_pImages;
    QM::Editor::IBookmarkManager* m_pBookmarks = nullptr;
    QM::Inspecta::IErrorsManager* m_pErrors = nullptr;
    QM::Editor::IDocBuffer* m_pTracked = nullptr;
    // During a paint: the path and the sorted breakpoint lines of the margin's document, so a
    // row asks a short list instead of every breakpoint of the file.
    std::wstring m_sPaintPath;
    std::vector<int> m_aPaintLines;
};

} // namespace QM::Stepper
