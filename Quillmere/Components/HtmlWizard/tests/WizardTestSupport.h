#pragma once
// What the wizard's tests share: a page body without a browser, a handler that records what the
// wizard tells it, and pages documents.

#include "Interface/SDK/IWizardHandler.h"
#include "Quillmere/Components/HtmlWizard/WizardControls.h"

#include <functional>
#include <optional>
#include <map>
#include <string>
#include <vector>

namespace WizardTest
{

// A page body of plain records: elements in document order with an identifier, a name, a check
// mark, a value (none for an element without one) and options.
class CFakeBody final : public IWizardBody
{
public:
    struct SElement
    {
        SElement(std::wstring sIdIn, std::wstring sNameIn, bool bCheckedIn = false, bool bRadioIn = false,
                 std::optional<std::wstring> valueIn = std::nullopt, std::vector<SOption> aOptionsIn = {})
            : sId(std::move(sIdIn)), sName(std::move(sNameIn)), bChecked(bCheckedIn), bRadio(bRadioIn),
              value(std::move(valueIn)), aOptions(std::move(aOptionsIn))
        {
        }
        std::wstring sId;
        std::wstring sName;
        bool bChecked = false;
        bool bRadio = false;
        std::optional<std::wstring> value;
        std::vector<SOption> aOptions;
    };

    Element Add(SElement element)
    {
        aElements.push_back(std::move(element));
        return Element(aElements.size());
    }
    SElement& At(Element e) { return aElements[std::size_t(e - 1)]; }

    Element GetElementById(const std::wstring& sId) override
    {
        for (std::size_t i = 0; i < aElements.size(); ++i)
            if (aElements[i].sId == sId)
                return Element(i + 1);
        const std::vector<Element> aNamed = GetElementsByName(sId);
        return aNamed.empty() ? 0 : aNamed.front();
    }
    std::vector<Element> GetElementsByName(const std::wstring& sName) override
    {
        std::vector<Element> aFound;
        for (std::size_t i = 0; i < aElements.size(); ++i)
            if (aElements[i].sName == sName)
                aFound.push_back(Element(i + 1));
        return aFound;
    }
    bool GetChecked(Element e) override { return At(e).bChecked; }
    void SetChecked(Element e, bool bChecked) override
    {
        // A radio button checked unchecks the others of its name, as in a page.
        if (bChecked && At(e).bRadio)
            for (SElement& other : aElements)
                if (other.bRadio && other.sName == At(e).sName)
                    other.bChecked = false;
        At(e).bChecked = bChecked;
    }
    std::optional<std::wstring> GetValue(Element e) override { return At(e).value; }
    void SetValue(Element e, const std::wstring& sValue) override { At(e).value = sValue; }
    std::vector<SOption> GetOptions(Element e) override { return At(e).aOptions; }
    void SelectOption(Element e, std::size_t nIndex) override { At(e).aOptions.at(nIndex).bSelected = true; }

    std::vector<SElement> aElements;
};

class CRecordingHandler final : public QM::SDK::IWizardHandler
{
public:
    std::wstring Validate(const std::wstring& sResult) override
    {
        aValidated.push_back(sResult);
        return aRefusals.empty() ? std::wstring() : TakeRefusal();
    }
    void Finish(const std::wstring& sResult) override { aFinished.push_back(sResult); }
    void OnControl(const std::wstring& sName, const std::wstring& sValue, QM::SDK::IHTMLWizard* pWizard) override
    {
        aControls.emplace_back(sName, sValue);
        if (fnOnControl)
            fnOnControl(sName, sValue, pWizard);
    }

    std::vector<std::wstring> aValidated;
    std::vector<std::wstring> aFinished;
    std::vector<std::pair<std::wstring, std::wstring>> aControls;
    // Answers of Validate, first first; empty accepts.
    std::vector<std::wstring> aRefusals;
    std::function<void(const std::wstring&, const std::wstring&, QM::SDK::IHTMLWizard*)> fnOnControl;

private:
    std::wstring TakeRefusal()
    {
        std::wstring s = aRefusals.front();
        aRefusals.erase(aRefusals.begin());
        return s;
    }
};

// A page element of a pages document with a body and the controls' markup.
inline std::wstring Page(const std::wstring& sName, const std::wstring& sBody, const std::wstring& sControls = {},
                         const std::wstring& sAttributes = {})
{
    return L"<page name=\"" + sName + L"\" " + sAttributes + L">" + sControls + L"<content><![CDATA[" + sBody +
           L"]]></content></page>";
}

inline std::wstring Wizard(const std::wstring& sTitle, const std::vector<std::wstring>& aPages)
{
    std::wstring s = L"<root name=\"" + sTitle + L"\">";
    for (const std::wstring& sPage : aPages)
        s += sPage;
    return s + L"</root>";
}

} // namespace WizardTest
