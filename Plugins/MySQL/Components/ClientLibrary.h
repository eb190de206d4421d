#pragma once
// The MariaDB client library (libmariadb), opened when the first connection object is made rather
// than with the plug-in: a program start that registers no connection never loads it, nor the TLS
// libraries it needs. Each client function named here calls through the opened library; include
// this header instead of <mysql.h>.

#include <mysql.h>

// Every client function the plug-in calls.
#define QM_MYSQL_CLIENT_FUNCTIONS(X)                                                                                \
    X(mysql_options) X(mysql_query) X(mysql_error) X(mysql_errno) X(mysql_close) X(mysql_select_db)                \
    X(mysql_get_ssl_cipher) X(mysql_free_result) X(mysql_thread_init) X(mysql_thread_end) X(mysql_stmt_fetch)     \
    X(mysql_fetch_row) X(mysql_use_result) X(mysql_thread_id) X(mysql_stmt_prepare) X(mysql_stmt_init)            \
    X(mysql_stmt_execute) X(mysql_stmt_close) X(mysql_stmt_bind_result) X(mysql_stmt_bind_param)                  \
    X(mysql_real_query) X(mysql_real_escape_string) X(mysql_real_connect) X(mysql_num_fields) X(mysql_list_tables) \
    X(mysql_list_dbs) X(mysql_server_init) X(mysql_init) X(mysql_get_server_version) X(mysql_get_server_info)     \
    X(mysql_fetch_lengths) X(mysql_fetch_fields) X(mysql_affected_rows) X(mysql_stmt_error) X(mysql_stmt_errno)    \
    X(mysql_stmt_store_result) X(mysql_stmt_free_result) X(mysql_stmt_result_metadata) X(mysql_stmt_param_count)   \
    X(mysql_store_result) X(mysql_num_rows) X(mysql_fetch_field_direct) X(mysql_insert_id)                      \
    X(mysql_real_connect_start) X(mysql_real_connect_cont) X(mysql_get_socket) X(mysql_get_timeout_value_ms)

namespace DbDesk::Client
{

struct SFunctions
{
#define QM_MYSQL_CLIENT_MEMBER(name) decltype(&::name) name = nullptr;
    QM_MYSQL_CLIENT_FUNCTIONS(QM_MYSQL_CLIENT_MEMBER)
#undef QM_MYSQL_CLIENT_MEMBER
};

// Opens the client library once and initialises it; false with the loader's text when it cannot
// be opened or lacks a function (then nothing of it may be called).
bool Load(std::string* pError);
// The opened library's functions, opened on first use (every one null when it cannot be).
const SFunctions& Functions();

} // namespace DbDesk::Client

#ifndef QM_MYSQL_CLIENT_LOADER
#define QM_MYSQL_CLIENT_CALL(name) (::DbDesk::Client::Functions().name)
#define mysql_options QM_MYSQL_CLIENT_CALL(mysql_options)
#define mysql_query QM_MYSQL_CLIENT_CALL(mysql_query)
#define mysql_error QM_MYSQL_CLIENT_CALL(mysql_error)
#define mysql_errno QM_MYSQL_CLIENT_CALL(mysql_errno)
#define mysql_close QM_MYSQL_CLIENT_CALL(mysql_close)
#define mysql_select_db QM_MYSQL_CLIENT_CALL(mysql_select_db)
#define mysql_get_ssl_cipher QM_MYSQL_CLIENT_CALL(mysql_get_ssl_cipher)
#define mysql_free_result QM_MYSQL_CLIENT_CALL(mysql_free_result)
#define mysql_thread_init QM_MYSQL_CLIENT_CALL(mysql_thread_init)
#define mysql_thread_end QM_MYSQL_CLIENT_CALL(mysql_thread_end)
#define mysql_stmt_fetch QM_MYSQL_CLIENT_CALL(mysql_stmt_fetch)
#define mysql_fetch_row QM_MYSQL_CLIENT_CALL(mysql_fetch_row)
#define mysql_use_result QM_MYSQL_CLIENT_CALL(mysql_use_result)
#define mysql_thread_id QM_MYSQL_CLIENT_CALL(mysql_thread_id)
#define mysql_stmt_prepare QM_MYSQL_CLIENT_CALL(mysql_stmt_prepare)
#define mysql_stmt_init QM_MYSQL_CLIENT_CALL(mysql_stmt_init)
#define mysql_stmt_execute QM_MYSQL_CLIENT_CALL(mysql_stmt_execute)
#define mysql_stmt_close QM_MYSQL_CLIENT_CALL(mysql_stmt_close)
#define mysql_stmt_bind_result QM_MYSQL_CLIENT_CALL(mysql_stmt_bind_result)
#define mysql_stmt_bind_param QM_MYSQL_CLIENT_CALL(mysql_stmt_bind_param)
#define mysql_real_query QM_MYSQL_CLIENT_CALL(mysql_real_query)
#define mysql_real_escape_string QM_MYSQL_CLIENT_CALL(mysql_real_escape_string)
#define mysql_real_connect QM_MYSQL_CLIENT_CALL(mysql_real_connect)
#define mysql_num_fields QM_MYSQL_CLIENT_CALL(mysql_num_fields)
#define mysql_list_tables QM_MYSQL_CLIENT_CALL(mysql_list_tables)
#define mysql_list_dbs QM_MYSQL_CLIENT_CALL(mysql_list_dbs)
#define mysql_server_init QM_MYSQL_CLIENT_CALL(mysql_server_init)
#define mysql_init QM_MYSQL_CLIENT_CALL(mysql_init)
#define mysql_get_server_version QM_MYSQL_CLIENT_CALL(mysql_get_server_version)
#define mysql_get_server_info QM_MYSQL_CLIENT_CALL(mysql_get_server_info)
#define mysql_fetch_lengths QM_MYSQL_CLIENT_CALL(mysql_fetch_lengths)
#define mysql_fetch_fields QM_MYSQL_CLIENT_CALL(mysql_fetch_fields)
#define mysql_affected_rows QM_MYSQL_CLIENT_CALL(mysql_affected_rows)
#define mysql_stmt_error QM_MYSQL_CLIENT_CALL(mysql_stmt_error)
#define mysql_stmt_errno QM_MYSQL_CLIENT_CALL(mysql_stmt_errno)
#define mysql_stmt_store_result QM_MYSQL_CLIENT_CALL(mysql_stmt_store_result)
#define mysql_stmt_free_result QM_MYSQL_CLIENT_CALL(mysql_stmt_free_result)
#define mysql_stmt_result_metadata QM_MYSQL_CLIENT_CALL(mysql_stmt_result_metadata)
#define mysql_stmt_param_count QM_MYSQL_CLIENT_CALL(mysql_stmt_param_count)
#define mysql_store_result QM_MYSQL_CLIENT_CALL(mysql_store_result)
#define mysql_num_rows QM_MYSQL_CLIENT_CALL(mysql_num_rows)
#define mysql_fetch_field_direct QM_MYSQL_CLIENT_CALL(mysql_fetch_field_direct)
#define mysql_insert_id QM_MYSQL_CLIENT_CALL(mysql_insert_id)
#define mysql_real_connect_start QM_MYSQL_CLIENT_CALL(mysql_real_connect_start)
#define mysql_real_connect_cont QM_MYSQL_CLIENT_CALL(mysql_real_connect_cont)
#define mysql_get_socket QM_MYSQL_CLIENT_CALL(mysql_get_socket)
#define mysql_get_timeout_value_ms QM_MYSQL_CLIENT_CALL(mysql_get_timeout_value_ms)
#endif
