#pragma once
// The cell classes of the database grid, one per column kind. Each is the kit's cell over
// the value the data handler gives; NULL (an empty value) is drawn as "Null" in grey, and a
// binary value as "(binary, N bytes)": bytes are no text to show or edit, and what is typed over
// one replaces it as a text.

#include "Kit/GridCtrl.h"

#include <memory>
#include <string>

namespace Win
{
class CDC;
}

// Draws a NULL value as "Null" in RGB(156, 156, 156), inset 3 pixels, with an ellipsis where
// it does not fit, aligned as the column; true when it drew (the value is NULL).
bool DrawNullValue(const Kit::CGridItem& item, Win::CDC* pDC, Win::RECT rect);
// "(binary, N bytes)".
std::wstring BinaryValueText(std::size_t nBytes);

template <class TBase> class CDBGridItem : public TBase
{
public:
    using TBase::TBase;
    void OnDrawValue(Win::CDC* pDC, Win::RECT rect) override
    {
        if (!DrawNullValue(*this, pDC, rect))
            TBase::OnDrawValue(pDC, rect);
    }
    std::wstring FormatItem() const override
    {
        if (this->m_value.vt == Win::VT_BYTES)
            return BinaryValueText(this->m_value.bytes.size());
        return TBase::FormatItem();
    }
    bool TextToVar(const std::wstring& sText) override
    {
        if (this->m_value.vt != Win::VT_BYTES)
            return TBase::TextToVar(sText);
        // The label given back unchanged keeps the bytes.
        if (sText != FormatItem())
            this->m_value = Win::VARIANT::FromString(sText);
        return true;
    }
};

// Kind 2: an integer in a spin box from -32768 to 32768; a text must print back as itself.
class CDBGridItemInt : public CDBGridItem<Kit::CGridItem>
{
public:
    CDBGridItemInt();
    Kit::EGridEditor GetEditorKind() const override { return Kit::EGridEditor::Integer; }
    bool TextToVar(const std::wstring& sText) override;
};

// Kind 3: floating point.
class CDBGridItemFloat : public CDBGridItem<Kit::CGridItem>
{
public:
    Kit::EGridEditor GetEditorKind() const override { return Kit::EGridEditor::Float; }
};

// Kinds 4, 5, 6: date, time, date and time in the user's locale format.
class CDBGridItemDate : public CDBGridItem<Kit::CGridDateTimeItem>
{
public:
    CDBGridItemDate() : CDBGridItem(Kit::EGridEditor::Date) {}
};
class CDBGridItemTime : public CDBGridItem<Kit::CGridDateTimeItem>
{
public:
    CDBGridItemTime() : CDBGridItem(Kit::EGridEditor::Time) {}
};
class CDBGridItemDateTime : public CDBGridItem<Kit::CGridDateTimeItem>
{
public:
    CDBGridItemDateTime() : CDBGridItem(Kit::EGridEditor::DateTime) {}
};

// Kinds 7, 8: long text, with a button that opens the long-text editor.
class CDBGridItemBlow : public CDBGridItem<Kit::CGridItem>
{
public:
    CDBGridItemBlow() { m_bHasButton = true; }
};

// Any other kind: text, an empty string at first.
class CDBGridItemString : public CDBGridItem<Kit::CGridItem>
{
public:
    CDBGridItemString() { m_value = Win::VARIANT::FromString(L""); }
};

// The cell class of a column kind.
std::unique_ptr<Kit::CGridItem> MakeDBGridItem(int nKind);
