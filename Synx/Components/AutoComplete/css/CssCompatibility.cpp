#include "Synx/Components/AutoComplete/css/CssCompatibility.h"

#include "Interface/SDK/IApplication.h"
#include "Synx/Components/DefTables/CSSDefTables.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <cwctype>
#include <iterator>

namespace QM::SyntaxParser
{

namespace
{

// The badge strip: IE, Opera, Firefox, Chrome, Safari.
constexpr Win::UINT kBadgeStrip = 2009;
constexpr const wchar_t* kBadgeNames[] = {L"ie", L"op", L"ffx", L"chr", L"saf"};

// The row's geometry, from the rectangle's top left: the frame starts kRowLeft to the right and
// kRowTop below it, each cell is kRowCell wide, the divider lies kRowDivider below the top and the frame's
// bottom edge kRowBottom below it; a badge stands kRowBadgeX into its cell and kRowBadgeY below the top,
// its text kRowTextY below the top, kRowTextNarrowX into the cell for up to two characters and
// kRowTextWideX for more.
constexpr int kRowLeft = 9;
constexpr int kRowTop = 8;
constexpr int kRowCell = 23;
constexpr int kRowDivider = 31;
constexpr int kRowBottom = 54;
constexpr int kRowBadgeX = 4;
constexpr int kRowBadgeY = 12;
constexpr int kRowBadge = 16;
constexpr int kRowTextY = 37;
constexpr int kRowTextNarrowX = 6;
constexpr int kRowTextWideX = 3;
const Win::COLORREF kRowFrameColour = Win::RGB(150, 150, 150);
// The tick in the lower half of a cell whose browser the table lists without a version: a cell
// left empty there would read as support nobody knows of.
const Win::COLORREF kRowTickColour = Win::RGB(0, 128, 0);
constexpr int kTickLeftX = 7;
constexpr int kTickLeftY = 42;
constexpr int kTickLowX = 10;
constexpr int kTickLowY = 46;
constexpr int kTickHighX = 16;
constexpr int kTickHighY = 37;

std::wstring LowerCssName(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = wchar_t(std::towlower(ch));
    return s;
}

} // namespace

// ---- the keeper ----------------------------------------------------------------------------------

CCssTTInonsKeeper::CCssTTInonsKeeper(QM::SDK::IApplication* pApplication) : m_pApplication(pApplication)
{
    Win::CImageList images;
    if (!images.Create(kBadgeStrip, kRowBadge, 1, Win::RGB(192, 192, 192)))
        return;
    for (int i = 0; i < int(std::size(kBadgeNames)); ++i)
        if (Win::HICON hIcon = images.ExtractIcon(i))
            m_icons[kBadgeNames[i]] = hIcon;
}

CCssTTInonsKeeper::~CCssTTInonsKeeper()
{
    for (const auto& [sName, hIcon] : m_icons)
        Win::DestroyIcon(hIcon);
}

Win::HICON CCssTTInonsKeeper::IconOf(const std::wstring& sBrowser) const
{
    const auto it = m_icons.find(sBrowser);
    return it == m_icons.end() ? nullptr : it->second;
}

void CCssTTInonsKeeper::Clear()
{
    m_aItems.clear();
    m_sText.clear();
}

void CCssTTInonsKeeper::AddBrowserIcons(const std::vector<std::wstring>& aBrowsers, const std::wstring& sExclude)
{
    bool bIeTaken = false;
    for (const std::wstring& sBrowser : aBrowsers)
    {
        if (sExclude.find(sBrowser) != std::wstring::npos)
            continue;
        const std::size_t nIe = sBrowser.find(L"ie");
        if (nIe == std::wstring::npos)
        {
            m_sText += L' ';
            if (Win::HICON hIcon = IconOf(sBrowser))
                m_aItems.push_back({hIcon, {}});
            continue;
        }
        // The lists name the IE versions in ascending order: the first one left is the lowest.
        if (!bIeTaken)
        {
            m_sText += L' ';
            const std::wstring sVersion = sBrowser.substr(nIe + 2);
            if (Win::HICON hIcon = IconOf(L"ie"))
                m_aItems.push_back({hIcon, sVersion.empty() ? std::wstring() : sVersion + L"+"});
        }
        bIeTaken = true;
    }
}

// ---- the drawer ----------------------------------------------------------------------------------

Win::SIZE CCssCompatibilityTTDrawer::SizeFor(int nCells)
{
    // The frame's right and bottom edges are drawn on the last column and row they name, and the
    // row keeps the same margin on the far sides as on the near ones.
    return Win::SIZE{kRowLeft + kRowCell * nCells + 1 + kRowLeft, kRowBottom + 1 + kRowTop};
}

void CCssCompatibilityTTDrawer::AdjustSize(Win::SIZE& size)
{
    size = SizeFor(int(m_pKeeper->GetItems().size()));
}

void CCssCompatibilityTTDrawer::Draw(Win::CDC* pDC, const Win::RECT& rcClient)
{
    // A copy: the keeper may be filled again while the tip paints.
    const std::vector<SBrowserIcon> aItems = m_pKeeper->GetItems();
    const int n = int(aItems.size());
    const int L = int(rcClient.left);
    const int T = int(rcClient.top);
    const int x0 = L + kRowLeft;
    const int y0 = T + kRowTop;
    const int x1 = x0 + kRowCell * n;
    const int y1 = T + kRowBottom;
    Win::CFont font;
    font.CreatePointFont(90, L"MS Sans Serif", pDC);
    Win::CPen pen(Win::PS_SOLID, 1, kRowFrameColour);
    Win::CPen tick(Win::PS_SOLID, 2, kRowTickColour);
    Win::CFont* pOldFont = pDC->SelectObject(&font);
    Win::CPen* pOldPen = pDC->SelectObject(&pen);
    const int nOldMode = pDC->SetBkMode(Win::TRANSPARENT);
    pDC->MoveTo(x0, y0);
    pDC->LineTo(x1, y0);
    pDC->LineTo(x1, y1);
    pDC->LineTo(x0, y1);
    pDC->LineTo(x0, y0);
    pDC->MoveTo(x0, T + kRowDivider);
    pDC->LineTo(x1, T + kRowDivider);
    for (int k = 0; k < n; ++k)
    {
        const int c = x0 + kRowCell * k;
        if (aItems[std::size_t(k)].icon)
            pDC->DrawIconEx(c + kRowBadgeX, T + kRowBadgeY, aItems[std::size_t(k)].icon, kRowBadge, kRowBadge);
        const std::wstring& sText = aItems[std::size_t(k)].text;
        if (!sText.empty())
            pDC->TextOut(c + (sText.size() <= 2 ? kRowTextNarrowX : kRowTextWideX), T + kRowTextY, sText);
        else
        {
            pDC->SelectObject(&tick);
            pDC->MoveTo(c + kTickLeftX, T + kTickLeftY);
            pDC->LineTo(c + kTickLowX, T + kTickLowY);
            pDC->LineTo(c + kTickHighX, T + kTickHighY);
            pDC->SelectObject(&pen);
        }
        pDC->MoveTo(c + kRowCell, y0);
        pDC->LineTo(c + kRowCell, y1);
    }
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldPen);
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
}

// ---- the completion list's handler ---------------------------------------------------------------

CCssCompatibilityACTTHandler::CCssCompatibilityACTTHandler(QM::SDK::IApplication* pApplication,
                                                           FCssDefinitions fnDefinitions, CDefRegions* pRegions)
    : CCssTTInonsKeeper(pApplication), m_fnDefinitions(std::move(fnDefinitions)), m_pRegions(pRegions)
{
}

bool CCssCompatibilityACTTHandler::ShowProperty(const std::wstring& sProperty)
{
    Clear();
    const CCSSAttributesLoader* pDefinitions = m_fnDefinitions ? m_fnDefinitions() : nullptr;
    if (!pDefinitions)
        return false;
    const CSSAttributeEntry entry = pDefinitions->GetAttributeInfo(LowerCssName(sProperty));
    if (entry.sName.empty())
        return false;
    AddBrowserIcons(entry.aBrowsers, {});
    return true;
}

bool CCssCompatibilityACTTHandler::ShowValue(const std::wstring& sProperty, const std::wstring& sValue)
{
    Clear();
    const CCSSAttributesLoader* pDefinitions = m_fnDefinitions ? m_fnDefinitions() : nullptr;
    if (!pDefinitions)
        return false;
    const CSSAttributeEntry entry = pDefinitions->GetAttributeInfo(LowerCssName(sProperty));
    if (entry.sName.empty())
        return false;
    for (const auto& [sName, sNo] : entry.aValues)
        if (sName == sValue)
        {
            AddBrowserIcons(entry.aBrowsers, sNo);
            break;
        }
    return true;
}

void CCssCompatibilityACTTHandler::ShowPseudoClass(const std::wstring& sName)
{
    Clear();
    const CCSSAttributesLoader* pDefinitions = m_fnDefinitions ? m_fnDefinitions() : nullptr;
    if (!pDefinitions)
        return;
    const CSSNamedEntry entry = pDefinitions->GetPseudoClassInfo(sName);
    if (!entry.sName.empty())
        AddBrowserIcons(entry.aBrowsers, {});
}

CCssCompatibilityACTTHandler* CssAcTTHandlerOf(QM::SDK::IApplication* pApplication)
{
    if (!pApplication)
        return nullptr;
    try
    {
        auto* pSource = dynamic_cast<ICssAcTTHandlerSource*>(pApplication->GetComponent(L"IParserComponent").get());
        return pSource ? pSource->GetCssAcTTHandler() : nullptr;
    }
    catch (...)
    {
        return nullptr;
    }
}

} // namespace QM::SyntaxParser
