#pragma once
// The live preview of the "Code format/Settings" page: a read-only window that shows a sample
// text as the formatter has just formatted it, in the syntax colours of its language, with
// every tab drawn as two small chevrons and every space as a dot, so that indentation and
// spacing options can be told apart at a glance. CFormatPreviewParser collects the coloured
// regions of the text from a temporary parser document.
//
// User-interface thread only.

#include "Interface/SDK/Component.h"
#include "Interface/SDK/IPreferenceVariable.h"
#include "Interface/SyntaxParser/IStateRegionHandler.h"
#include "Win/Gui/Gdi.h"
#include "Win/Gui/Wnd.h"

#include <memory>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class IParser;
class IReader;
class ISynxDocument;
class ISynxDocumentManager;

// One run of equally coloured preview text.
struct SFormatPreviewSegment
{
    QM::SDK::SPrefColor m_color;
    std::wstring m_sText;
};

// The colour of text that lies in no region: black on a transparent background.
QM::SDK::SPrefColor FormatPreviewDefaultColor();

// Collects every region of a full parse with its colour, in text order.
class CFormatPreviewParser : public IStateRegionHandler, public QM::SDK::IComponent1<ISynxDocument>
{
public:
    struct SRegion
    {
        int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        QM::SDK::SPrefColor m_color;
    };

    CFormatPreviewParser() = default;
    ~CFormatPreviewParser() override;
    CFormatPreviewParser(const CFormatPreviewParser&) = delete;
    CFormatPreviewParser& operator=(const CFormatPreviewParser&) = delete;

    bool OnParseBegin(const SChangedRange& range, std::shared_ptr<IReader> pReader) override;
    void OnParseEnd() override {}
    void OnParseDone() override {}
    bool OnRegion(const SStateRegion& region) override;
    std::wstring GetHandlerName() override { return L"CFormatPreviewParser"; }

    // Joins the live consumers of the document's parser.
    void InitComponent(ISynxDocument* pDocument) override;
    std::wstring GetComponentName() override { return L"CFormatPreviewParser"; }

    const std::vector<SRegion>& GetRegions() const { return m_aRegions; }

private:
    std::weak_ptr<IParser> m_pParser;
    std::vector<SRegion> m_aRegions;
};

// Appends the segments of the reader's text coloured by the regions (in text order): the text
// between regions and after the last one in the default colour, each region's text in its
// colour, neighbouring runs of one colour joined. What was appended before a failure stays.
void AppendFormatPreviewSegments(IReader& reader, const std::vector<CFormatPreviewParser::SRegion>& aRegions,
                                 std::vector<SFormatPreviewSegment>& aSegments);

class CFormatPreview : public Win::CWnd
{
public:
    // Finds the parser component's document manager among the application's components.
    explicit CFormatPreview(QM::SDK::IApplication* pApp);
    ~CFormatPreview() override;

    // Shows the text of the format language (0 PHP, 1 HTML, 2 XML, 3 CSS, 4 JavaScript) with
    // tabs of nTabSize columns: rebuilds the segments and the scroll ranges and redraws now.
    void SetText(const std::wstring& sText, int nLanguage, int nTabSize);

    const std::vector<SFormatPreviewSegment>& GetSegments() const { return m_aSegments; }
    // The segments' text joined: what the window shows.
    std::wstring GetShownText() const;
    int GetTabSize() const { return m_nTabSize; }
    int GetCharWidth() const { return m_nCharWidth; }
    int GetCharHeight() const { return m_nCharHeight; }
    int GetContentWidth() const { return m_nContentWidth; }
    int GetContentHeight() const { return m_nContentHeight; }
    int GetVertPos() const { return m_nVertPos; }
    int GetHorzPos() const { return m_nHorzPos; }
    const Win::CFont& GetFont() const { return m_font; }

    // Draws the preview into a context of the window's size.
    void Paint(Win::CDC& dc);

protected:
    void OnPaint() override;
    bool OnEraseBkgnd(Win::CDC*) override { return true; }
    void OnVScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;
    void OnHScroll(Win::UINT nSBCode, Win::UINT nPos, Win::CWnd* pScrollBar) override;

private:
    void BuildSegments(const std::wstring& sText, int nLanguage);
    void UpdateScrollBars();
    // The new position of the bar after the scroll request; nStep is one line (column).
    int ScrollTo(int nBar, Win::UINT nSBCode, int nStep) const;

    QM::SDK::IApplication* m_pApp;
    Win::CFont m_font;
    int m_nTabSize = 4;
    int m_nCharWidth = 0;
    int m_nCharHeight = 0;
    int m_nContentHeight = 0;
    int m_nContentWidth = 0;
    int m_nVertPos = 0;
    int m_nHorzPos = 0;
    ISynxDocumentManager* m_pManager = nullptr;
    std::vector<SFormatPreviewSegment> m_aSegments;
};

} // namespace QM::SyntaxParser
