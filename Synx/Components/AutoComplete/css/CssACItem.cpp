#include "Synx/Components/AutoComplete/css/CssACItem.h"

#include "Synx/Components/AutoComplete/ACText.h"
#include "Synx/Components/AutoComplete/css/CssCompatibility.h"

#include "Interface/SyntaxParser/IACManager.h"

namespace QM::SyntaxParser
{

namespace
{

const std::wstring kCssWordChars = L"-";

// The first character at or after pt that is no blank or tab (a line feed at the line's end).
wchar_t NextNonBlank(const CACText& text, QM::Base::CTextPoint pt)
{
    while (CACText::IsBlank(text.At(pt)))
        ++pt.x;
    return text.At(pt);
}

// Whether something of its line stands before the range's start.
bool HasTextBefore(const CACText& text, const SACRange& range)
{
    return !text.AtStart(range.begin) && range.begin.x <= text.LineLength(range.begin.y);
}

std::wstring WithoutLeadingNonWord(const std::wstring& s)
{
    return !s.empty() && !IsWordChar(s.front()) ? s.substr(1) : s;
}

} // namespace

CCSSACItem::CCSSACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sLanguage = L"CSS";
}

QM::SDK::ICustomToolTipDrawer* CCSSACItem::GetToolTipPainter()
{
    CCssCompatibilityACTTHandler* pHandler = CssAcTTHandlerOf(m_pApplication);
    return pHandler ? pHandler->GetDrawer() : nullptr;
}

std::wstring CCSSACAttributeItem::GetDescription()
{
    CCssCompatibilityACTTHandler* pHandler = CssAcTTHandlerOf(m_pApplication);
    if (!pHandler)
        return {};
    pHandler->ShowProperty(m_sText);
    return pHandler->GetKeeperText();
}

std::wstring CCSSACValueItem::GetDescription()
{
    CCssCompatibilityACTTHandler* pHandler = CssAcTTHandlerOf(m_pApplication);
    if (!pHandler)
        return {};
    pHandler->ShowValue(m_sProperty, m_sText);
    return pHandler->GetKeeperText();
}

std::wstring CCSSACPseudoclassItem::GetDescription()
{
    CCssCompatibilityACTTHandler* pHandler = CssAcTTHandlerOf(m_pApplication);
    if (!pHandler)
        return {};
    pHandler->ShowPseudoClass(m_sText);
    return pHandler->GetKeeperText();
}

void CCSSACItem::Write(CACText& text)
{
    const SACRange range = text.WordRange(kCssWordChars);
    if (range.bBlock)
        return;
    text.Replace(range, m_sText);
}

CCSSACAttributeItem::CCSSACAttributeItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                         const std::wstring& sText)
    : CCSSACItem(pApplication, hImage, sText)
{
    m_sType = L"Attribute";
}

void CCSSACAttributeItem::Write(CACText& text)
{
    const SACRange range = text.WordRange(kCssWordChars);
    if (range.bBlock)
        return;
    std::wstring sWrite = m_sText;
    if (NextNonBlank(text, range.end) != L':')
        sWrite += CACText::IsBlank(text.At(range.end)) ? L":" : L": ";
    text.Replace(range, sWrite);
}

CCSSACValueItem::CCSSACValueItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText,
                                 const std::wstring& sProperty)
    : CCSSACItem(pApplication, hImage, sText), m_sProperty(sProperty)
{
    m_sType = L"Value";
    m_sKey = WithoutLeadingNonWord(m_sKey);
}

void CCSSACValueItem::Write(CACText& text)
{
    SACRange range = text.WordRange(kCssWordChars);
    if (range.bBlock)
        return;
    std::wstring sWrite = m_sText;
    if (NextNonBlank(text, range.end) != L';')
        sWrite += L";";
    if (!text.AtStart(range.begin))
    {
        const wchar_t chBefore = text.Before(range.begin);
        if (chBefore == L':')
            sWrite.insert(0, 1, L' ');
        else if (chBefore == L'!' && m_sText == L"!important")
            range.begin = text.Back(range.begin);
    }
    text.Replace(range, sWrite);
}

CCSSACSelectorItem::CCSSACSelectorItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                       const std::wstring& sText)
    : CCSSACItem(pApplication, hImage, sText)
{
    m_sType = L"Selector";
}

CCSSACPseudoclassItem::CCSSACPseudoclassItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                             const std::wstring& sText)
    : CCSSACItem(pApplication, hImage, sText)
{
}

CLESSSelectorItem::CLESSSelectorItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                     const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sLanguage = L"LESS";
    m_sType = L"Selector";
}

void CLESSSelectorItem::Write(CACText& text)
{
    const SACRange range = text.WordRange(kCssWordChars);
    if (range.bBlock)
        return;
    std::wstring sWrite = m_sText;
    if (!sWrite.empty() && !IsWordChar(sWrite.front()) && HasTextBefore(text, range) &&
        text.Before(range.begin) == sWrite.front())
        sWrite.erase(0, 1);
    text.Replace(range, sWrite);
}

CSCSSSelectorItem::CSCSSSelectorItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                     const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sLanguage = L"SCSS";
    m_sType = L"Selector";
    if (!m_sText.empty() && !IsWordChar(m_sText.front()))
        m_chPrefix = m_sText.front();
    m_sKey = WithoutLeadingNonWord(m_sText);
}

void CSCSSSelectorItem::Write(CACText& text)
{
    const SACRange range = text.WordRange(kCssWordChars);
    if (range.bBlock)
        return;
    // At the very start of the text nothing can have been typed before the word: the whole text,
    // prefix and all, is written.
    std::wstring sWrite = m_sText;
    if (HasTextBefore(text, range) && m_chPrefix && text.Before(range.begin) == m_chPrefix)
        sWrite = m_sKey;
    text.Replace(range, sWrite);
}

CSCSSAtRuleItem::CSCSSAtRuleItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CSCSSSelectorItem(pApplication, hImage, sText)
{
    m_sType = L"Atrule";
    m_sText = WithoutLeadingNonWord(m_sText);
}

void CSCSSAtRuleItem::Write(CACText& text)
{
    const SACRange range = text.WordRange(kCssWordChars);
    if (range.bBlock)
        return;
    std::wstring sWrite = m_sText;
    if (!HasTextBefore(text, range) || text.Before(range.begin) != L'@')
        sWrite.insert(0, 1, L'@');
    text.Replace(range, sWrite);
}

CLESSVariableItem::CLESSVariableItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                     const std::wstring& sText)
    : CSCSSAtRuleItem(pApplication, hImage, sText)
{
    m_sLanguage = L"LESS";
    m_sType = L"Variable";
}

void CCSSFileBrowseAcItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        SACRange range = text.Selection();
        range.bBlock = false;
        if (range.begin.x > text.LineLength(range.begin.y))
            return;
        const std::wstring sChosen = ChooseFile();
        if (sChosen.empty())
            return;
        std::wstring sPath = EncodePathForMarkup(RelativeToDocument(text, sChosen));
        QM::Base::CTextPoint from = range.begin;
        while (from.x > 0 && text.At(from) != L':')
            from = text.Back(from);
        if (text.Text(from, range.begin).find(L"url") == std::wstring::npos)
            sPath = L"url('" + sPath + L"')";
        text.Replace(range, sPath);
    }
    catch (...)
    {
        // No view, or the dialog failed: the text stays as it was.
    }
}

} // namespace QM::SyntaxParser
