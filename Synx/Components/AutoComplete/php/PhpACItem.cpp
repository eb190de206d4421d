#include "Synx/Components/AutoComplete/php/PhpACItem.h"

#include "Synx/Components/AutoComplete/ACText.h"
#include "Synx/Components/SynxDocument/StringAreasKeeper.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Interface/SyntaxParser/ISynxDocument.h"
#include "Win/CharType.h"

namespace QM::SyntaxParser
{

namespace
{

const char* const kPhpItemSource = "Components/AutoComplete/php/PhpACItem";
constexpr int kPhpItemLineApplication = 18;

// The key of an array entry: one pair of enclosing quotes goes.
std::wstring Unquoted(const std::wstring& sKey)
{
    if (sKey.size() >= 2 && sKey.front() == sKey.back() && (sKey.front() == L'"' || sKey.front() == L'\''))
        return sKey.substr(1, sKey.size() - 2);
    return sKey;
}

} // namespace

CPhpACItem::CPhpACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : m_pApplication(pApplication), m_hImage(hImage), m_sText(sText), m_sKey(Win::ToLowerCase(sText))
{
    if (!QM::Base::IsAlive(pApplication))
        throw QM::Base::CAccessViolation(kPhpItemLineApplication, kPhpItemSource);
}

CPhpACItem::~CPhpACItem()
{
    m_nValid = 100;
}

void CPhpACItem::Apply()
{
    try
    {
        CACText text = CACText::Active(m_pApplication);
        Write(text);
    }
    catch (...)
    {
        // Nothing to write into, or the view refused: the text stays as it was.
    }
}

bool CPhpACItem::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    // The loaders offer one entry object for a name wherever it is found: the same object needs
    // no copy of its text.
    return pOther && (pOther.get() == this || (pOther->GetImage() == m_hImage && pOther->GetText() == m_sText));
}

void CPhpACItem::Write(CACText& text)
{
    const SACRange range = text.WordRange();
    if (range.bBlock)
        return;
    text.Replace(range, m_sText);
}

CPhpACVarItem::CPhpACVarItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sType = L"Var";
    // The key keeps the "$": such names sort ahead of those that start with a letter.
    if (!m_sText.empty() && m_sText.front() == L'$')
        m_sText.erase(0, 1);
}

void CPhpACVarItem::Write(CACText& text)
{
    const SACRange range = text.WordRange();
    if (range.bBlock)
        return;
    std::wstring sWrite = m_sText;
    if (text.AtStart(range.begin) || text.Before(range.begin) != L'$')
        sWrite.insert(0, 1, L'$');
    if (m_sText == L"this")
        sWrite += L"->";
    text.Replace(range, sWrite);
}

CPhpACFunctionItem::CPhpACFunctionItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                       const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sType = L"Function";
}

void CPhpACFunctionItem::Write(CACText& text)
{
    const SACRange range = text.WordRange();
    if (range.bBlock)
        return;
    const bool bParenthesis = text.At(range.end) == L'(';
    const std::wstring sWrite = bParenthesis ? m_sText : m_sText + L"()";
    QM::Base::CTextPoint after = text.Replace(range, sWrite);
    // Between new parentheses, or after the one that was there.
    after = bParenthesis ? text.Forward(after) : text.Back(after);
    text.SetCaret(after);
}

CPhpACClassItem::CPhpACClassItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sType = L"Class";
}

CPhpACInterfaceItem::CPhpACInterfaceItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                         const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sType = L"Interface";
}

CPhpACArrayItem::CPhpACArrayItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sType = L"Array";
    m_sKey = Unquoted(m_sKey);
}

void CPhpACArrayItem::Write(CACText& text)
{
    SACRange quoted;
    bool bInString = false;
    try
    {
        auto pParser =
            std::dynamic_pointer_cast<IParserComponent>(m_pApplication->GetComponent(L"IParserComponent"));
        QM::SDK::IDocument* pHost = text.GetView()->GetDocument();
        if (pParser && pHost)
        {
            auto pKeeper = std::dynamic_pointer_cast<IStringAreasKeeper>(
                pParser->GetSynxDocManager()->GetDocument(pHost)->GetComponent(L"CPhpStringAreasKeeper"));
            const QM::Base::CTextPoint caret = text.Selection().end;
            if (pKeeper && pKeeper->IsInString(caret))
            {
                const SAreaRange area = pKeeper->GetStringArea(caret);
                quoted = {text.Back(area.start), area.end, false};
                bInString = true;
            }
        }
    }
    catch (const QM::Base::CException&)
    {
        bInString = false;
    }
    if (!bInString)
        return CPhpACItem::Write(text);
    text.Replace(quoted, m_sText);
}

CPhpDocCommandItem::CPhpDocCommandItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                       const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
}

void CPhpDocCommandItem::Write(CACText& text)
{
    SACRange range = text.WordRange();
    if (range.bBlock)
        return;
    if (!text.AtStart(range.begin) && text.Before(range.begin) == L'@')
        range.begin = text.Back(range.begin);
    text.Replace(range, L"@" + m_sText);
}

CJSACVarItem::CJSACVarItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText)
    : CPhpACItem(pApplication, hImage, sText)
{
    m_sLanguage = L"JS";
    m_sType = L"Var";
}

CJSACFunctionItem::CJSACFunctionItem(QM::SDK::IApplication* pApplication, Win::HICON hImage,
                                     const std::wstring& sText)
    : CPhpACFunctionItem(pApplication, hImage, sText)
{
    m_sLanguage = L"JS";
}

} // namespace QM::SyntaxParser
