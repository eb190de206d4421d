#include "Stepper/Components/ToolTips/StepperToolTipManager.h"

#include "Stepper/Components/VarReceivier/VarReceivier.h"

#include "Interface/Editor/IDocBuffer.h"
#include "Interface/Editor/IViewEdit.h"
#include "Interface/SDK/IApplication.h"
#include "Interface/Stepper/IStepperControlsManager.h"
#include "Lib/helpers/HtmlText.h"
#include "Lib/viewcells/ViewWord.h"

#include <exception>
#include <optional>

namespace QM::Stepper
{

namespace
{

using iterator = tree<CPhpVariable>::iterator;

std::wstring Quoted(const std::wstring& s)
{
    return L"\"" + s + L"\"";
}

// An array key as the engine sends it, "[key]", with its brackets turned into double quotes. A
// name too short to hold both brackets is quoted whole.
std::wstring ArrayKey(const std::wstring& sName)
{
    return sName.size() < 2 ? Quoted(sName) : Quoted(sName.substr(1, sName.size() - 2));
}

std::wstring ValueText(const CPhpVariable& v)
{
    return QM::Base::EscapeEntities(v.m_sType == L"STRING" ? Quoted(v.m_sValue) : v.m_sValue);
}

} // namespace

CStepperToolTipManager::CStepperToolTipManager()
    : m_superGlobals{L"_SERVER", L"_GET", L"_POST", L"_FILES", L"_REQUEST", L"_SESSION", L"_ENV", L"_COOKIE"}
{
}

void CStepperToolTipManager::Initialize(IStepperControlsManager* pControls, CVarReceivier* pSession,
                                        QM::SDK::IApplication* pApp)
{
    m_pControls = pControls;
    m_pSession = pSession;
    m_pApp = pApp;
}

QM::Editor::CTextIterator CStepperToolTipManager::GetTextPosition()
{
    return m_pApp->GetActiveViewEdit()->GetDocBuffer()->Begin();
}

std::wstring CStepperToolTipManager::WordAt(int x, int y) const
{
    QM::Editor::IViewEdit* pView = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
    return pView ? QM::Editor::WordAtClientPoint(pView, x, y).sWord : std::wstring();
}

std::wstring CStepperToolTipManager::Format(iterator record)
{
    const CPhpVariable& v = *record;
    const bool bArray = v.m_sType == L"ARRAY";
    if (!bArray && v.m_sType != L"OBJECT")
        return ValueText(v);
    std::wstring sText;
    for (iterator member = tree<CPhpVariable>::first_child(record); member.node;
         member = tree<CPhpVariable>::next_sibling(member))
    {
        // Names come from the script as much as values do: escaped too, so that a key holding
        // markup shows as written instead of breaking the line.
        sText += QM::Base::EscapeEntities(bArray ? ArrayKey(member->m_sName) : member->m_sName);
        if (member->m_sType == L"ARRAY")
            sText += L" => ARRAY; ";
        else if (member->m_sType == L"OBJECT")
            sText += L" => OBJECT; ";
        else
            sText += L" => " + ValueText(*member) + L"; ";
    }
    return sText;
}

namespace
{
// A reference's members are those of the record it names, which the frame holds once.
tree<CPhpVariable>::iterator Referred(tree<CPhpVariable>::iterator record, const tree<CPhpVariable>& variables)
{
    if (record->m_nReference != 1)
        return record;
    for (auto it = variables.begin(); it.node; ++it)
        if (!it->m_nReference && it->m_nId == record->m_nReferencedId)
            return it;
    return record;
}
} // namespace

std::wstring CStepperToolTipManager::TextFor(const std::wstring& sWord, const tree<CPhpVariable>& variables) const
{
    for (iterator it = variables.begin(); it.node; ++it)
        if (it->m_sName == sWord)
        {
            // Something shows even for a value that formats to nothing.
            const std::wstring sText = Format(Referred(it, variables));
            return sText.empty() ? L" " : sText;
        }
    if (!m_superGlobals.count(sWord))
        return {};
    const std::wstring sElement = L"[" + sWord + L"]";
    for (iterator it = variables.begin(); it.node; ++it)
    {
        const iterator parent = tree<CPhpVariable>::parent(it);
        if (it->m_sName == sElement && parent.node && parent->m_sName == L"GLOBALS")
            return Format(Referred(it, variables));
    }
    return {};
}

bool CStepperToolTipManager::CheckPosition(int x, int y)
{
    try
    {
        if (!m_pSession || !m_pSession->IsRunning() || !m_pControls)
            return false;
        const std::wstring sWord = WordAt(x, y);
        const std::optional<CVariableTree> variables = m_pControls->GetSelectedFrameVariables();
        m_sText = variables ? TextFor(sWord, *variables) : std::wstring();
        return !m_sText.empty();
    }
    catch (const std::exception&)
    {
        return false;
    }
}

} // namespace QM::Stepper
