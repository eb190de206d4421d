#pragma once
// The common controls' progress bar ("msctls_progress32"): a range, a position and a step. A
// range whose ends are equal shows the busy bar of a task whose length is unknown.

#include "Win/Gui/Dialog.h"

namespace Win
{

class CProgressCtrl : public CDialogControl
{
public:
    using CDialogControl::Create;
    bool Create(DWORD dwStyle, const RECT& rect, CWnd* pParent, UINT nID);

    void SetRange(int nLower, int nUpper);
    void GetRange(int& nLower, int& nUpper) const;
    // The previous position; the position is kept within the range.
    int SetPos(int nPos);
    int GetPos() const { return m_nPos; }
    void SetStep(int nStep) { m_nStep = nStep; }
    // Moves by the step, back to the lower end past the upper one, as the common control does.
    int StepIt();
    // Whether the bar shows the busy form (equal ends).
    bool IsBusy() const { return m_nLower == m_nUpper; }

protected:
    QWidget* CreateWidget(QWidget* pParent) override;
    std::wstring GetControlText() const override { return {}; }
    void SetControlText(const std::wstring&) override {}

private:
    void Show();

    int m_nLower = 0;
    int m_nUpper = 100;
    int m_nPos = 0;
    int m_nStep = 10;
};

} // namespace Win
