#pragma once
// The HTML wizard's page controls: each binds the input elements of a page body that carry its
// name to a value the wizard keeps while the user moves between pages, and writes its lines of
// the result document. One prototype of each kind makes the controls of a pages document
// (Create answers a control for the prototype's own type words, else null).

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CHtmlWizard;

// The document of the page body as the controls see it: elements are handles, 0 names none.
class IWizardBody
{
public:
    using Element = long long;
    struct SOption
    {
        std::wstring sText;
        bool bSelected = false;
    };

    // The element with that identifier, else the first whose name is that.
    virtual Element GetElementById(const std::wstring& sId) = 0;
    // Every element whose name is that, in document order.
    virtual std::vector<Element> GetElementsByName(const std::wstring& sName) = 0;
    virtual bool GetChecked(Element e) = 0;
    virtual void SetChecked(Element e, bool bChecked) = 0;
    // The element's value; none when it has no value or a null one.
    virtual std::optional<std::wstring> GetValue(Element e) = 0;
    virtual void SetValue(Element e, const std::wstring& sValue) = 0;
    // The options of a select element, in option order.
    virtual std::vector<SOption> GetOptions(Element e) = 0;
    virtual void SelectOption(Element e, std::size_t nIndex) = 0;

protected:
    ~IWizardBody() = default;
};

// One exchange between the page and the controls: bSaveAndValidate moves the page's values into
// the controls, else the controls' values into the page. Without a body nothing moves.
struct SDataExchange
{
    bool m_bSaveAndValidate = false;
    IWizardBody* m_pBody = nullptr;
};

class CDDXGetter
{
public:
    CDDXGetter(std::wstring sName, CHtmlWizard* pDlg) : m_sName(std::move(sName)), m_pDlg(pDlg) {}
    virtual ~CDDXGetter() = default;

    // The control's lines of the result document, each ending in "\n".
    virtual std::wstring Serialize() const = 0;
    virtual void Exchange(SDataExchange& dx) = 0;
    // A new control of this kind when the type word is its own (compared exactly), else null.
    virtual std::unique_ptr<CDDXGetter> Create(const std::wstring& sType, const std::wstring& sName,
                                               const std::wstring& sValue, CHtmlWizard* pDlg) const = 0;
    const std::wstring& GetName() const { return m_sName; }
    virtual std::wstring GetValue() const = 0;
    virtual std::wstring GetType() const = 0;

protected:
    // One line of the result document, every piece escaped for its attribute.
    std::wstring Line(const std::wstring& sValue) const;
    // The element of the control's name (by identifier, else by name); 0 for none.
    IWizardBody::Element FindElement(SDataExchange& dx) const;

    std::wstring m_sName;
    CHtmlWizard* m_pDlg;
};

// A control whose value is a number: a check box's mark, the index of the chosen radio button.
class CHtmlNumberCtrl : public CDDXGetter
{
public:
    CHtmlNumberCtrl(std::wstring sName, const std::wstring& sValue, CHtmlWizard* pDlg);
    std::wstring Serialize() const override { return Line(GetValue()); }
    std::wstring GetValue() const override { return std::to_wstring(m_nValue); }

protected:
    int m_nValue = 0;
};

class CHtmlCheckCtrl : public CHtmlNumberCtrl
{
public:
    using CHtmlNumberCtrl::CHtmlNumberCtrl;
    void Exchange(SDataExchange& dx) override;
    std::unique_ptr<CDDXGetter> Create(const std::wstring& sType, const std::wstring& sName,
                                       const std::wstring& sValue, CHtmlWizard* pDlg) const override;
    std::wstring GetType() const override { return L"checkbox"; }
};

class CHtmlRadioCtrl : public CHtmlNumberCtrl
{
public:
    using CHtmlNumberCtrl::CHtmlNumberCtrl;
    void Exchange(SDataExchange& dx) override;
    std::unique_ptr<CDDXGetter> Create(const std::wstring& sType, const std::wstring& sName,
                                       const std::wstring& sValue, CHtmlWizard* pDlg) const override;
    std::wstring GetType() const override { return L"radio"; }
};

// "text", "file" and "password" inputs alike.
class CHtmlTextCtrl : public CDDXGetter
{
public:
    CHtmlTextCtrl(std::wstring sName, const std::wstring& sValue, CHtmlWizard* pDlg);
    std::wstring Serialize() const override;
    void Exchange(SDataExchange& dx) override;
    std::unique_ptr<CDDXGetter> Create(const std::wstring& sType, const std::wstring& sName,
                                       const std::wstring& sValue, CHtmlWizard* pDlg) const override;
    std::wstring GetValue() const override { return m_sValue; }
    std::wstring GetType() const override { return L"text"; }

private:
    std::wstring m_sValue;
};

// A select element: the texts of its chosen options.
class CHtmlListCtrl : public CDDXGetter
{
public:
    CHtmlListCtrl(std::wstring sName, CHtmlWizard* pDlg);
    std::wstring Serialize() const override;
    void Exchange(SDataExchange& dx) override;
    std::unique_ptr<CDDXGetter> Create(const std::wstring& sType, const std::wstring& sName,
                                       const std::wstring& sValue, CHtmlWizard* pDlg) const override;
    std::wstring GetValue() const override { return {}; }
    std::wstring GetType() const override { return L"list"; }

private:
    std::vector<std::wstring> m_aValues;
};

// Exchanges nothing and reports nothing: it makes clicks on the elements of its name reach the
// wizard handler.
class CHtmlHrefCtrl : public CDDXGetter
{
public:
    CHtmlHrefCtrl(std::wstring sName, CHtmlWizard* pDlg);
    std::wstring Serialize() const override { return {}; }
    void Exchange(SDataExchange&) override {}
    std::unique_ptr<CDDXGetter> Create(const std::wstring& sType, const std::wstring& sName,
                                       const std::wstring& sValue, CHtmlWizard* pDlg) const override;
    std::wstring GetValue() const override { return {}; }
    std::wstring GetType() const override { return L"href"; }
};

// The five prototypes in the order the type words are offered to them: radio, checkbox, text,
// list, href.
std::vector<std::unique_ptr<CDDXGetter>> MakeControlPrototypes(CHtmlWizard* pDlg);
// The control the first prototype that takes the type word makes; null when none does.
std::unique_ptr<CDDXGetter> CreateControl(const std::vector<std::unique_ptr<CDDXGetter>>& aPrototypes,
                                          const std::wstring& sType, const std::wstring& sName,
                                          const std::wstring& sValue, CHtmlWizard* pDlg);
// A start value as the pages document gives it: leading blanks, a sign and decimal digits; 0
// for a text that does not begin with a number.
int ParseStartNumber(const std::wstring& sText);
