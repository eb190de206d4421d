#include "Synx/Components/AutoComplete/XmlHtml/XmlACItem.h"

#include "Synx/Components/AutoComplete/ACText.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/Editor/IWnd.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/ICommand.h"
#include "Interface/SDK/ICommandsStorage.h"
#include "Interface/SDK/IDocument.h"
#include "Interface/SDK/IMainFrame.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IRangePicker.h"
#include "Kit/MDIFrameWnd.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CharType.h"
#include "Win/Gui/FileDialog.h"
#include "Win/Path.h"

#include <vector>

namespace QM::SyntaxParser
{

using QM::Base::CTextPoint;

namespace
{

const char* const kXmlItemSource = "Components/AutoComplete/XmlHtml/XmlACItem";
constexpr int kXmlItemLineApplication = 18;
constexpr int kLineNoColorCommand = 340;

void CheckApplication(QM::SDK::IApplication* pApplication)
{
    if (!QM::Base::IsAlive(pApplication))
        throw QM::Base::CAccessViolation(kXmlItemLineApplication, kXmlItemSource);
}

// Names of markup run over "-" and ":" as well.
bool IsNameChar(wchar_t ch)
{
    return ch != 0 && (IsWordChar(ch) || ch == L'-' || ch == L':');
}

bool IsOpening(wchar_t ch)
{
    return ch == L'<' || ch == 1;
}

CTextPoint BackOverNames(const CACText& text, CTextPoint p)
{
    while (!text.AtStart(p) && IsNameChar(text.Before(p)))
        p = text.Back(p);
    return p;
}

CTextPoint ForwardOverNames(const CACText& text, CTextPoint p)
{
    while (IsNameChar(text.At(p)))
        p = text.Forward(p);
    return p;
}

// The editor's move one word to the left: back over blanks, then over a word, or over one
// other character.
CTextPoint WordLeft(const CACText& text, CTextPoint p)
{
    while (!text.AtStart(p) && CACText::IsBlank(text.Before(p)))
        p = text.Back(p);
    if (text.AtStart(p))
        return p;
    if (IsNameChar(text.Before(p)))
        return BackOverNames(text, p);
    return text.Back(p);
}

// Whether "<" (with bSlash "</") stands before the word at the range's start; when it does,
// the range starts right after the "<".
bool HasOpeningBracket(const CACText& text, SACRange& range, bool bSlash)
{
    CTextPoint p = range.begin;
    while (!text.AtStart(p))
    {
        const wchar_t ch = text.Before(p);
        if (IsOpening(ch))
        {
            range.begin = p;
            return true;
        }
        if (!CACText::IsBlank(ch))
            break;
        p = text.Back(p);
    }
    if (text.AtStart(p))
        return false;
    const auto opens = [&](const CTextPoint& at)
    {
        if (!bSlash)
            return IsOpening(text.Before(at));
        return text.Before(at) == L'/' && !text.AtStart(text.Back(at)) && IsOpening(text.Before(text.Back(at)));
    };
    bool bYes = opens(p);
    if (!bYes)
    {
        p = BackOverNames(text, p);
        bYes = opens(p);
    }
    if (!bYes)
    {
        p = WordLeft(text, p);
        bYes = opens(p);
    }
    if (!bYes)
        return false;
    range.begin = bSlash ? text.Back(p) : p;
    return true;
}

// Where a tag written without "<" starts: the caret, or the word typed before it.
void PlaceWithoutBracket(const CACText& text, SACRange& range)
{
    range.end = range.begin;
    if (text.AtStart(range.begin))
        return;
    const wchar_t ch = text.Before(range.begin);
    if (ch != L'\t' && ch != L'\n' && ch != L' ' && ch != L'>')
        range.begin = WordLeft(text, range.begin);
}

} // namespace

std::wstring MakeRelativePath(const std::wstring& sDocument, const std::wstring& sTarget, bool bAcrossRoot)
{
    const auto components = [](const std::wstring& sPath)
    {
        std::vector<std::wstring> a;
        std::wstring sPart;
        for (wchar_t ch : Win::Path::Normalize(sPath))
        {
            if (Win::Path::IsSeparator(ch))
            {
                if (!sPart.empty())
                    a.push_back(sPart);
                sPart.clear();
            }
            else
                sPart += ch;
        }
        if (!sPart.empty())
            a.push_back(sPart);
        return a;
    };
    const std::vector<std::wstring> aFolder = components(Win::Path::Folder(sDocument));
    const std::vector<std::wstring> aTarget = components(sTarget);
    std::size_t nCommon = 0;
    while (nCommon < aFolder.size() && nCommon < aTarget.size() && aFolder[nCommon] == aTarget[nCommon])
        ++nCommon;
    // Sharing only the root (or nothing), or pointing at the folder itself: the path as it is.
    if ((nCommon == 0 && !bAcrossRoot) || nCommon == aTarget.size())
        return sTarget;
    std::wstring sRelative;
    for (std::size_t i = nCommon; i < aFolder.size(); ++i)
        sRelative += L"../";
    for (std::size_t i = nCommon; i < aTarget.size(); ++i)
        sRelative += (i > nCommon ? L"/" : L"") + aTarget[i];
    return sRelative;
}

std::wstring EncodePathForMarkup(const std::wstring& sPath)
{
    std::wstring sOut;
    for (wchar_t ch : sPath)
    {
        switch (ch)
        {
        case L'%': sOut += L"%25"; break;
        case L' ': sOut += L"%20"; break;
        case L'"': sOut += L"%22"; break;
        case L'\'': sOut += L"%27"; break;
        case L'(': sOut += L"%28"; break;
        case L')': sOut += L"%29"; break;
        case L'#': sOut += L"%23"; break;
        case L'?': sOut += L"%3F"; break;
        default: sOut += ch;
        }
    }
    return sOut;
}

// ---- Words of markup -----------------------------------------------------------------------

CXmlACItem::CXmlACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : m_pApplication(pApplication), m_hImage(hImage), m_sText(sText), m_sKey(Win::ToLowerCase(sText))
{
    CheckApplication(pApplication);
}

CXmlACItem::~CXmlACItem()
{
    m_nValid = 100;
}

bool CXmlACItem::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == m_hImage && pOther->GetText() == m_sText;
}

void CXmlACItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        Write(text);
    }
    catch (...)
    {
        // No view to write into: nothing happens.
    }
}

void CXmlACItem::Write(CACText& text)
{
    SACRange range = text.Selection();
    range.bBlock = false;
    AdjustInsert(text, m_sText, range);
    text.Replace(range, m_sText);
}

void CXmlACItem::AdjustInsert(const CACText& text, std::wstring&, SACRange& range)
{
    range.begin = BackOverNames(text, range.begin);
    range.end = ForwardOverNames(text, range.end);
}

CXmlTagACItem::CXmlTagACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CXmlACItem(pApplication, hImage, sText)
{
    m_sType = L"Tag";
}

void CXmlTagACItem::AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range)
{
    if (HasOpeningBracket(text, range, false))
    {
        range.begin = BackOverNames(text, range.begin);
        range.end = ForwardOverNames(text, range.end);
        return;
    }
    PlaceWithoutBracket(text, range);
    sText = L"<" + sText + L">";
}

CHtmlNonClosingTagACItem::CHtmlNonClosingTagACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                                   const std::wstring& sText)
    : CXmlTagACItem(pApplication, hImage, sText)
{
}

void CHtmlNonClosingTagACItem::AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range)
{
    sText += L" />";
    if (HasOpeningBracket(text, range, false))
    {
        range.begin = BackOverNames(text, range.begin);
        range.end = ForwardOverNames(text, range.end);
        return;
    }
    PlaceWithoutBracket(text, range);
    sText.insert(0, 1, L'<');
}

void CHtmlNonClosingTagACItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        Write(text);
        // Before the "/>", where attributes go.
        const CTextPoint caret = text.Selection().end;
        text.SetCaret(text.Back(text.Back(caret)));
    }
    catch (...)
    {
    }
}

CXmlAttrACItem::CXmlAttrACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CXmlACItem(pApplication, hImage, sText)
{
    m_sType = L"Attribute";
}

void CXmlAttrACItem::AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range)
{
    range.end = range.begin;
    range.begin = BackOverNames(text, range.begin);
    range.end = ForwardOverNames(text, range.end);
    if (text.At(range.end) != L'=')
        sText += L"=\"\"";
}

void CXmlAttrACItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        Write(text);
        const CTextPoint caret = text.Selection().end;
        if (text.Before(caret) == L'"')
            text.SetCaret(text.Back(caret));
    }
    catch (...)
    {
    }
}

CXmlAttrValueACItem::CXmlAttrValueACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                         const std::wstring& sText)
    : CXmlACItem(pApplication, hImage, sText)
{
    m_sType = L"Value";
}

void CXmlAttrValueACItem::AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range)
{
    CTextPoint p = range.begin;
    while (!text.AtStart(p) && text.Before(p) != L'=')
        p = text.Back(p);
    range.begin = p;
    while (IsNameChar(text.At(range.end)) || text.At(range.end) == L'"' || text.At(range.end) == L'\'')
        range.end = text.Forward(range.end);
    sText = L"\"" + sText + L"\"";
}

CXmlCloseTagACItem::CXmlCloseTagACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                       const std::wstring& sText)
    : CXmlACItem(pApplication, hImage, sText)
{
    m_sType = L"CloseTag";
    // Typing the element's name finds the entry, not typing its slash.
    m_sKey = Win::ToLowerCase(sText.empty() ? sText : sText.substr(1));
}

void CXmlCloseTagACItem::AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range)
{
    if (HasOpeningBracket(text, range, true))
    {
        sText += L">";
        CTextPoint end = range.begin;
        if (text.At(end) == L'/')
            end = text.Forward(end);
        end = ForwardOverNames(text, end);
        if (text.At(end) == L'>')
            end = text.Forward(end);
        range.end = std::max(end, range.end);
        return;
    }
    PlaceWithoutBracket(text, range);
    sText = L"<" + sText + L">";
}

CXmlSpecSymbolACItem::CXmlSpecSymbolACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                           const std::wstring& sName, int nCharCode, Win::HFONT hFont)
    : CXmlACItem(pApplication, hImage, sName), m_sName(sName)
{
    if (nCharCode > 0)
    {
        m_sText = sName + L"   " + std::wstring(1, static_cast<wchar_t>(nCharCode));
        m_hFont = hFont;
    }
}

void CXmlSpecSymbolACItem::AdjustInsert(const CACText& text, std::wstring& sText, SACRange& range)
{
    sText = m_sName;
    while (!text.AtStart(range.begin) && IsWordChar(text.Before(range.begin)) && text.Before(range.begin) != 0)
        range.begin = text.Back(range.begin);
    while (text.At(range.end) != 0 && IsWordChar(text.At(range.end)))
        range.end = text.Forward(range.end);
    if (text.At(range.end) != L';')
        sText += L";";
}

// ---- Entries that act -------------------------------------------------------------------------

CActionACItem::CActionACItem(QM::SDK::IApplication* pApplication, const std::wstring& sText, Win::HICON hImage)
    : m_pApplication(pApplication), m_hImage(hImage), m_sText(sText), m_sKey(Win::ToLowerCase(sText))
{
    CheckApplication(pApplication);
}

CActionACItem::~CActionACItem()
{
    m_nValid = 100;
}

void CColorPickAcItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        SACRange range = text.Selection();
        const auto isColorChar = [](wchar_t ch) { return ch != 0 && IsWordChar(ch); };
        while (!text.AtStart(range.begin) && (isColorChar(text.Before(range.begin)) || text.Before(range.begin) == L'#'))
            range.begin = text.Back(range.begin);
        while (isColorChar(text.At(range.end)))
            range.end = text.Forward(range.end);

        // The HTML toolbar's "Color" command, found by its caption as the extended menu finds it.
        QM::SDK::IMainFrame* pFrame = m_pApplication->GetMainFrame();
        auto* pColor = dynamic_cast<IRangePicker*>(pFrame->GetCommandsStorage()->FindCommand(L"Color"));
        if (!pColor)
            throw QM::Base::CAccessViolation(kLineNoColorCommand, kXmlItemSource);

        QM::Editor::IViewEdit* pView = text.GetView();
        QM::Editor::SViewRange sel = pView->GetTextProcessor()->GetSelection()->GetSel();
        const Win::RECT rc = (*sel.end).rc;
        const Win::POINT ptClient = pView->GetTextProcessor()->GetVisible()->TextToClient(rc.left, rc.bottom);
        // The picker takes its place in the main window's client coordinates.
        Win::POINT ptFrame = pView->GetWnd()->ClientToScreen(ptClient);
        pFrame->GetFrameWnd()->ScreenToClient(&ptFrame);
        pColor->OpenForRange(ptFrame.x, ptFrame.y, range.begin.x, range.begin.y, range.end.x, range.end.y);
    }
    catch (...)
    {
        // No view, no colour command, or the picker failed: the text stays as it was.
    }
}

std::wstring CFileBrowseAcItem::ChooseFile()
{
    Win::SFileDialogOptions options;
    const auto aChosen = Win::PickOpenFiles(options);
    return aChosen && !aChosen->empty() ? aChosen->front() : std::wstring();
}

std::wstring CFileBrowseAcItem::RelativeToDocument(const CACText& text, const std::wstring& sChosen)
{
    QM::SDK::IDocument* pDocument = text.GetView()->GetDocument();
    const std::wstring sDocument = pDocument ? pDocument->GetPathName() : std::wstring();
    return sDocument.empty() ? sChosen : MakeRelativePath(sDocument, sChosen);
}

void CFileBrowseAcItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        SACRange range = text.Selection();
        range.bBlock = false;
        const auto isStop = [](wchar_t ch)
        { return ch == L'\'' || ch == L'"' || ch == L' ' || ch == L'\t'; };
        while (!text.AtStart(range.begin) && !isStop(text.Before(range.begin)) && text.Before(range.begin) != L'=' &&
               range.begin.x > 0)
            range.begin = text.Back(range.begin);
        while (text.At(range.end) != 0 && text.At(range.end) != L'\n' && !isStop(text.At(range.end)))
            range.end = text.Forward(range.end);
        if (range.begin.x > text.LineLength(range.begin.y))
            return;
        const std::wstring sChosen = ChooseFile();
        if (sChosen.empty())
            return;
        text.Replace(range, EncodePathForMarkup(RelativeToDocument(text, sChosen)));
    }
    catch (...)
    {
    }
}

CFSAcItem::CFSAcItem(QM::SDK::IApplication* pApplication, const std::wstring& sText, Win::HICON hImage,
                     bool bToPathEnd)
    : CActionACItem(pApplication, sText, hImage), m_bToPathEnd(bToPathEnd)
{
}

void CFSAcItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        SACRange range = text.Selection();
        range.bBlock = false;
        const auto startsSegment = [](wchar_t ch)
        { return ch == L'\'' || ch == L'"' || ch == L'/' || ch == L'\\' || ch == L'\n'; };
        while (!text.AtStart(range.begin) && !startsSegment(text.Before(range.begin)))
            range.begin = text.Back(range.begin);
        const auto endsHere = [&](wchar_t ch)
        {
            return ch == 0 || ch == L'\'' || ch == L'"' || ch == L';' || ch == L'\n' ||
                   (!m_bToPathEnd && (ch == L'/' || ch == L'\\'));
        };
        while (!endsHere(text.At(range.end)))
            range.end = text.Forward(range.end);
        text.Replace(range, m_sText);
    }
    catch (...)
    {
    }
}

} // namespace QM::SyntaxParser
