#pragma once
// The list entries of style sheets: CSS properties, values, selectors and pseudo-classes, the
// SCSS and LESS selectors, at-rules and variables. Each writes itself as a style sheet needs
// it: a colon after a property, a semicolon after a value, no doubled prefix or at sign. Their
// words run over "-".

#include "Synx/Components/AutoComplete/XmlHtml/XmlACItem.h"
#include "Synx/Components/AutoComplete/php/PhpACItem.h"

namespace QM::SyntaxParser
{

// A CSS selector: the word at the caret becomes the text. Beside the selected entry the list
// shows the browsers that support it (an empty row for a selector).
class CCSSACItem : public CPhpACItem
{
public:
    CCSSACItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

    // The compatibility handler's drawer; null until the main frame exists.
    QM::SDK::ICustomToolTipDrawer* GetToolTipPainter() override;

protected:
    void Write(CACText& text) override;
};

// A property: its name, then ": " unless a colon follows already.
class CCSSACAttributeItem : public CCSSACItem
{
public:
    CCSSACAttributeItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

    // The property's support row (its text is not empty when the definitions know it).
    std::wstring GetDescription() override;

protected:
    void Write(CACText& text) override;
};

// A value of a property: a blank after the colon, ";" unless one follows, one "!" for "!important".
class CCSSACValueItem : public CCSSACItem
{
public:
    CCSSACValueItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText,
                    const std::wstring& sProperty);

    const std::wstring& GetProperty() const { return m_sProperty; }
    // The value's support row among its property's browsers.
    std::wstring GetDescription() override;

protected:
    void Write(CACText& text) override;

private:
    std::wstring m_sProperty;
};

class CCSSACSelectorItem : public CCSSACItem
{
public:
    CCSSACSelectorItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
};

class CCSSACPseudoclassItem : public CCSSACItem
{
public:
    CCSSACPseudoclassItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

    std::wstring GetDescription() override;
};

// A LESS selector: its leading "." or "#" is not written twice.
class CLESSSelectorItem : public CPhpACItem
{
public:
    CLESSSelectorItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    void Write(CACText& text) override;
};

// An SCSS selector or mixin: a leading non-word character is its prefix, which its key leaves
// out (in its case) and which is not written twice.
class CSCSSSelectorItem : public CPhpACItem
{
public:
    CSCSSSelectorItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    void Write(CACText& text) override;

    // 0 for none.
    wchar_t m_chPrefix = 0;
};

// An at-rule (or, below, a LESS variable), held without its at sign, written with one.
class CSCSSAtRuleItem : public CSCSSSelectorItem
{
public:
    CSCSSAtRuleItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);

protected:
    void Write(CACText& text) override;
};

class CLESSVariableItem : public CSCSSAtRuleItem
{
public:
    CLESSVariableItem(QM::SDK::IApplication* pApplication, Win::HICON hImage, const std::wstring& sText);
};

// A file chosen in the open-file dialog, written at the caret as url('path') relative to the
// style sheet, or as the path alone where "url" stands already.
class CCSSFileBrowseAcItem : public CFileBrowseAcItem
{
public:
    using CFileBrowseAcItem::CFileBrowseAcItem;
    void Apply() override;
};

} // namespace QM::SyntaxParser
