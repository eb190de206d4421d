#pragma once
// Ties the host window's two scroll bars to the visible area's offset: the
// bars follow the offset, the user's scrolling moves it, and the ranges are
// taken again after every change of the text or of word wrap.

#include <boost/signals2/trackable.hpp>

namespace QM::Editor
{

class IViewEdit;
class IDocBuffer;

class CScrollBarProcessor : public boost::signals2::trackable
{
public:
    void Init(IViewEdit* pView);

    void OnOffsetChanged();
    void OnVertScroll();
    void OnHorzScroll();
    void OnTextChanged();

private:
    IViewEdit* m_pView = nullptr;
};

} // namespace QM::Editor
