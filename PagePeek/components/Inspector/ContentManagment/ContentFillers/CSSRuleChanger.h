#pragma once
// Where an edit of a rule in the CSS pane goes: the code changer rewrites the rule's body (or an
// element's "style" attribute) in the source through the editor as one undo step; the DOM changer
// writes it into the live page and, for a linked sheet's rule, records it, so that the page
// builder applies it again after a rebuild. The changed-rule observer follows which rule of the CSS pane the user is editing.
// User-interface thread only.

#include "Interface/PagePeek/ICodeContentHandler.h"
#include "PagePeek/components/Inspector/ContentManagment/ContentFillers/HTMLCodeFillers.h"
#include "PagePeek/components/Inspector/ContentManagment/InspectorException.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::Editor
{
class IViewEdit;
}

namespace QM::PagePeek
{

class CBufferCSSContent;
class CBufferCSSRule;
class CCSSStyleRuleWrap;
class CDynCSSCodeContent;
class CDynCSSCodeContentFiller;
class CHtmlElementWraped;
class CCodeContentViewController;
class CNodeBindStorage;

// No rule of the CSS pane holds the position.
class CMissingRuleException : public CInspectorException
{
public:
    explicit CMissingRuleException(const std::wstring& sMessage = {}, int nLine = 0, const std::string& sFile = {})
        : CInspectorException(L"Missing rule:\r\n%s\r\n", sMessage, nLine, sFile)
    {
    }
    CMissingRuleException(const CMissingRuleException&) = default;
};

class CCSSRuleChanger
{
public:
    virtual ~CCSSRuleChanger() = default;
    virtual void ChangeRule(CCSSStyleRuleWrap* pRule, const std::wstring& sText) = 0;
    virtual void ChangeElementStyle(CHtmlElementWraped* pElement, const std::wstring& sText) = 0;
    // Set: the content changers hand this changer every edit, without their own gate.
    int GetApplyAlways() const { return m_nApplyAlways; }

protected:
    int m_nApplyAlways = 0;
};

class CCSSRuleCodeChanger : public CCSSRuleChanger
{
public:
    static constexpr const char* kSource = "components\\Inspector\\ContentManagment\\ContentFillers\\CSSRuleChanger";

    // The page's source pane controller and its edit view, whose undo history is told of every
    // write; neither owned.
    CCSSRuleCodeChanger(CCodeContentViewController* pController, QM::Editor::IViewEdit* pSourceEdit)
        : m_pController(pController), m_pSourceEdit(pSourceEdit)
    {
    }

    // The rule's body in its file replaced by the text as it stands, less the pane's overridden
    // markers; one undo step. A rule that is no file's rule: CContentFillerException, nothing
    // written.
    void ChangeRule(CCSSStyleRuleWrap* pRule, const std::wstring& sText) override;
    // The element's style attribute value replaced by ="TEXT" on one line: braces go (an
    // attribute holds declarations only), line breaks and tabs become one blank each, a double
    // quote is written as "&quot;"; one undo step.
    void ChangeElementStyle(CHtmlElementWraped* pElement, const std::wstring& sText) override;

    // The replacement as one undo step of the view; the range of the text written.
    static std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint> ReplaceRange(QM::Editor::IViewEdit* pEdit,
                                                                              QM::Base::CTextPoint from,
                                                                              QM::Base::CTextPoint to,
                                                                              const std::wstring& sText);
    // Where a text written from start ends (a line feed's carriage return is not counted).
    static QM::Base::CTextPoint EndOf(QM::Base::CTextPoint start, const std::wstring& sText);
    static std::wstring CleanRuleText(std::wstring sText);
    static std::wstring CleanStyleText(std::wstring sText);

private:
    void TellUndoHistory(QM::Editor::IViewEdit* pWritten);
    // ReplaceRange as the inspector's own edit of the source: the source's caret, moved to the
    // write, selects no element (following it remade the CSS pane from the rules before the
    // write, and a key typed meanwhile was lost from the pane and the source).
    std::pair<QM::Base::CTextPoint, QM::Base::CTextPoint> Write(QM::Editor::IViewEdit* pEdit,
                                                                 QM::Base::CTextPoint from, QM::Base::CTextPoint to,
                                                                 const std::wstring& sText);

    CCodeContentViewController* m_pController;
    QM::Editor::IViewEdit* m_pSourceEdit;
};

class CCSSRuleDOMChanger : public CCSSRuleChanger
{
public:
    // The page's content, whose document is sent each change at once (none: the change waits in
    // the page bridge's queue for the next question to the page); not owned.
    explicit CCSSRuleDOMChanger(CHTMLDOMContent* pPage = nullptr) : m_pPage(pPage) { m_nApplyAlways = 1; }

    // The page parses the text; an edit of a linked sheet's rule is recorded for the page's
    // rebuilds (the page's own style blocks are built from its source). A failure of the page's
    // style objects passes on, unrecorded.
    void ChangeRule(CCSSStyleRuleWrap* pRule, const std::wstring& sText) override;
    // The element's inline style; not recorded.
    void ChangeElementStyle(CHtmlElementWraped* pElement, const std::wstring& sText) override;

    CCSSChangeList* GetChangeList() { return &m_changes; }

    boost::signals2::signal<void()> sigChanged;

private:
    // A key typed into the pane asks the page nothing afterwards: unsent, the page would show the
    // edit only at the next click or build.
    void SendToPage();

    CHTMLDOMContent* m_pPage;
    CCSSChangeList m_changes;
};

// Which rule of the element's CSS the CSS pane's edit is in: the buffer rule bound to the pane's
// rule at the changed position, found again after the pane's next fill.
class CChangedRuleObserver : public ITextChangeHandler
{
public:
    // Follows the filler's fill while it lives; none owned.
    CChangedRuleObserver(CDynCSSCodeContent* pDynContent, CBufferCSSContent* pBufferContent,
                         CNodeBindStorage* pBindStorage, CDynCSSCodeContentFiller* pFiller);

    void OnTextDeleting(const QM::Editor::CTextIterator& from, const QM::Editor::CTextIterator& to) override;
    void OnTextInserted(const QM::Editor::CTextIterator& position, int nLength) override;
    bool IsEnabled() override { return true; }

    // A missing rule or bind leaves the tracked rule as it was.
    void OnRuleTextChanged(QM::Base::CTextPoint position);
    void SetContext(void* pContext) { m_pContext = pContext; }
    std::shared_ptr<CBufferCSSRule> GetTrackedRule() const { return m_pRule; }
    bool IsRuleTracked() const { return m_nTracked != 0; }

private:
    void OnFilled();

    CDynCSSCodeContent* m_pDynContent;
    CBufferCSSContent* m_pBufferContent;
    CNodeBindStorage* m_pBindStorage;
    void* m_pContext = nullptr;
    std::shared_ptr<CBufferCSSRule> m_pRule;
    int m_nTracked = 0;
    CDynCSSCodeContentFiller* m_pFiller;
    boost::signals2::scoped_connection m_filled;
};

} // namespace QM::PagePeek
