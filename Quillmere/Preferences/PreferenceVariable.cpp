#include "Quillmere/Preferences/PreferenceVariable.h"

#include "Interface/Base/Exception.h"
#include "Lib/helpers/PathHelpers.h"
#include "Polyglot/Polyglot.h"

#include <climits>
#include <cstdint>
#include <cwctype>

namespace QM::SDK
{

namespace
{

constexpr const wchar_t kRuntimeText[] = L"RUNTIME:";
constexpr const wchar_t kIntPrefix[] = L"INT:";
constexpr const wchar_t kColorPrefix[] = L"COLOR:";
constexpr const wchar_t kTransparent[] = L"TR";

bool StartsWith(const std::wstring& sText, const wchar_t* pPrefix)
{
    return sText.starts_with(pPrefix);
}

// One colour channel of the stored form: "TR", or the COLORREF as a signed decimal.
std::wstring ChannelText(bool bTransparent, Win::COLORREF cr)
{
    if (bTransparent)
        return kTransparent;
    return std::to_wstring(static_cast<std::int32_t>(cr));
}

void ReadChannel(const std::wstring& sPart, Win::DWORD dwFlag, Win::DWORD& dwFlags, Win::COLORREF& cr)
{
    if (sPart == kTransparent)
    {
        dwFlags |= dwFlag;
        cr = 0;
    }
    else
    {
        dwFlags &= ~dwFlag;
        cr = static_cast<Win::COLORREF>(WideToInt(sPart));
    }
}

} // namespace

// --- CPrefViewInfo ----------------------------------------------------------

void CPrefViewInfo::SetCaption(const std::wstring& sCaption, int nCaptionAbove)
{
    m_sCaption = QM::Polyglot::CPolyglot::LoadStr(sCaption);
    m_nCaptionAbove = nCaptionAbove;
}

void CPrefViewInfo::SetKind(int nKind)
{
    m_nKind = nKind;
    m_bBrowseFolder = false;
    m_bBrowseFile = false;
}

void CPrefViewInfo::SetBrowseFile(const std::wstring& sDefaultExtension, const std::wstring& sFilter)
{
    m_bBrowseFile = true;
    m_sDefaultExtension = sDefaultExtension;
    m_sFilter = sFilter;
}

void CPrefViewInfo::SetItems(const std::vector<std::wstring>& aItems, int nEditable)
{
    m_aItems = aItems;
    m_nEditable = nEditable;
}

IPreferenceVariable* CPrefViewInfo::GetOwner() const
{
    return m_pOwner;
}

// --- CPrefPropInfo ----------------------------------------------------------

void CPrefPropInfo::SetPasswordChar(int nChar)
{
    const bool bWasSecret = m_cPassword != 0;
    m_cPassword = static_cast<wchar_t>(nChar);
    if (!bWasSecret && m_cPassword != 0 && m_pOwner)
        m_pOwner->OnMadeSecret();
}

void CPrefPropInfo::SetName(const std::wstring& sName)
{
    m_sName = QM::Polyglot::CPolyglot::LoadStr(sName);
}

void CPrefPropInfo::SetBrowse(int nMode)
{
    m_bBrowse = true;
    m_nBrowseMode = nMode;
}

void CPrefPropInfo::SetItems(const std::vector<std::wstring>& aItems, int nEditable)
{
    m_aItems = aItems;
    m_nItemsEditable = nEditable;
}

void CPrefPropInfo::SetDescription(const std::wstring& sDescription)
{
    m_sDescription = QM::Polyglot::CPolyglot::LoadStr(sDescription);
}

IPreferenceVariable* CPrefPropInfo::GetOwner() const
{
    return m_pOwner;
}

// --- CPreferenceVariable ----------------------------------------------------

CPreferenceVariable::CPreferenceVariable(const std::wstring& sName) : m_sName(sName)
{
}

IVarViewInfo* CPreferenceVariable::GetViewInfo()
{
    if (!m_pViewInfo)
        m_pViewInfo = std::make_unique<CPrefViewInfo>(this);
    return m_pViewInfo.get();
}

IPropInfo* CPreferenceVariable::GetPropInfo()
{
    if (!m_pPropInfo)
        m_pPropInfo = std::make_unique<CPrefPropInfo>(this);
    return m_pPropInfo.get();
}

// The signals disconnect their slots as they go, so a subscriber's connection
// object reads as disconnected afterwards.
CPreferenceVariable::~CPreferenceVariable() = default;

void CPreferenceVariable::Release()
{
    delete this;
}

const CPreferenceVariable::SValue& CPreferenceVariable::Copy(bool bEdited, bool bDefault) const
{
    if (bEdited)
        return m_edited;
    if (bDefault)
        return m_default;
    return m_current;
}

void CPreferenceVariable::SetColor(const SPrefColor& value, bool bAsDefault, bool bEdit)
{
    if (bEdit)
    {
        m_edited.m_color = value;
        m_sigEditChanged(this);
        return;
    }
    if (bAsDefault)
    {
        m_default.m_color = value;
        // A colour declaration types the variable even when the stored value
        // wins, so that a colour read back as some other text is still saved
        // as a colour.
        m_vType = QM_PV_COLOR;
        if (m_bLoaded)
            return;
    }
    m_current.m_color = value;
    m_edited.m_color = value;
    m_vType = QM_PV_COLOR;
    m_sigChanged(this);
}

void CPreferenceVariable::SetInt(int nValue, bool bAsDefault, bool bEdit)
{
    if (bEdit)
    {
        m_edited.m_nValue = nValue;
        m_sigEditChanged(this);
        return;
    }
    if (bAsDefault)
    {
        m_default.m_nValue = nValue;
        if (m_bLoaded)
            return;
    }
    m_current.m_nValue = nValue;
    m_edited.m_nValue = nValue;
    m_vType = QM_PV_INT;
    m_sigChanged(this);
}

void CPreferenceVariable::SetString(const std::wstring& sValue, bool bAsDefault, bool bEdit)
{
    if (bEdit)
    {
        m_edited.m_sValue = sValue;
        m_sigEditChanged(this);
        return;
    }
    if (bAsDefault)
    {
        m_default.m_sValue = sValue;
        if (m_bLoaded)
            return;
    }
    m_current.m_sValue = sValue;
    m_edited.m_sValue = sValue;
    m_vType = QM_PV_STRING;
    m_sigChanged(this);
}

std::wstring CPreferenceVariable::GetString(bool bEdited, bool bDefault) const
{
    if (m_vType != QM_PV_STRING)
        throw QM::Base::CWorkError(std::string("m_vType == QM_PV_STRING"), __LINE__, __FILE__);
    return Copy(bEdited, bDefault).m_sValue;
}

int CPreferenceVariable::GetInt(bool bEdited, bool bDefault) const
{
    return Copy(bEdited, bDefault).m_nValue;
}

SPrefColor CPreferenceVariable::GetColor(bool bEdited, bool bDefault) const
{
    return Copy(bEdited, bDefault).m_color;
}

std::wstring CPreferenceVariable::ToRegString() const
{
    if (m_bRuntimeOnly)
        return kRuntimeText;
    switch (m_vType)
    {
    case QM_PV_STRING:
        return m_edited.m_sValue;
    case QM_PV_INT:
        return kIntPrefix + std::to_wstring(m_edited.m_nValue);
    case QM_PV_COLOR:
    {
        const SPrefColor& c = m_edited.m_color;
        return kColorPrefix + ChannelText(c.m_dwFlags & PrefColorForeTransparent, c.m_crFore) + L":" +
               ChannelText(c.m_dwFlags & PrefColorBackTransparent, c.m_crBack);
    }
    default:
        throw QM::Base::CCriticalError(std::wstring(L"CPreferenceVariable::ToRegString - Undefined Type"),
                                       __LINE__, __FILE__);
    }
}

void CPreferenceVariable::FromRegString(const std::wstring& sText, bool bEditOnly)
{
    // What a runtime-only variable left in the store is no value: the declared
    // default stays in force.
    if (sText == kRuntimeText)
        return;

    if (!sText.empty())
        m_bLoaded = true;
    else
        m_edited = m_default;

    if (StartsWith(sText, kIntPrefix))
    {
        m_edited.m_nValue = WideToInt(sText.substr(std::wstring(kIntPrefix).size()));
        m_vType = QM_PV_INT;
    }
    else if (StartsWith(sText, kColorPrefix))
    {
        const std::wstring sRest = sText.substr(std::wstring(kColorPrefix).size());
        const std::size_t nColon = sRest.find(L':');
        const std::wstring sFore = nColon == std::wstring::npos ? sRest : sRest.substr(0, nColon);
        const std::wstring sBack = nColon == std::wstring::npos ? sRest : sRest.substr(nColon + 1);
        SPrefColor c = m_edited.m_color;
        ReadChannel(sFore, PrefColorForeTransparent, c.m_dwFlags, c.m_crFore);
        ReadChannel(sBack, PrefColorBackTransparent, c.m_dwFlags, c.m_crBack);
        m_edited.m_color = c;
        m_vType = QM_PV_COLOR;
    }
    else if (!sText.empty() || m_vType == QM_PV_NONE)
    {
        m_edited.m_sValue = sText;
        m_vType = QM_PV_STRING;
    }

    if (!bEditOnly)
        m_current = m_edited;
}

void CPreferenceVariable::EditDefault()
{
    m_edited = m_default;
    m_sigEditChanged(this);
}

void CPreferenceVariable::ResetToDefault()
{
    m_current = m_default;
    m_edited = m_default;
    m_sigChanged(this);
    m_sigEditChanged(this);
}

void CPreferenceVariable::DiscardEdit()
{
    const bool bDiffers = m_edited.m_nValue != m_current.m_nValue || m_edited.m_color != m_current.m_color ||
                          m_edited.m_sValue != m_current.m_sValue;
    if (bDiffers)
        m_edited = m_current;
}

bool CPreferenceVariable::CommitEdit()
{
    switch (m_vType)
    {
    case QM_PV_STRING:
        if (m_edited.m_sValue == m_current.m_sValue)
            return false;
        m_current.m_sValue = m_edited.m_sValue;
        break;
    case QM_PV_INT:
        if (m_edited.m_nValue == m_current.m_nValue)
            return false;
        m_current.m_nValue = m_edited.m_nValue;
        break;
    case QM_PV_COLOR:
        if (m_edited.m_color == m_current.m_color)
            return false;
        m_current.m_color = m_edited.m_color;
        break;
    default:
        return false;
    }
    m_sigChanged(this);
    return true;
}

} // namespace QM::SDK
