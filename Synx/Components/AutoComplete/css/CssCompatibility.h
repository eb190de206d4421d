#pragma once
// Which browsers support a CSS property, value, pseudo-class or keyword: a row of browser badges,
// the lowest Internet Explorer version that has it written under the IE badge ("8+"), drawn by a
// custom tooltip drawer. The support lists come from the CSS definitions (css_ac.xml).
//
// CCssTTInonsKeeper (spelled so) holds the row and the badges; the completion list's handler
// (CCssCompatibilityACTTHandler, kept by the parser component) fills it for the entry the list
// has selected, the hover handler (CSSCompatibilityTTHandler.h) for the word under the mouse.

#include "Interface/SDK/IToolTipManager.h"
#include "Win/Gui/Image.h"
#include "Win/Types.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace QM::SDK
{
class IApplication;
}

namespace QM::SyntaxParser
{

class CCSSAttributesLoader;
class CCssCompatibilityACTTHandler;
class CDefRegions;

// The CSS definitions, once the program has read them (null before).
using FCssDefinitions = std::function<const CCSSAttributesLoader*()>;

// One cell of the row.
struct SBrowserIcon
{
    // The keeper's; not owned.
    Win::HICON icon = nullptr;
    // Under the badge: empty, or the IE version and "+".
    std::wstring text;
};

class CCssTTInonsKeeper
{
public:
    // The five badges of bitmap 2009 (IE, Opera, Firefox, Chrome, Safari; light grey is clear).
    explicit CCssTTInonsKeeper(QM::SDK::IApplication* pApplication);
    virtual ~CCssTTInonsKeeper();
    CCssTTInonsKeeper(const CCssTTInonsKeeper&) = delete;
    CCssTTInonsKeeper& operator=(const CCssTTInonsKeeper&) = delete;

    // One blank of text and, when the badge is known, one cell per browser, in list order;
    // browsers named anywhere in sExclude are skipped, and of the IE versions only the first
    // that is left makes a cell (with "V+" under it, or nothing for a bare "ie").
    void AddBrowserIcons(const std::vector<std::wstring>& aBrowsers, const std::wstring& sExclude);
    void Clear();

    const std::vector<SBrowserIcon>& GetItems() const { return m_aItems; }
    // Only whether it is empty counts: the tooltip shows nothing for an empty text.
    std::wstring GetKeeperText() const { return m_sText; }
    // The badge of "ie", "op", "ffx", "chr" or "saf"; null for another name.
    Win::HICON IconOf(const std::wstring& sBrowser) const;

protected:
    std::vector<SBrowserIcon> m_aItems;
    std::wstring m_sText;
    QM::SDK::IApplication* m_pApplication;

private:
    std::map<std::wstring, Win::HICON> m_icons;
};

// Paints a keeper's row: a grey frame of 23-pixel cells, each with its badge and its text under
// a divider, or a tick there when the browser is listed without a version: a listed browser's
// cell never looks like one nothing is known of.
class CCssCompatibilityTTDrawer : public QM::SDK::ICustomToolTipDrawer
{
public:
    explicit CCssCompatibilityTTDrawer(const CCssTTInonsKeeper* pKeeper) : m_pKeeper(pKeeper) {}

    // What the drawing covers, margins included, for n cells.
    static Win::SIZE SizeFor(int nCells);

    void Release() override { delete this; }
    // Replaces the size with the row's.
    void AdjustSize(Win::SIZE& size) override;
    void Draw(Win::CDC* pDC, const Win::RECT& rcClient) override;

    ~CCssCompatibilityTTDrawer() override = default;

private:
    const CCssTTInonsKeeper* m_pKeeper;
};

// What the completion list's CSS entries describe themselves with.
class CCssCompatibilityACTTHandler : public CCssTTInonsKeeper
{
public:
    CCssCompatibilityACTTHandler(QM::SDK::IApplication* pApplication, FCssDefinitions fnDefinitions,
                                 CDefRegions* pRegions);

    // Each empties the row first. A property is found by its name in lower case; the value's name
    // and a pseudo-class's compare exactly. ShowProperty and ShowValue answer whether the
    // property is known (a value it does not list then adds nothing).
    bool ShowProperty(const std::wstring& sProperty);
    bool ShowValue(const std::wstring& sProperty, const std::wstring& sValue);
    void ShowPseudoClass(const std::wstring& sName);

    QM::SDK::ICustomToolTipDrawer* GetDrawer() { return &m_drawer; }

private:
    // A drawer the handler holds as a member: the list never releases it.
    class CMemberDrawer : public CCssCompatibilityTTDrawer
    {
    public:
        using CCssCompatibilityTTDrawer::CCssCompatibilityTTDrawer;
        void Release() override {}
    };

    FCssDefinitions m_fnDefinitions;
    CDefRegions* m_pRegions;
    CMemberDrawer m_drawer{this};
};

// Who keeps the completion list's compatibility handler (the parser component): the CSS entries
// find it through the application's "IParserComponent".
class ICssAcTTHandlerSource
{
public:
    // Null until the main frame exists.
    virtual CCssCompatibilityACTTHandler* GetCssAcTTHandler() = 0;

protected:
    virtual ~ICssAcTTHandlerSource() = default;
};

// The application's handler; null when there is none yet.
CCssCompatibilityACTTHandler* CssAcTTHandlerOf(QM::SDK::IApplication* pApplication);

} // namespace QM::SyntaxParser
