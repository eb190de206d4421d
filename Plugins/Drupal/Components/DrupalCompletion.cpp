#include "Plugins/Drupal/Components/DrupalCompletion.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/Editor/IVisible.h"
#include "Interface/SDK/IApplication.h"
#include "Lib/pluginkit/DataTables.h"
#include "Lib/pluginkit/WordReplace.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/Gui/Image.h"
#include "Plugins/Drupal/Components/DrupalArrayParsers.h"
#include "Plugins/Drupal/Components/DrupalFieldItemsLoader.h"

#include <cwctype>

namespace Drupal
{

using QM::Base::CTextPoint;
using QM::SyntaxParser::TACItem;
using QM::SyntaxParser::TACItems;

namespace
{

template <class TItem, class TNames> void AppendItems(TACItems& aOut, QM::SDK::IApplication* pApp, const TNames& aNames)
{
    for (const std::wstring& sName : aNames)
        aOut.push_back(std::make_shared<TItem>(pApp, sName));
}

bool IsDrupalItem(const TACItem& pItem)
{
    return pItem && pItem->GetTypeText() == L"Drupal";
}


} // namespace

void ApplyQuotedWord(QM::SDK::IApplication* pApp, const std::wstring& sInsert, const std::function<bool(wchar_t)>& fnStopsBack,
                     const std::function<bool(wchar_t)>& fnStopsForward)
{
    QM::PluginKit::ReplaceWordAtCaret(pApp, sInsert, fnStopsBack, fnStopsForward);
}

bool StopsAtQuotedWord(wchar_t ch)
{
    return QM::PluginKit::IsEditorDelimiter(ch) && ch != L'\'' && ch != L'"';
}

Win::HICON DrupalEntryIcon()
{
    static const Win::HICON s_hIcon = Win::LoadIcon(11001, L"Drupal");
    return s_hIcon;
}

CDrupalWordACItem::CDrupalWordACItem(QM::SDK::IApplication* pApp, std::wstring sName)
    : CDrupalWordACItem(pApp, std::move(sName), DrupalEntryIcon())
{
}

CDrupalWordACItem::CDrupalWordACItem(QM::SDK::IApplication* pApp, std::wstring sName, Win::HICON hIcon)
    : m_pApp(pApp), m_sName(std::move(sName)), m_hIcon(hIcon)
{
    m_sKey = m_sName;
    for (wchar_t& c : m_sKey)
        c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
}

bool CDrupalWordACItem::IsEqual(std::shared_ptr<QM::Editor::IACItem> pOther)
{
    return pOther && pOther->GetImage() == GetImage() && pOther->GetText() == GetText();
}

void CDrupalFiledACItem::Apply()
{
    ApplyQuotedWord(m_pApp, GetInsertText(), StopsAtQuotedWord, StopsAtQuotedWord);
}

void CDrupalFormAttributeACItem::Apply()
{
    ApplyQuotedWord(
        m_pApp, GetInsertText(), [](wchar_t ch) { return std::wstring_view(L" \t,(").find(ch) != std::wstring_view::npos; },
        [](wchar_t ch) { return std::wstring_view(L"\n \t,=)").find(ch) != std::wstring_view::npos; });
}

void CDrupalFormTypeACItem::Apply()
{
    ApplyQuotedWord(
        m_pApp, GetInsertText(), [](wchar_t ch) { return std::wstring_view(L" \t>").find(ch) != std::wstring_view::npos; },
        [](wchar_t ch) { return std::wstring_view(L"\n \t,)").find(ch) != std::wstring_view::npos; });
}

// ---- fields ---------------------------------------------------------------------------------

CDrupalFieldsACHandler::CDrupalFieldsACHandler(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalFieldsParser> pParser,
                                               const CDrupalFieldItemsLoader& table)
    : m_pApp(pApp), m_pParser(std::move(pParser)), m_table(table)
{
}

bool CDrupalFieldsACHandler::AcceptsItem(TACItem pItem)
{
    return IsDrupalItem(pItem);
}

bool CDrupalFieldsACHandler::IsInContext(int x, int y)
{
    if (!m_pParser)
        return false;
    const SFieldItemPath path = m_pParser->FindItemPath(x, y);
    if (path.aPath.empty() || path.aPath.size() > 3)
        return false;
    const SArrayItem& inner = path.aPath.back();
    if (Holds(inner.arrowEnd, inner.itemEnd, CTextPoint(x, y)))
        return false;
    const std::wstring& sOuter = path.aPath.front().sKey;
    switch (path.aPath.size())
    {
    case 1:
        m_nMode = path.nKind == 1 ? 1 : path.nKind == 2 ? 2 : 0;
        return true;
    case 2:
        if (sOuter == L"storage")
            m_nMode = 3;
        else if (sOuter == L"widget")
            m_nMode = 4;
        else
            return false;
        return true;
    default:
        if (sOuter != L"display")
            return false;
        m_nMode = 5;
        return true;
    }
}

void CDrupalFieldsACHandler::Collect(TACItems& aOut) const
{
    switch (m_nMode)
    {
    case 0:
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetFieldKeys());
        break;
    case 1:
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetInstanceKeys());
        break;
    case 2:
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetFieldKeys());
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetInstanceKeys());
        break;
    case 3:
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetStorageKeys());
        break;
    case 4:
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetWidgetKeys());
        break;
    default:
        AppendItems<CDrupalFiledACItem>(aOut, m_pApp, m_table.GetDisplayKeys());
        break;
    }
}

// ---- forms ----------------------------------------------------------------------------------

void CDrupalFormACItemsCreator::Load(QM::SDK::IApplication* pApp, std::function<int()> fnVersion)
{
    m_pApp = pApp;
    m_fnVersion = std::move(fnVersion);
    LoadFile(QM::PluginKit::DataFile(pApp, L"DrupalData/drupal_form_ac.xml"));
}

void CDrupalFormACItemsCreator::LoadFile(const std::wstring& sPath)
{
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    QM::PluginKit::LoadTable(sPath, this, L"Drupal Plugin");
}

QM::XML::IXmlElementHandler* CDrupalFormACItemsCreator::OnElementStart(const QM::XML::SXmlElement& element)
{
    const std::wstring& sName = element.m_sName;
    if (sName == L"drupal5")
        m_pReading = &m_version5;
    else if (sName == L"drupal6")
        m_pReading = &m_version6;
    else if (sName == L"drupal7")
        m_pReading = &m_version7;
    else if (sName == L"form")
        m_sForm = element.GetAttribute(L"name");
    else if (sName == L"prop")
        m_aProps.push_back(element.GetAttribute(L"name"));
    return this;
}

void CDrupalFormACItemsCreator::OnElementEnd(const QM::XML::SXmlElement& element)
{
    if (element.m_sName != L"form")
        return;
    // A second form of one name in a table leaves the first.
    m_pReading->emplace(std::move(m_sForm), std::move(m_aProps));
    m_sForm.clear();
    m_aProps.clear();
}

const std::map<std::wstring, std::vector<std::wstring>>& CDrupalFormACItemsCreator::CurrentTable() const
{
    const int nVersion = m_fnVersion ? m_fnVersion() : -1;
    return nVersion == 5 ? m_version5 : nVersion == 6 ? m_version6 : m_version7;
}

void CDrupalFormACItemsCreator::CollectTypeItems(TACItems& aOut) const
{
    for (const auto& [sType, aProps] : CurrentTable())
        aOut.push_back(std::make_shared<CDrupalFormTypeACItem>(m_pApp, sType));
}

void CDrupalFormACItemsCreator::CollectPropertyItems(TACItems& aOut, const std::wstring& sType) const
{
    if (sType.empty())
    {
        CollectTypeItems(aOut);
        return;
    }
    const auto& table = CurrentTable();
    if (const auto it = table.find(sType); it != table.end())
        AppendItems<CDrupalFormAttributeACItem>(aOut, m_pApp, it->second);
}

void CDrupalFormACItemsCreator::CollectTypePropertyItem(TACItems& aOut) const
{
    aOut.push_back(std::make_shared<CDrupalFormAttributeACItem>(m_pApp, L"type"));
}

CDrupalFormAC::CDrupalFormAC(QM::SDK::IApplication* pApp, std::shared_ptr<CDrupalFormsParser> pParser,
                             const CDrupalFormACItemsCreator& table)
    : m_pApp(pApp), m_pParser(std::move(pParser)), m_table(table)
{
}

bool CDrupalFormAC::AcceptsItem(TACItem pItem)
{
    return IsDrupalItem(pItem);
}

bool CDrupalFormAC::IsInContext(int x, int y)
{
    if (!m_pParser)
        return false;
    const SFormArray array = m_pParser->FindFormArray(x, y);
    if (array.end == CTextPoint(0, 0))
        return false;
    const CTextPoint pt(x, y);
    for (const SZone& zone : array.aKeyZones)
        if (Holds(zone.start, zone.end, pt))
            return true;
    return Holds(array.typeArrowEnd, array.typeValueEnd, pt);
}

void CDrupalFormAC::CollectItems(TACItems& aOut, int x, int y)
{
    if (!m_pParser)
        return;
    const SFormArray array = m_pParser->FindFormArray(x, y);
    const CTextPoint pt(x, y);
    if (array.typeArrowEnd != CTextPoint(0, 0) && Holds(array.typeArrowEnd, array.typeValueEnd, pt))
        m_table.CollectPropertyItems(aOut, {});
    else if (!array.sType.empty())
        m_table.CollectPropertyItems(aOut, array.sType);
    else
        m_table.CollectTypePropertyItem(aOut);
}

void CDrupalFormAC::CollectItemsAfterItem(TACItems& aOut, int x, int y, TACItem pItem)
{
    if (IsDrupalItem(pItem) && pItem->GetTypeText2() == L"FormAttribute" && pItem->GetText() == L"type")
        m_table.CollectTypeItems(aOut);
    else
        CollectItems(aOut, x, y);
}

} // namespace Drupal
