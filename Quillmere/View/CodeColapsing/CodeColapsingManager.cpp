#include "Quillmere/View/CodeColapsing/CodeColapsingManager.h"

void CCodeColapsingManager::Init(QM::SDK::IApplication* pApp, QM::SDK::IStandartDocument* pDocument)
{
    m_pApp = pApp;
    m_pDocument = pDocument;
}

std::wstring CCodeColapsingManager::GetPlaceholderText(const QM::Editor::CTextIterator&)
{
    // No block is ever collapsed, so no placeholder is ever drawn.
    return L"...";
}

void CCodeColapsingManager::SetRangesToRestore(std::vector<QM::SDK::SFoldRange> aRanges)
{
    m_aRestore = std::move(aRanges);
}
