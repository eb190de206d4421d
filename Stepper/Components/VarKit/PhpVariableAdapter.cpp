#include "Stepper/Components/VarKit/PhpVariableAdapter.h"

#include "Win/Gui/Clipboard.h"

namespace QM::Stepper
{

std::vector<std::wstring> CPhpVariableAdapter::GetColumnTexts(const CPhpVariable& v)
{
    std::wstring sName = v.m_sName;
    if (!sName.empty() && sName.front() != L'$' && sName.front() != L'[')
        sName.insert(sName.begin(), L'$');
    return {sName, v.m_sValue, v.m_sType};
}

CPhpVariable CPhpVariableAdapter::FromColumnTexts(const std::vector<std::wstring>& aTexts)
{
    CPhpVariable v;
    if (aTexts.size() < 3)
        return v;
    v.m_sName = !aTexts[0].empty() && aTexts[0].front() == L'$' ? aTexts[0].substr(1) : aTexts[0];
    v.m_sValue = aTexts[1];
    v.m_sType = aTexts[2];
    return v;
}

void CPhpVariableAdapter::CopyToClipboard(const CPhpVariable& v, Win::HWND, bool)
{
    Win::SetClipboardText(v.m_sValue);
}

} // namespace QM::Stepper
