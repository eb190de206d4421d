#pragma once
// PCRE2's functions for 32-bit code units (the wide texts here), reached through libpcre2-32
// opened at the first expression compiled instead of at the program's start: a start compiles
// none, and linked at load time the library cost every start its loading, its relocations and
// some 90 KB of its pages.
//
// Include this instead of <pcre2.h>. It takes PCRE2's declarations as they are (32-bit code
// units unless the file chose a width first) and then makes each 32-bit function's name (and so
// the width-free name of a 32-bit file) call through the table below, so that the code using
// PCRE2 reads as PCRE2's own documentation writes it. The 8-bit library stays linked: the
// system's own libraries load it at every start anyway.

#ifndef PCRE2_CODE_UNIT_WIDTH
#define PCRE2_CODE_UNIT_WIDTH 32
#endif
#include <pcre2.h>

namespace QM::Pcre2
{

// Every 32-bit function of PCRE2 the program calls.
#define QM_PCRE2_FUNCTIONS(X)                                                                       \
    X(pcre2_code_free_32)                                                                          \
    X(pcre2_compile_32)                                                                            \
    X(pcre2_compile_context_create_32)                                                             \
    X(pcre2_compile_context_free_32)                                                               \
    X(pcre2_get_error_message_32)                                                                  \
    X(pcre2_get_ovector_count_32)                                                                  \
    X(pcre2_get_ovector_pointer_32)                                                                \
    X(pcre2_jit_compile_32)                                                                        \
    X(pcre2_jit_stack_assign_32)                                                                   \
    X(pcre2_jit_stack_create_32)                                                                   \
    X(pcre2_jit_stack_free_32)                                                                     \
    X(pcre2_match_32)                                                                              \
    X(pcre2_match_context_create_32)                                                               \
    X(pcre2_match_context_free_32)                                                                 \
    X(pcre2_match_data_create_from_pattern_32)                                                     \
    X(pcre2_match_data_free_32)                                                                    \
    X(pcre2_pattern_info_32)                                                                       \
    X(pcre2_set_match_limit_32)                                                                    \
    X(pcre2_set_newline_32)                                                                        \
    X(pcre2_set_offset_limit_32)                                                                   \
    X(pcre2_substring_number_from_name_32)

struct SPcre2
{
#define QM_PCRE2_MEMBER(name) decltype(&::name) name = nullptr;
    QM_PCRE2_FUNCTIONS(QM_PCRE2_MEMBER)
#undef QM_PCRE2_MEMBER
};

// The table, the library opened and every function found at the first call (any thread);
// std::runtime_error when the system lacks the library or one of the functions.
const SPcre2& Api();

} // namespace QM::Pcre2

#ifndef QM_PCRE2_API_TABLE
// A name does not expand again inside its own expansion: these reach the table's members.
#define QM_PCRE2_REDIRECT(name) (::QM::Pcre2::Api().name)
#define pcre2_code_free_32 QM_PCRE2_REDIRECT(pcre2_code_free_32)
#define pcre2_compile_32 QM_PCRE2_REDIRECT(pcre2_compile_32)
#define pcre2_compile_context_create_32 QM_PCRE2_REDIRECT(pcre2_compile_context_create_32)
#define pcre2_compile_context_free_32 QM_PCRE2_REDIRECT(pcre2_compile_context_free_32)
#define pcre2_get_error_message_32 QM_PCRE2_REDIRECT(pcre2_get_error_message_32)
#define pcre2_get_ovector_count_32 QM_PCRE2_REDIRECT(pcre2_get_ovector_count_32)
#define pcre2_get_ovector_pointer_32 QM_PCRE2_REDIRECT(pcre2_get_ovector_pointer_32)
#define pcre2_jit_compile_32 QM_PCRE2_REDIRECT(pcre2_jit_compile_32)
#define pcre2_jit_stack_assign_32 QM_PCRE2_REDIRECT(pcre2_jit_stack_assign_32)
#define pcre2_jit_stack_create_32 QM_PCRE2_REDIRECT(pcre2_jit_stack_create_32)
#define pcre2_jit_stack_free_32 QM_PCRE2_REDIRECT(pcre2_jit_stack_free_32)
#define pcre2_match_32 QM_PCRE2_REDIRECT(pcre2_match_32)
#define pcre2_match_context_create_32 QM_PCRE2_REDIRECT(pcre2_match_context_create_32)
#define pcre2_match_context_free_32 QM_PCRE2_REDIRECT(pcre2_match_context_free_32)
#define pcre2_match_data_create_from_pattern_32 QM_PCRE2_REDIRECT(pcre2_match_data_create_from_pattern_32)
#define pcre2_match_data_free_32 QM_PCRE2_REDIRECT(pcre2_match_data_free_32)
#define pcre2_pattern_info_32 QM_PCRE2_REDIRECT(pcre2_pattern_info_32)
#define pcre2_set_match_limit_32 QM_PCRE2_REDIRECT(pcre2_set_match_limit_32)
#define pcre2_set_newline_32 QM_PCRE2_REDIRECT(pcre2_set_newline_32)
#define pcre2_set_offset_limit_32 QM_PCRE2_REDIRECT(pcre2_set_offset_limit_32)
#define pcre2_substring_number_from_name_32 QM_PCRE2_REDIRECT(pcre2_substring_number_from_name_32)
#endif
