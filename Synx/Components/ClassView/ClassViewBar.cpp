// The parser component's "Class View" bar.

#include "Interface/SDK/IDocBarManager.h"
#include "Synx/Components/ClassView/BarTreeCtrl.h"
#include "Synx/Components/ParserComponent.h"

namespace QM::SyntaxParser
{

void CParserComponent::SClassViewDeleter::operator()(CBarTreeCtrl* pBar) const
{
    delete pBar;
}

CBarTreeCtrl* CParserComponent::GetClassView()
{
    // Cheap to make, but made only when something asks: start-up makes no window of it.
    if (!m_pClassView)
        m_pClassView.reset(new CBarTreeCtrl(&m_defRegions));
    return m_pClassView.get();
}

void CParserComponent::InitClassView()
{
    GetClassView()->Init(m_pApplication, GetCodeStructure());
}

void CParserComponent::AddClassViewBar(QM::SDK::IDocBarManager* pBars)
{
    if (QM::Base::IsAlive(pBars))
        pBars->CreateBar(L"Class View", GetClassView(), 0, 0);
}

} // namespace QM::SyntaxParser
