#include "Quillmere/Components/ToolTip/Handlers/ImageTTHandler.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/controls/Image.h"
#include "Lib/navigator/FileLink.h"
#include "Quillmere/Components/ToolTip/Handlers/HoverPoint.h"
#include "Win/File.h"
#include "Win/Gui/DC.h"
#include "Win/Gui/Gdi.h"

#include <algorithm>
#include <cwctype>

namespace
{

std::wstring Lower(std::wstring s)
{
    for (wchar_t& ch : s)
        ch = wchar_t(std::towlower(std::wint_t(ch)));
    return s;
}

// The text between the first and the last occurrence of ch (exclusive).
std::wstring Between(const std::wstring& s, wchar_t ch)
{
    const size_t nFirst = s.find(ch);
    const size_t nLast = s.rfind(ch);
    return nLast > nFirst ? s.substr(nFirst + 1, nLast - nFirst - 1) : std::wstring();
}

std::wstring LineOf(QM::Editor::IDocBuffer* pBuffer, int y)
{
    QM::Editor::CTextIterator from = pBuffer->Begin();
    from.SetPos(0, y);
    QM::Editor::CTextIterator to = from;
    to.SetPos(to.GetLineLength(y), y);
    return pBuffer->GetText(from, to, L"\n");
}

} // namespace

CImageTTHandler::CImageTTHandler(QM::SDK::IToolTipManager* pManager, QM::SDK::IApplication* pApp) : m_pApp(pApp)
{
    std::shared_ptr<QM::SDK::IToolTipHandelr> pSelf(this);
    pManager->AddHandler(pSelf);
    pManager->AddCustomDrawer(pSelf, new CImageTTDrawer(this));
}

CImageTTHandler::~CImageTTHandler()
{
    if (m_pImage)
        m_pImage->Release();
}

std::wstring CImageTTHandler::GetText()
{
    return L"11111111111111111<br>11111111111111111<br>11111111111111111<br>11111111111111111<br>"
           L"11111111111111111<br>11111111111111111";
}

QM::Editor::CTextIterator CImageTTHandler::GetTextPosition()
{
    throw QM::Base::CNotImplementedYetError(71, "Components\\ToolTip\\Handlers\\ImageTTHandler");
}

bool CImageTTHandler::IsImageAttribute(const std::wstring& sName)
{
    const std::wstring s = Lower(sName);
    return s == L"src" || s == L"background" || s == L"style";
}

std::optional<std::wstring> CImageTTHandler::MarkupReference(const std::wstring& sLine, int x)
{
    // The tag around the place: its "<" before it, its ">" at or after it.
    const size_t nOpen = x > 0 ? sLine.rfind(L'<', size_t(x - 1)) : std::wstring::npos;
    if (nOpen == std::wstring::npos)
        return std::nullopt;
    const size_t nClose = sLine.find(L'>', nOpen);
    if (nClose != std::wstring::npos && nClose < size_t(x))
        return std::nullopt;
    const size_t nEnd = nClose == std::wstring::npos ? sLine.size() : nClose;
    // The tag read as markup: name, then attributes name[=value].
    size_t i = nOpen + 1;
    auto skipBlanks = [&] { while (i < nEnd && std::iswspace(std::wint_t(sLine[i]))) ++i; };
    auto isNameChar = [&](wchar_t ch)
    { return !std::iswspace(std::wint_t(ch)) && ch != L'=' && ch != L'>' && ch != L'/' && ch != L'"' && ch != L'\''; };
    while (i < nEnd && isNameChar(sLine[i]))
        ++i;
    while (i < nEnd)
    {
        skipBlanks();
        const size_t nName = i;
        while (i < nEnd && isNameChar(sLine[i]))
            ++i;
        if (i == nName)
        {
            ++i;
            continue;
        }
        const std::wstring sName = sLine.substr(nName, i - nName);
        skipBlanks();
        if (i >= nEnd || sLine[i] != L'=')
            continue;
        ++i;
        skipBlanks();
        size_t nValue = i;
        size_t nValueEnd = i;
        if (i < nEnd && (sLine[i] == L'"' || sLine[i] == L'\''))
        {
            const wchar_t quote = sLine[i];
            nValue = i + 1;
            nValueEnd = std::min(nEnd, sLine.find(quote, nValue));
            i = std::min(nEnd, nValueEnd + 1);
        }
        else
        {
            while (i < nEnd && !std::iswspace(std::wint_t(sLine[i])))
                ++i;
            nValueEnd = i;
        }
        if (size_t(x) < nValue || size_t(x) > nValueEnd)
            continue;
        if (!IsImageAttribute(sName))
            return std::nullopt;
        std::wstring sValue = sLine.substr(nValue, nValueEnd - nValue);
        // Style text names a picture only through url(); other styles are no reference.
        if (Lower(sName) == L"style" && sValue.find(L"url(") == std::wstring::npos)
            return std::nullopt;
        if (sValue.find(L'\'') != std::wstring::npos && sValue.find(L"image") != std::wstring::npos)
            sValue = Between(sValue, L'\'');
        if (sValue.find(L'"') != std::wstring::npos && sValue.find(L"image") != std::wstring::npos)
            sValue = Between(sValue, L'"');
        // A style value without quotes: the picture is the inside of its url().
        if (const size_t nUrl = sValue.find(L"url("); nUrl != std::wstring::npos)
            if (auto inner = StyleReference(sValue, int(nUrl) + 4))
                sValue = *inner;
        return sValue;
    }
    return std::nullopt;
}

std::optional<std::wstring> CImageTTHandler::StyleReference(const std::wstring& sLine, int x)
{
    // The url(...) around the place.
    const size_t nUrl = sLine.rfind(L"url(", size_t(std::max(0, x)));
    if (nUrl == std::wstring::npos)
        return std::nullopt;
    const size_t nOpen = nUrl + 3;
    const size_t nClose = sLine.find(L')', nOpen);
    if (nClose == std::wstring::npos || nClose < size_t(x))
        return std::nullopt;
    std::wstring sInner = sLine.substr(nOpen + 1, nClose - nOpen - 1);
    if (sInner.find(L'\'') != std::wstring::npos && sInner.size() >= 2)
        sInner = sInner.substr(1, sInner.size() - 2);
    if (sInner.find(L'"') != std::wstring::npos && sInner.size() >= 2)
        sInner = sInner.substr(1, sInner.size() - 2);
    return sInner;
}

void CImageTTHandler::LoadImage(const std::wstring& sReference)
{
    m_bValid = true;
    if (m_pImage)
        m_pImage->Release();
    m_pImage = new Controls::CImage;
    std::wstring sPath;
    QM::SDK::CFileLink link;
    try
    {
        link = QM::SDK::MakeFileLink(sReference, QM::SDK::EFileLinkMode::Parse, m_pApp->GetDocManager());
        sPath = link.m_sPath;
    }
    catch (const QM::Base::CException&)
    {
    }
    if (sPath.empty())
        sPath = sReference;
    // An address on the network is never fetched for a preview.
    if (link.m_bExternal || !m_pImage->Load(sPath))
        m_bValid = false;
    m_sPath = m_pImage->GetPath().empty() ? sPath : m_pImage->GetPath();
}

bool CImageTTHandler::CheckPosition(int x, int y)
{
    m_bValid = false;
    try
    {
        QM::Editor::IViewEdit* pView = m_pApp->FindActiveViewEdit();
        if (!pView)
            return false;
        const auto pos = DocPosAtPoint(pView, x, y, true);
        if (!pos)
            return false;
        const std::wstring sLine = LineOf(pView->GetDocBuffer(), pos->GetPos().y);
        std::optional<std::wstring> reference = MarkupReference(sLine, pos->GetPos().x);
        if (!reference)
            reference = StyleReference(sLine, pos->GetPos().x);
        if (!reference || reference->empty())
            return false;
        LoadImage(*reference);
        return true;
    }
    catch (...)
    {
        return false;
    }
}

Win::SIZE CImageTTHandler::FitSize(int W, int H, int AW, int AH)
{
    if (W <= 0 || H <= 0)
        return Win::SIZE{0, 0};
    if (AW > W && AH > H)
        return Win::SIZE{W, H};
    if (W <= H)
        return Win::SIZE{int(double(AH) * W / H), AH};
    if (H < AH)
        return Win::SIZE{AW, int(double(H) * AW / W)};
    if (double(W) * AH / H > AW)
        return Win::SIZE{AW, int(double(H) * AW / W)};
    return Win::SIZE{int(double(W) * AH / H), AH};
}

namespace
{

// The margins of the picture's area inside the tip's client area, left and right together.
constexpr int kAreaMargins = 10;

} // namespace

std::wstring CImageTTDrawer::GetInfoText() const
{
    Controls::IImage* pImage = m_pHandler->GetImage();
    if (!pImage || !Win::FileExists(m_pHandler->GetPath()))
        return {};
    const Win::SIZE size = pImage->GetSize();
    return std::to_wstring(size.cx) + L"x" + std::to_wstring(size.cy) + L", " +
           std::to_wstring(Win::GetFileSize(m_pHandler->GetPath())) + L" bytes";
}

void CImageTTDrawer::AdjustSize(Win::SIZE& size)
{
    const std::wstring sInfo = GetInfoText();
    if (sInfo.empty())
        return;
    Win::CDC dc;
    Win::CFont font;
    font.CreatePointFont(90, L"MS Shell Dlg", &dc);
    Win::CFont* pOldFont = dc.SelectObject(&font);
    const int nNeeded = int(dc.GetTextExtent(sInfo).cx) + kAreaMargins;
    dc.SelectObject(pOldFont);
    if (size.cx < nNeeded)
        size.cx = nNeeded;
}

void CImageTTDrawer::Draw(Win::CDC* pDC, const Win::RECT& rcClient)
{
    Win::CFont font;
    font.CreatePointFont(90, L"MS Shell Dlg", pDC);
    Win::CFont* pOldFont = pDC->SelectObject(&font);
    const int nOldMode = pDC->SetBkMode(Win::TRANSPARENT);
    // The tip's sizing text lies under the whole window: every pixel inside the tip's one-pixel
    // frame is painted over, the margins around the picture too, so none of it shows through.
    const Win::RECT rcInside{rcClient.left + 1, rcClient.top + 1, rcClient.right - 1, rcClient.bottom - 1};
    pDC->FillSolidRect(&rcInside, Win::GetSysColor(Win::COLOR_INFOBK));
    const Win::RECT rcBack{rcClient.left + kAreaMargins / 2, rcClient.top + 5, rcClient.right - kAreaMargins / 2,
                           rcClient.bottom - 20};
    const Win::RECT rcArea{rcBack.left, rcBack.top, rcBack.right, rcBack.bottom - 15};
    Controls::IImage* pImage = m_pHandler->GetImage();
    if (!pImage)
    {
        Win::RECT rcText{rcArea.left, rcArea.top + (rcArea.bottom - rcArea.top) / 2, rcArea.right, rcBack.bottom};
        pDC->DrawText(std::wstring(L"Cannot show image"), &rcText, Win::DT_CENTER | Win::DT_SINGLELINE);
    }
    else
    {
        const Win::SIZE size = pImage->GetSize();
        const int nAreaWidth = rcArea.right - rcArea.left;
        const int nAreaHeight = rcArea.bottom - rcArea.top;
        const Win::SIZE drawn = CImageTTHandler::FitSize(size.cx, size.cy, nAreaWidth, nAreaHeight);
        const int nLeft = rcArea.left + (nAreaWidth - drawn.cx) / 2;
        const int nTop = rcArea.top + (nAreaHeight - drawn.cy) / 2;
        pImage->Draw(pDC, Win::RECT{nLeft, nTop, nLeft + drawn.cx, nTop + drawn.cy});
        if (const std::wstring sInfo = GetInfoText(); !sInfo.empty())
        {
            Win::RECT rcInfo{rcArea.left, rcArea.bottom, rcArea.right, rcArea.bottom + 15};
            pDC->DrawText(sInfo, &rcInfo, Win::DT_LEFT | Win::DT_SINGLELINE);
        }
    }
    pDC->SetBkMode(nOldMode);
    pDC->SelectObject(pOldFont);
    font.DeleteObject();
}
