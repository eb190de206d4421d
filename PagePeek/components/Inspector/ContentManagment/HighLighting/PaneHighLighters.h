#pragma once
// The highlighters of the HTML source pane (the caret goes to the element's tag), of the page
// (a blue frame around the element, the page scrolled to it when another pane navigated) and of
// a CSS document's pane (nothing to show). User-interface thread only.

#include "PagePeek/components/Inspector/ContentManagment/HighLighting/ContentHighLighter.h"

#include "Win/Types.h"

#include <boost/signals2/connection.hpp>
#include <boost/signals2/signal.hpp>

#include <memory>
#include <string>

namespace QM::Editor
{
struct SViewRange;
}

namespace QM::SDK
{
class IStandartView;
}

namespace QM::PagePeek
{

class CBrowserBase;
class CContentNavigator;
class CHTMLDOMContent;
class CHtmlElementWraped;
class CNavigatorCollection;

class ICodeContentHighLighter
{
public:
    virtual bool IsCodeHighLighter() { return true; }
    virtual void SelectRange(const QM::Editor::SViewRange& range) = 0;

protected:
    virtual ~ICodeContentHighLighter() = default;
};

class CStaticCodeContentHighLighter : public CContentHighLighter
{
public:
    explicit CStaticCodeContentHighLighter(CNodeBindStorage* pBindStorage)
        : CContentHighLighter(pBindStorage, HIGHLIGHTER_STATIC_CSS)
    {
    }
    void HighLight(std::shared_ptr<IContentNode>, const std::wstring&) override {}
};

class CHTMLCodeContentHighLighter : public CContentHighLighter, public ICodeContentHighLighter
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\HighLighting\\HTMLCodeContentHighLighter";

    // The pane's view, the frame's navigators and the pane's own navigator; none owned.
    CHTMLCodeContentHighLighter(CNodeBindStorage* pBindStorage, CNavigatorCollection* pNavigators,
                                CContentNavigator* pOwnNavigator, QM::SDK::IStandartView* pView)
        : CContentHighLighter(pBindStorage), m_pView(pView), m_pNavigators(pNavigators),
          m_pOwnNavigator(pOwnNavigator)
    {
    }

    // The caret right after the element's start tag name and two more columns, unless the
    // source pane itself navigated. A node of another pane raises CHighLighterException.
    void HighLight(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason) override;
    // The view's selection, brought into sight.
    void SelectRange(const QM::Editor::SViewRange& range) override;

private:
    QM::SDK::IStandartView* m_pView;
    CNavigatorCollection* m_pNavigators;
    CContentNavigator* m_pOwnNavigator;
};

class CHTMLDOMContentHighLighter : public CContentHighLighter
{
public:
    static constexpr const char* kSource =
        "components\\Inspector\\ContentManagment\\HighLighting\\HTMLDOMContentHighLighter";

    CHTMLDOMContentHighLighter(CNodeBindStorage* pBindStorage, CContentNavigator* pOwnNavigator,
                               CNavigatorCollection* pNavigators)
        : CContentHighLighter(pBindStorage, HIGHLIGHTER_PAGE), m_pOwnNavigator(pOwnNavigator),
          m_pNavigators(pNavigators)
    {
    }
    ~CHTMLDOMContentHighLighter() override;

    // The page content: its document and document type, and the highlighted content.
    void SetContent(CHTMLDOMContent* pContent);
    // The page view whose geometry places the frame.
    void SetView(CBrowserBase* pView) { m_pView = pView; }
    // Each time the notice fires the frame is drawn again around the last element, without
    // scrolling: the page was laid out anew.
    void ConnectRefresh(boost::signals2::signal<void()>& source);

    // The frame around the element of the page node; a node of another pane raises
    // CHighLighterException. The page itself and the frame are never framed.
    void HighLight(std::shared_ptr<IContentNode> pNode, const std::wstring& sReason) override;
    // The frame leaves the page.
    void RemoveOverlay();
    void Refresh();

    std::shared_ptr<CHtmlElementWraped> GetOverlay() const { return m_pOverlay; }
    std::shared_ptr<IContentNode> GetLastNode() const { return m_pLastNode; }

private:
    CHTMLDOMContent* m_pDomContent = nullptr;
    CContentNavigator* m_pOwnNavigator;
    CNavigatorCollection* m_pNavigators;
    std::shared_ptr<CHtmlElementWraped> m_pOverlay;
    // The element the overlay was appended to: taking the overlay out asks the page nothing.
    std::shared_ptr<CHtmlElementWraped> m_pOverlayParent;
    CBrowserBase* m_pView = nullptr;
    std::shared_ptr<IContentNode> m_pLastNode;
    std::vector<boost::signals2::scoped_connection> m_aRefresh;
    bool m_bRefreshing = false;
};

} // namespace QM::PagePeek
