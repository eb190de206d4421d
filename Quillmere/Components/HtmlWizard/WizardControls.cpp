#include "Quillmere/Components/HtmlWizard/WizardControls.h"

#include "Lib/helpers/LeadingNumber.h"
#include "Lib/xml/XmlEscape.h"

int ParseStartNumber(const std::wstring& sText)
{
    return QM::Helpers::LeadingInt(sText);
}

std::wstring CDDXGetter::Line(const std::wstring& sValue) const
{
    // Every name and value is escaped: a name with "&" left raw would make the whole result
    // unreadable to the handler's XML reader.
    return L"<control name=\"" + QM::XML::EscapeXmlAttribute(m_sName) + L"\" value=\"" +
           QM::XML::EscapeXmlAttribute(sValue) + L"\" type=\"" + GetType() + L"\"/>\n";
}

CHtmlNumberCtrl::CHtmlNumberCtrl(std::wstring sName, const std::wstring& sValue, CHtmlWizard* pDlg)
    : CDDXGetter(std::move(sName), pDlg), m_nValue(ParseStartNumber(sValue))
{
}

IWizardBody::Element CDDXGetter::FindElement(SDataExchange& dx) const
{
    return dx.m_pBody ? dx.m_pBody->GetElementById(m_sName) : 0;
}

// Check box

void CHtmlCheckCtrl::Exchange(SDataExchange& dx)
{
    const IWizardBody::Element e = FindElement(dx);
    if (!e)
        return;
    if (dx.m_bSaveAndValidate)
        m_nValue = dx.m_pBody->GetChecked(e) ? -1 : 0; // the page's 16-bit true, widened with its sign
    else
        dx.m_pBody->SetChecked(e, (m_nValue & 0xFFFF) != 0);
}

std::unique_ptr<CDDXGetter> CHtmlCheckCtrl::Create(const std::wstring& sType, const std::wstring& sName,
                                                   const std::wstring& sValue, CHtmlWizard* pDlg) const
{
    return sType == L"checkbox" ? std::make_unique<CHtmlCheckCtrl>(sName, sValue, pDlg) : nullptr;
}

// Radio buttons

void CHtmlRadioCtrl::Exchange(SDataExchange& dx)
{
    if (!dx.m_pBody)
        return;
    const std::vector<IWizardBody::Element> aElements = dx.m_pBody->GetElementsByName(m_sName);
    if (dx.m_bSaveAndValidate)
    {
        m_nValue = -1;
        for (std::size_t i = 0; i < aElements.size(); ++i)
            if (dx.m_pBody->GetChecked(aElements[i]))
            {
                m_nValue = int(i);
                break;
            }
    }
    else if (m_nValue >= 0 && std::size_t(m_nValue) < aElements.size())
        dx.m_pBody->SetChecked(aElements[std::size_t(m_nValue)], true);
}

std::unique_ptr<CDDXGetter> CHtmlRadioCtrl::Create(const std::wstring& sType, const std::wstring& sName,
                                                   const std::wstring& sValue, CHtmlWizard* pDlg) const
{
    return sType == L"radio" ? std::make_unique<CHtmlRadioCtrl>(sName, sValue, pDlg) : nullptr;
}

// Text inputs

CHtmlTextCtrl::CHtmlTextCtrl(std::wstring sName, const std::wstring& sValue, CHtmlWizard* pDlg)
    : CDDXGetter(std::move(sName), pDlg), m_sValue(sValue)
{
}

std::wstring CHtmlTextCtrl::Serialize() const
{
    return Line(m_sValue);
}

void CHtmlTextCtrl::Exchange(SDataExchange& dx)
{
    const IWizardBody::Element e = FindElement(dx);
    if (!e)
        return;
    if (dx.m_bSaveAndValidate)
        m_sValue = dx.m_pBody->GetValue(e).value_or(std::wstring());
    else
        dx.m_pBody->SetValue(e, m_sValue);
}

std::unique_ptr<CDDXGetter> CHtmlTextCtrl::Create(const std::wstring& sType, const std::wstring& sName,
                                                  const std::wstring& sValue, CHtmlWizard* pDlg) const
{
    return sType == L"text" || sType == L"file" || sType == L"password"
               ? std::make_unique<CHtmlTextCtrl>(sName, sValue, pDlg)
               : nullptr;
}

// Lists

CHtmlListCtrl::CHtmlListCtrl(std::wstring sName, CHtmlWizard* pDlg) : CDDXGetter(std::move(sName), pDlg) {}

std::wstring CHtmlListCtrl::Serialize() const
{
    std::wstring sLines;
    for (const std::wstring& sValue : m_aValues)
        sLines += Line(sValue);
    return sLines;
}

void CHtmlListCtrl::Exchange(SDataExchange& dx)
{
    const IWizardBody::Element e = FindElement(dx);
    if (!e)
        return;
    const std::vector<IWizardBody::SOption> aOptions = dx.m_pBody->GetOptions(e);
    if (dx.m_bSaveAndValidate)
    {
        m_aValues.clear();
        for (const IWizardBody::SOption& option : aOptions)
            if (option.bSelected)
                m_aValues.push_back(option.sText);
        return;
    }
    // Options whose text was chosen are selected again; none is deselected.
    for (std::size_t i = 0; i < aOptions.size(); ++i)
        for (const std::wstring& sValue : m_aValues)
            if (aOptions[i].sText == sValue)
            {
                dx.m_pBody->SelectOption(e, i);
                break;
            }
}

std::unique_ptr<CDDXGetter> CHtmlListCtrl::Create(const std::wstring& sType, const std::wstring& sName,
                                                  const std::wstring&, CHtmlWizard* pDlg) const
{
    return sType == L"list" ? std::make_unique<CHtmlListCtrl>(sName, pDlg) : nullptr;
}

// Links

CHtmlHrefCtrl::CHtmlHrefCtrl(std::wstring sName, CHtmlWizard* pDlg) : CDDXGetter(std::move(sName), pDlg) {}

std::unique_ptr<CDDXGetter> CHtmlHrefCtrl::Create(const std::wstring& sType, const std::wstring& sName,
                                                  const std::wstring&, CHtmlWizard* pDlg) const
{
    return sType == L"href" ? std::make_unique<CHtmlHrefCtrl>(sName, pDlg) : nullptr;
}

std::vector<std::unique_ptr<CDDXGetter>> MakeControlPrototypes(CHtmlWizard* pDlg)
{
    std::vector<std::unique_ptr<CDDXGetter>> aPrototypes;
    aPrototypes.push_back(std::make_unique<CHtmlRadioCtrl>(L"", L"", pDlg));
    aPrototypes.push_back(std::make_unique<CHtmlCheckCtrl>(L"", L"", pDlg));
    aPrototypes.push_back(std::make_unique<CHtmlTextCtrl>(L"", L"", pDlg));
    aPrototypes.push_back(std::make_unique<CHtmlListCtrl>(L"", pDlg));
    aPrototypes.push_back(std::make_unique<CHtmlHrefCtrl>(L"", pDlg));
    return aPrototypes;
}

std::unique_ptr<CDDXGetter> CreateControl(const std::vector<std::unique_ptr<CDDXGetter>>& aPrototypes,
                                          const std::wstring& sType, const std::wstring& sName,
                                          const std::wstring& sValue, CHtmlWizard* pDlg)
{
    for (const auto& pPrototype : aPrototypes)
        if (auto pControl = pPrototype->Create(sType, sName, sValue, pDlg))
            return pControl;
    return nullptr;
}
