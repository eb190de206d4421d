#include "Plugins/MySQL/Components/SQLSemanticParser/SQLACItemFactory.h"

#include "Interface/Base/Exception.h"
#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IReadOnlyManager.h"
#include "Interface/Editor/ISelection.h"
#include "Interface/Editor/ITextProcessor.h"
#include "Interface/Editor/IUndoRedo.h"
#include "Interface/Editor/IViewBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/SDK/IDocManager.h"
#include "Interface/SyntaxParser/IACItemFactory.h"
#include "Interface/SyntaxParser/IACManager.h"
#include "Interface/SyntaxParser/IParserComponent.h"
#include "Lib/viewcells/ViewCells.h"
#include "Win/CharType.h"

#include <cstdint>

namespace DbDesk
{

namespace
{

const wchar_t kModule[] = L"MySQL";
constexpr Win::COLORREF kWhite = 0x00FFFFFF;
constexpr int kIcons = 3;

} // namespace

CSQLACItemFactory::~CSQLACItemFactory()
{
    for (Win::HICON hIcon : m_aIcons)
        if (hIcon)
            Win::DestroyIcon(hIcon);
}

void CSQLACItemFactory::Init(QM::SDK::IApplication* pApplication)
{
    m_pApplication = pApplication;
    auto pParser = std::dynamic_pointer_cast<QM::SyntaxParser::IParserComponent>(
        pApplication->GetComponent(L"IParserComponent"));
    if (!pParser)
        throw QM::Base::CCriticalError(L"Can't find component IParserComponent", __LINE__, __FILE__);
    m_pItems = pParser->GetACItemFactory();
    if (m_images.IsCreated())
        return;
    m_images.Create(16, 16, Win::ILC_COLOR24 | Win::ILC_MASK, 1, 4);
    Win::CBitmap bitmap;
    if (bitmap.LoadBitmap(kBitmap, kModule))
        m_images.Add(&bitmap, kWhite);
    for (int i = 0; i < kIcons; ++i)
        m_aIcons.push_back(m_images.ExtractIcon(i));
}

Win::HICON CSQLACItemFactory::GetIcon(int nIcon) const
{
    return nIcon >= 0 && nIcon < int(m_aIcons.size()) ? m_aIcons[std::size_t(nIcon)] : nullptr;
}

std::shared_ptr<QM::Editor::IACItem> CSQLACItemFactory::CreateParentItem(const std::wstring& sText, int nIcon,
                                                                         Win::HICON hIcon)
{
    return std::make_shared<CSQLParentACItem>(m_pApplication, sText, Choose(nIcon, hIcon));
}

std::shared_ptr<QM::Editor::IACItem> CSQLACItemFactory::CreateItem(const std::wstring& sText, int nIcon,
                                                                   Win::HICON hIcon)
{
    if (!m_pItems)
        throw QM::Base::CCriticalError(L"SQL completion items before the parser's item factory", __LINE__, __FILE__);
    return m_pItems->CreateItem(sText, Choose(nIcon, hIcon));
}

std::shared_ptr<QM::Editor::IACItem> CSQLACItemFactory::CreateCandidateItem(const SSQLACItemData& candidate)
{
    // A candidate's own picture is a handle of the layer's icons, which count up from 1.
    const auto hIcon = reinterpret_cast<Win::HICON>(std::uintptr_t(std::uint32_t(candidate.m_nImage)));
    return candidate.m_bNeedAC ? CreateParentItem(candidate.m_sText, candidate.m_nKind, hIcon)
                               : CreateItem(candidate.m_sText, candidate.m_nKind, hIcon);
}

CSQLParentACItem::CSQLParentACItem(QM::SDK::IApplication* pApplication, std::wstring sText, Win::HICON hIcon)
    : m_sText(std::move(sText)), m_sKey(Win::ToLowerCase(m_sText)), m_pApplication(pApplication), m_hIcon(hIcon)
{
}

void CSQLParentACItem::Apply()
{
    QM::Editor::IViewEdit* pView = nullptr;
    try
    {
        pView = m_pApplication ? m_pApplication->GetActiveViewEdit() : nullptr;
    }
    catch (const QM::SDK::CNoSuchActiveViewEditException&)
    {
    }
    catch (const QM::SDK::CNoSuchDocumentException&)
    {
        // No document window at all: the program says so with the document manager's error.
    }
    if (!pView)
        return;
    QM::Editor::IDocBuffer* pText = pView->GetDocBuffer();
    QM::Editor::ISelection* pSelection = pView->GetTextProcessor()->GetSelection();
    QM::Editor::SViewRange sel = pSelection->GetSel();
    sel.Normalize();
    // The word around the caret, within its line.
    QM::Editor::CTextIterator begin = sel.begin.GetDocPos();
    QM::Editor::CTextIterator end = sel.end.GetDocPos();
    const auto charAt = [&](int x, int y)
    {
        QM::Editor::CTextIterator it = pText->Begin();
        it.SetPos(QM::Base::CTextPoint(x, y));
        return (*it).ch;
    };
    QM::Base::CTextPoint from = begin.GetPos(), to = end.GetPos();
    while (from.x > 0 && QM::SyntaxParser::IsWordChar(charAt(from.x - 1, from.y)))
        --from.x;
    const int nLength = pText->Begin().GetLineLength(to.y);
    while (to.x < nLength && QM::SyntaxParser::IsWordChar(charAt(to.x, to.y)))
        ++to.x;
    const auto viewRange = [&](const QM::Base::CTextPoint& a, const QM::Base::CTextPoint& b)
    {
        QM::Editor::CTextIterator itA = pText->Begin(), itB = pText->Begin();
        itA.SetPos(a);
        itB.SetPos(b);
        return QM::Editor::SViewRange(*pView->GetViewBuffer(), QM::Editor::SDocRange(itA, itB));
    };
    const QM::Editor::SViewRange word = viewRange(from, to);
    if (!pView->GetReadOnlyManager()->CanEdit(word))
        return;
    const std::wstring sText = m_sText + L" ";
    QM::Editor::IURBase* pGroup = pView->CreateURBase();
    pGroup->Begin(pView, 0);
    try
    {
        if (from != to)
            pGroup->Add(pView->CreateURDelete(word));
        pGroup->Add(pView->CreateURInsert(viewRange(from, from), sText, false));
        const QM::Base::CTextPoint after(from.x + int(sText.size()), from.y);
        pSelection->SetSel(viewRange(after, after), true);
    }
    catch (...)
    {
        // What was done stays one step that can be undone.
        pGroup->End(true);
        throw;
    }
    pGroup->End(true);
}

} // namespace DbDesk
