#pragma once
// The boost.signals2 types most of our sources use, made once for the whole build.
//
// A signal type is a family of class templates (the signal, its implementation, its slot, the
// connection body and its list, the call iterator's cache), and every source that connects or
// fires one made and optimised all of them again: they were a fifth of the code the build
// compiled, up to half of the heaviest batches'. Each source now sees the types below declared
// as instantiated elsewhere (extern template): it still reads their inline functions, and may
// inline them, but compiles no copy of its own; the sources of Lib/signals/ instantiate them
// once (qm_signal_instances, which every target linked with our precompiled header links).
// Nothing else changes: the same functions run, built with the same options.
//
// The precompiled header includes this file, so the declarations cost a source nothing to read.
// A signal type used by a few sources is not worth a place here (each place costs its
// instantiating source about a second); one whose argument types cannot be declared here (a
// nested class, a typedef of another library) stays with its users. Of a signal with a combiner
// of its own (the interfaces' MaxResult, AnyTrue) only the parts the combiner does not shape are
// here: the signal and its implementation need the combiner's definition.
#include <boost/signals2/signal.hpp>

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Win
{
class CWnd;
class CDC;
class CCmdUI;
struct MSG;
} // namespace Win

namespace QM::Base
{
template <class TChar, class TLine, class TDerived> class CTextIterator;
template <class TChar> class CDocLine;
class CTextPoint;
} // namespace QM::Base

namespace QM::Editor
{
struct SDocCharData;
class IACItem;
} // namespace QM::Editor

namespace QM::SDK
{
class IDocument;
class IView;
class IMainFrame;
class IChildFrame;
class IMenu;
class IContextMenu;
class IContextMenuManager;
class IToolBar;
class IPreferenceVariable;
struct CCreateContext;
} // namespace QM::SDK

namespace QM::Projectory
{
class IProjectory;
}

namespace QM::SyntaxParser
{
class ISynxDocument;
}

namespace QM::Base::SignalParts
{
// The types a signal of signature S and of the default combiner, group, slot function and mutex
// is made of, named as boost.signals2 names them.
template <class S> struct SSignature;
template <class R, class... TArgs> struct SSignature<R(TArgs...)>
{
  using Result = R;
  using Extended = R(const boost::signals2::connection&, TArgs...);
  using NonVoid = typename boost::signals2::detail::nonvoid<R>::type;
  using Invoker = boost::signals2::detail::variadic_slot_invoker<NonVoid, TArgs...>;
};
template <class S> using Slot = boost::signals2::slot<S, boost::function<S>>;
using GroupKey = std::pair<boost::signals2::detail::slot_meta_group, boost::optional<int>>;
template <class S> using Body = boost::signals2::detail::connection_body<GroupKey, Slot<S>, boost::signals2::mutex>;

using TextIterator = QM::Base::CTextIterator<QM::Editor::SDocCharData, QM::Base::CDocLine<QM::Editor::SDocCharData>, void>;
} // namespace QM::Base::SignalParts

// The class templates of one signal type whatever its combiner (the signature is the rest of the
// arguments, so that its commas pass through): declared with `extern`, defined with nothing.
#define QM_SIGNAL_SLOT_PARTS(ext, ...)                                                                                \
  ext template class boost::signals2::slot<__VA_ARGS__, boost::function<__VA_ARGS__>>;                                \
  ext template class boost::signals2::detail::connection_body<QM::Base::SignalParts::GroupKey,                        \
                                                              QM::Base::SignalParts::Slot<__VA_ARGS__>,               \
                                                              boost::signals2::mutex>;                                \
  ext template class boost::signals2::detail::grouped_list<int, std::less<int>,                                       \
                                                           boost::shared_ptr<QM::Base::SignalParts::Body<__VA_ARGS__>>>; \
  ext template class boost::signals2::detail::slot_call_iterator_cache<                                               \
    typename QM::Base::SignalParts::SSignature<__VA_ARGS__>::NonVoid,                                                 \
    typename QM::Base::SignalParts::SSignature<__VA_ARGS__>::Invoker>;                                                \
  ext template class boost::signals2::detail::slot_call_iterator_t<                                                   \
    typename QM::Base::SignalParts::SSignature<__VA_ARGS__>::Invoker,                                                 \
    typename std::list<boost::shared_ptr<QM::Base::SignalParts::Body<__VA_ARGS__>>>::iterator,                        \
    QM::Base::SignalParts::Body<__VA_ARGS__>>;                                                                        \
  ext template class boost::detail::sp_counted_impl_p<QM::Base::SignalParts::Slot<__VA_ARGS__>>;                      \
  ext template class boost::detail::sp_counted_impl_p<QM::Base::SignalParts::Body<__VA_ARGS__>>;                      \
  ext template class boost::detail::sp_counted_impl_p<boost::signals2::detail::grouped_list<                          \
    int, std::less<int>, boost::shared_ptr<QM::Base::SignalParts::Body<__VA_ARGS__>>>>;

// All the class templates of one signal type of the default combiner.
#define QM_SIGNAL_IMPL(...)                                                                                           \
  boost::signals2::detail::signal_impl<                                                                               \
    __VA_ARGS__, boost::signals2::optional_last_value<typename QM::Base::SignalParts::SSignature<__VA_ARGS__>::Result>, \
    int, std::less<int>, boost::function<__VA_ARGS__>,                                                                \
    boost::function<typename QM::Base::SignalParts::SSignature<__VA_ARGS__>::Extended>, boost::signals2::mutex>
#define QM_SIGNAL_PARTS(ext, ...)                                                                                     \
  QM_SIGNAL_SLOT_PARTS(ext, __VA_ARGS__)                                                                              \
  ext template class boost::signals2::signal<__VA_ARGS__>;                                                            \
  ext template class QM_SIGNAL_IMPL(__VA_ARGS__);                                                                     \
  ext template class boost::detail::sp_counted_impl_p<QM_SIGNAL_IMPL(__VA_ARGS__)>;                                   \
  ext template class boost::detail::sp_counted_impl_p<typename QM_SIGNAL_IMPL(__VA_ARGS__)::invocation_state>;

// What every signal type shares: the tracked objects a call holds, the connections' locks, the
// shared mutex and combiner.
#define QM_SIGNAL_COMMON_PARTS(ext)                                                                                   \
  ext template class boost::signals2::detail::auto_buffer<                                                            \
    boost::shared_ptr<void>, boost::signals2::detail::store_n_objects<10u>,                                           \
    boost::signals2::detail::default_grow_policy, std::allocator<boost::shared_ptr<void>>>;                           \
  ext template class boost::signals2::detail::auto_buffer<                                                            \
    boost::variant<boost::shared_ptr<void>, boost::signals2::detail::foreign_void_shared_ptr>,                        \
    boost::signals2::detail::store_n_objects<10u>, boost::signals2::detail::default_grow_policy,                      \
    std::allocator<boost::variant<boost::shared_ptr<void>, boost::signals2::detail::foreign_void_shared_ptr>>>;      \
  ext template class boost::signals2::detail::garbage_collecting_lock<boost::signals2::detail::connection_body_base>; \
  ext template class boost::signals2::detail::garbage_collecting_lock<boost::signals2::mutex>;                        \
  ext template class boost::detail::sp_counted_impl_p<boost::signals2::mutex>;                                        \
  ext template class boost::detail::sp_counted_impl_p<boost::signals2::optional_last_value<void>>;

// Plain arguments (SignalInstancesPlain.cpp).
#define QM_SIGNALS_PLAIN(ext)                                                                                         \
  QM_SIGNAL_COMMON_PARTS(ext)                                                                                         \
  QM_SIGNAL_PARTS(ext, void())                                                                                        \
  QM_SIGNAL_PARTS(ext, void(int))                                                                                     \
  QM_SIGNAL_PARTS(ext, void(int, int))                                                                                \
  QM_SIGNAL_PARTS(ext, void(int, int, int))                                                                           \
  QM_SIGNAL_PARTS(ext, void(bool))                                                                                    \
  QM_SIGNAL_PARTS(ext, void(wchar_t))                                                                                 \
  QM_SIGNAL_SLOT_PARTS(ext, int())                                                                                    \
  QM_SIGNAL_SLOT_PARTS(ext, bool(int, int))                                                                           \
  QM_SIGNAL_PARTS(ext, void(std::wstring))                                                                            \
  QM_SIGNAL_PARTS(ext, void(std::wstring&))                                                                           \
  QM_SIGNAL_SLOT_PARTS(ext, int(const std::wstring&))                                                                 \
  QM_SIGNAL_PARTS(ext, void(unsigned int, std::wstring&, int&))

// The host's documents, views, frames and menus (SignalInstancesHost.cpp).
#define QM_SIGNALS_HOST(ext)                                                                                          \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IView*))                                                                         \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IDocument*))                                                                     \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IDocument*, int))                                                                \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IDocument*, bool))                                                               \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IDocument*, const std::wstring&))                                                \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IChildFrame*))                                                                   \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IChildFrame*, QM::SDK::IDocument*))                                              \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IChildFrame*, int&))                                                             \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IChildFrame*, QM::SDK::CCreateContext*, int&))                                   \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IMainFrame*))                                                                    \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IMenu*))                                                                         \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IContextMenu*))                                                                  \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IContextMenuManager*))                                                           \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IToolBar*))                                                                      \
  QM_SIGNAL_PARTS(ext, void(QM::SDK::IPreferenceVariable*))

// The layer's windows and painting (SignalInstancesWindow.cpp).
#define QM_SIGNALS_WINDOW(ext)                                                                                        \
  QM_SIGNAL_PARTS(ext, void(Win::CWnd*))                                                                              \
  QM_SIGNAL_PARTS(ext, void(Win::CWnd*&))                                                                             \
  QM_SIGNAL_PARTS(ext, void(Win::CWnd*, int))                                                                         \
  QM_SIGNAL_PARTS(ext, void(Win::CDC*))                                                                               \
  QM_SIGNAL_SLOT_PARTS(ext, bool(Win::MSG*, Win::CWnd*))                                                              \
  QM_SIGNAL_PARTS(ext, void(Win::MSG*, int&))                                                                         \
  QM_SIGNAL_PARTS(ext, void(const std::wstring&, Win::CCmdUI*))

// The editor's text, the parser's documents and the projects (SignalInstancesText.cpp).
#define QM_SIGNALS_TEXT(ext)                                                                                          \
  QM_SIGNAL_PARTS(ext, void(QM::SyntaxParser::ISynxDocument*))                                                        \
  QM_SIGNAL_PARTS(ext, void(std::shared_ptr<QM::SyntaxParser::ISynxDocument>))                                        \
  QM_SIGNAL_PARTS(ext, void(QM::Projectory::IProjectory*))                                                            \
  QM_SIGNAL_PARTS(ext, void(QM::Projectory::IProjectory*, int&))                                                      \
  QM_SIGNAL_PARTS(ext, void(const QM::Base::SignalParts::TextIterator&, const QM::Base::SignalParts::TextIterator&))  \
  QM_SIGNAL_PARTS(ext, void(const QM::Base::SignalParts::TextIterator&, int))                                         \
  QM_SIGNAL_SLOT_PARTS(ext, int(const std::wstring&, const QM::Base::CTextPoint&))                                    \
  QM_SIGNAL_PARTS(ext, void(std::shared_ptr<QM::Editor::IACItem>))

QM_SIGNALS_PLAIN(extern)
QM_SIGNALS_HOST(extern)
QM_SIGNALS_WINDOW(extern)
QM_SIGNALS_TEXT(extern)
