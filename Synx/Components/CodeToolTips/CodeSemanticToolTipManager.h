#pragma once
// Code tooltips: when the mouse rests on a word of an edit view, the host's tooltip manager asks
// this handler among its own. It finds the word there and the language the parser document has
// at its start, and asks its language handlers, in the order they were added, for a text; the
// first that has one gives the tip (HTML).

#include "Interface/SDK/IToolTipManager.h"
#include "Lib/viewcells/ViewWord.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
class IMainFrame;
class IView;
} // namespace QM::SDK

namespace QM::SyntaxParser
{

// One language's tips.
class CCodeSemanticTTHandler
{
public:
    // The tip's HTML for the word in that language ("PHP", "CSS", ...; empty when the place has
    // none); empty: nothing to show.
    virtual std::wstring GetText(std::wstring sWord, std::wstring sLanguage) = 0;
    virtual ~CCodeSemanticTTHandler() = default;
};

class CCodeSemanticToolTipManager : public QM::SDK::IToolTipHandelr
{
public:
    static constexpr int kValid = 10;
    static constexpr int kReleased = 100;

    CCodeSemanticToolTipManager() = default;
    ~CCodeSemanticToolTipManager() override;
    CCodeSemanticToolTipManager(const CCodeSemanticToolTipManager&) = delete;
    CCodeSemanticToolTipManager& operator=(const CCodeSemanticToolTipManager&) = delete;

    // Once the main frame exists: a manager with the PHP handler, registered with the frame's
    // tooltip manager (when it has one), which holds it for the rest of the run.
    static std::shared_ptr<CCodeSemanticToolTipManager> Register(QM::SDK::IApplication* pApplication,
                                                                 QM::SDK::IMainFrame* pFrame);

    void SetApplication(QM::SDK::IApplication* pApplication) { m_pApplication = pApplication; }
    // Asked after those added before it.
    void AddHandler(std::unique_ptr<CCodeSemanticTTHandler> pHandler);

    void Release() override { delete this; }
    // The mouse at (x, y) in the active edit view: true when a language handler has a text for
    // the word there (GetText then gives it).
    bool CheckPosition(int x, int y) override;
    // Only the mouse has code tips.
    bool CheckCaret() override { return false; }
    std::wstring GetText() override { return m_sText; }
    // The start of the active edit view's document.
    QM::Editor::CTextIterator GetTextPosition() override;
    // At the mouse.
    Win::POINT GetScreenPoint() override { return Win::POINT{0, 0}; }
    // Before the host's own handlers, after the debugger's values.
    int GetPriority() override { return 9; }

    struct SCodeWord
    {
        std::wstring sWord;
        std::wstring sLanguage;
    };
    // The word under (x, y) in the edit view, and the language that the parser document of the
    // view's document has at the word's start: empty when the document is no text document or
    // has no parser document. A failure in finding the word leaves both empty.
    SCodeWord CodeWordAt(QM::Editor::IViewEdit* pEdit, QM::SDK::IView* pView, int x, int y) const;

    int m_nValid = kValid;

private:
    std::wstring LanguageAt(QM::SDK::IView* pView, const QM::Base::CTextPoint& pt) const;

    std::vector<std::unique_ptr<CCodeSemanticTTHandler>> m_aHandlers;
    QM::SDK::IApplication* m_pApplication = nullptr;
    std::wstring m_sText;
};

} // namespace QM::SyntaxParser
