#!/usr/bin/env python3
"""Writes the PHP completion tables Data/php_ac.xml and Data/phpdoc_ac.xml.

php_ac.xml is asked of php-cli 8.2 itself (Debian php8.2-cli) through PHP's Reflection
(tools/data/php_reflection.php): the internal classes and interfaces with their parents,
public and protected properties with their types, class constants and methods; the internal
functions with their parameters, defaults and return types (tentative ones included); the
global constants by extension. The keys of $_SERVER are those php-cli's own web server
(php -S) fills for a GET and a POST request on loopback, plus the meta-variables of RFC 3875
(CGI/1.1). The allowed values of parameters (the flag elements) come from
our own table FLAGS below, (function, parameter position) -> constant names or prefixes,
expanded from get_defined_constants(true) and the class constants Reflection reports.
Reflection has no doc comments for internal functions, so each description is made from the
signature, the extension and the version of the php-cli that was asked.

phpdoc_ac.xml: the standard tag map of phpDocumentor's ReflectionDocBlock (Debian
php-phpdocumentor-reflection-docblock 5.3.0, StandardTagFactory::$tagHandlerMappings), read
through Reflection, the names written without "@".

The extensions beyond those php8.2-cli brings, and the doc-block library, are generator inputs
only; unpack their Debian packages into one folder (nothing is installed):
    apt-get download php8.2-xml php8.2-mbstring php8.2-curl php8.2-mysql php8.2-intl \\
        php8.2-gd php8.2-zip php8.2-sqlite3 php8.2-bcmath libzip4 php-phpdocumentor-reflection-docblock
    for d in *.deb; do dpkg-deb -x "$d" unpacked; done
    tools/data/gen_php_tables.py unpacked        # writes into Data/ of this tree
php-cli refuses an extension built for another PHP release; the generator stops when one did
not load.
"""
import glob
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from deftable_xml import Table, require_package  # noqa: E402
from gen_keywords import ROOT, php_output  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))

# Extensions to load from the unpacked packages, in an order that satisfies their dependencies
# (mysqlnd before mysqli and pdo_mysql, the XML parsers before the XSL one).
EXTENSIONS = ['mysqlnd', 'mysqli', 'pdo_mysql', 'pdo_sqlite', 'sqlite3', 'dom', 'simplexml', 'xml',
              'xmlreader', 'xmlwriter', 'xsl', 'mbstring', 'intl', 'bcmath', 'zip', 'curl', 'gd']

# The CGI/1.1 meta-variables of RFC 3875, section 4.1.
RFC3875 = ['AUTH_TYPE', 'CONTENT_LENGTH', 'CONTENT_TYPE', 'GATEWAY_INTERFACE', 'PATH_INFO',
           'PATH_TRANSLATED', 'QUERY_STRING', 'REMOTE_ADDR', 'REMOTE_HOST', 'REMOTE_IDENT',
           'REMOTE_USER', 'REQUEST_METHOD', 'SCRIPT_NAME', 'SERVER_NAME', 'SERVER_PORT',
           'SERVER_PROTOCOL', 'SERVER_SOFTWARE']

# The headers a browser commonly sends, and those scripts commonly test, so that their
# HTTP_* keys appear; the values are placeholders.
REQUEST_HEADERS = {
    'User-Agent': 'probe', 'Accept': 'text/html', 'Accept-Language': 'en',
    'Accept-Encoding': 'identity', 'Accept-Charset': 'utf-8', 'Referer': 'http://localhost/',
    'Cookie': 'a=b', 'Cache-Control': 'no-cache', 'If-Modified-Since': 'Thu, 01 Jan 1970 00:00:00 GMT',
    'If-None-Match': '"x"', 'Origin': 'http://localhost', 'X-Requested-With': 'XMLHttpRequest',
    'X-Forwarded-For': '127.0.0.1', 'Authorization': 'Basic dXNlcjpwYXNz',
}

# The predefined variables (without "$", the way the array-key completion names an array),
# their types, and where their keys come from.
SUPERGLOBALS = [('GLOBALS', 'array'), ('_SERVER', 'array'), ('_GET', 'array'), ('_POST', 'array'),
                ('_FILES', 'array'), ('_COOKIE', 'array'), ('_SESSION', 'array'),
                ('_REQUEST', 'array'), ('_ENV', 'array'), ('argc', 'int'), ('argv', 'array'),
                ('http_response_header', 'array')]

# Allowed values of parameters: "function#position" (position from 0; "Class::method#n" for a
# method) -> the constants it takes. A word ending in "*" is a prefix, a "*" inside a word
# stands for any text ("OPENSSL_*_PADDING"), "!" in front excludes, "Class::*" and
# "Class::PREFIX*" are constants the class declares. The table is ours, written from what each
# parameter means; the names are expanded from what php-cli reports, every word must match at
# least one constant and every entry must name a parameter that exists.
FLAGS = {
    'json_encode#1': 'JSON_HEX_* JSON_PRETTY_PRINT JSON_UNESCAPED_* JSON_NUMERIC_CHECK JSON_FORCE_OBJECT '
                     'JSON_PRESERVE_ZERO_FRACTION JSON_PARTIAL_OUTPUT_ON_ERROR JSON_INVALID_UTF8_* JSON_THROW_ON_ERROR',
    'json_decode#3': 'JSON_BIGINT_AS_STRING JSON_OBJECT_AS_ARRAY JSON_INVALID_UTF8_* JSON_THROW_ON_ERROR',
    'htmlspecialchars#1': 'ENT_*', 'htmlspecialchars_decode#1': 'ENT_*', 'htmlentities#1': 'ENT_*',
    'html_entity_decode#1': 'ENT_*', 'get_html_translation_table#0': 'HTML_*',
    'get_html_translation_table#1': 'ENT_*',
    'preg_split#3': 'PREG_SPLIT_*', 'preg_match#3': 'PREG_OFFSET_CAPTURE PREG_UNMATCHED_AS_NULL',
    'preg_match_all#3': 'PREG_PATTERN_ORDER PREG_SET_ORDER PREG_OFFSET_CAPTURE PREG_UNMATCHED_AS_NULL',
    'preg_replace_callback#5': 'PREG_OFFSET_CAPTURE PREG_UNMATCHED_AS_NULL',
    'preg_replace_callback_array#4': 'PREG_OFFSET_CAPTURE PREG_UNMATCHED_AS_NULL',
    'preg_grep#2': 'PREG_GREP_INVERT',
    'sort#1': 'SORT_* !SORT_ASC !SORT_DESC', 'rsort#1': 'SORT_* !SORT_ASC !SORT_DESC',
    'asort#1': 'SORT_* !SORT_ASC !SORT_DESC', 'arsort#1': 'SORT_* !SORT_ASC !SORT_DESC',
    'ksort#1': 'SORT_* !SORT_ASC !SORT_DESC', 'krsort#1': 'SORT_* !SORT_ASC !SORT_DESC',
    'array_unique#1': 'SORT_REGULAR SORT_NUMERIC SORT_STRING SORT_LOCALE_STRING',
    'array_multisort#1': 'SORT_*', 'array_filter#2': 'ARRAY_FILTER_USE_*',
    'array_change_key_case#1': 'CASE_*', 'count#1': 'COUNT_*', 'sizeof#1': 'COUNT_*',
    'extract#1': 'EXTR_*', 'error_reporting#0': 'E_*', 'set_error_handler#1': 'E_*',
    'trigger_error#1': 'E_USER_*', 'user_error#1': 'E_USER_*',
    'debug_backtrace#0': 'DEBUG_BACKTRACE_*', 'debug_print_backtrace#0': 'DEBUG_BACKTRACE_*',
    'str_pad#3': 'STR_PAD_*', 'pathinfo#1': 'PATHINFO_*', 'round#2': 'PHP_ROUND_*',
    'file#1': 'FILE_USE_INCLUDE_PATH FILE_IGNORE_NEW_LINES FILE_SKIP_EMPTY_LINES',
    'file_put_contents#2': 'FILE_USE_INCLUDE_PATH FILE_APPEND LOCK_EX', 'flock#1': 'LOCK_*',
    'fseek#2': 'SEEK_*', 'glob#1': 'GLOB_*', 'fnmatch#2': 'FNM_*', 'scandir#1': 'SCANDIR_*',
    'parse_url#1': 'PHP_URL_*', 'http_build_query#3': 'PHP_QUERY_*',
    'ob_start#2': 'PHP_OUTPUT_HANDLER_STDFLAGS PHP_OUTPUT_HANDLER_CLEANABLE PHP_OUTPUT_HANDLER_FLUSHABLE '
                  'PHP_OUTPUT_HANDLER_REMOVABLE',
    'setlocale#0': 'LC_*', 'date#0': 'DATE_*', 'gmdate#0': 'DATE_*', 'date_format#1': 'DATE_*',
    'DateTime::format#0': 'DateTimeInterface::*', 'DateTimeImmutable::format#0': 'DateTimeInterface::*',
    'DateTime::createFromFormat#0': 'DateTimeInterface::*',
    'DateTimeImmutable::createFromFormat#0': 'DateTimeInterface::*',
    'DateTimeZone::listIdentifiers#0': 'DateTimeZone::*', 'timezone_identifiers_list#0': 'DateTimeZone::*',
    'filter_var#1': 'FILTER_VALIDATE_* FILTER_SANITIZE_* FILTER_UNSAFE_RAW FILTER_DEFAULT FILTER_CALLBACK',
    'filter_var#2': 'FILTER_FLAG_* FILTER_NULL_ON_FAILURE FILTER_REQUIRE_* FILTER_FORCE_ARRAY',
    'filter_input#0': 'INPUT_*',
    'filter_input#2': 'FILTER_VALIDATE_* FILTER_SANITIZE_* FILTER_UNSAFE_RAW FILTER_DEFAULT FILTER_CALLBACK',
    'filter_input#3': 'FILTER_FLAG_* FILTER_NULL_ON_FAILURE FILTER_REQUIRE_* FILTER_FORCE_ARRAY',
    'filter_has_var#0': 'INPUT_*', 'filter_input_array#0': 'INPUT_*',
    'password_hash#1': 'PASSWORD_DEFAULT PASSWORD_BCRYPT PASSWORD_ARGON2I PASSWORD_ARGON2ID',
    'password_needs_rehash#1': 'PASSWORD_DEFAULT PASSWORD_BCRYPT PASSWORD_ARGON2I PASSWORD_ARGON2ID',
    'openssl_encrypt#3': 'OPENSSL_RAW_DATA OPENSSL_ZERO_PADDING',
    'openssl_decrypt#3': 'OPENSSL_RAW_DATA OPENSSL_ZERO_PADDING',
    'mb_convert_case#1': 'MB_CASE_*', 'mt_srand#1': 'MT_RAND_*',
    'phpinfo#0': 'INFO_*', 'phpcredits#0': 'CREDITS_*', 'assert_options#0': 'ASSERT_*',
    'token_get_all#1': 'TOKEN_PARSE', 'PhpToken::tokenize#1': 'TOKEN_PARSE',
    'dns_get_record#1': 'DNS_*',
    'openlog#1': 'LOG_PID LOG_CONS LOG_NDELAY LOG_ODELAY LOG_NOWAIT LOG_PERROR',
    'openlog#2': 'LOG_AUTH LOG_AUTHPRIV LOG_CRON LOG_DAEMON LOG_KERN LOG_LOCAL* LOG_LPR LOG_MAIL LOG_NEWS '
                 'LOG_SYSLOG LOG_USER LOG_UUCP',
    'syslog#0': 'LOG_EMERG LOG_ALERT LOG_CRIT LOG_ERR LOG_WARNING LOG_NOTICE LOG_INFO LOG_DEBUG',
    'stream_socket_client#4': 'STREAM_CLIENT_*', 'stream_socket_server#3': 'STREAM_SERVER_*',
    'stream_socket_shutdown#1': 'STREAM_SHUT_*',
    'socket_create#0': 'AF_*', 'socket_create#1': 'SOCK_*', 'socket_create#2': 'SOL_TCP SOL_UDP',
    'pcntl_signal#0': 'SIG* !SIG_*', 'pcntl_signal#1': 'SIG_IGN SIG_DFL', 'posix_kill#1': 'SIG* !SIG_*',
    'posix_access#1': 'POSIX_F_OK POSIX_R_OK POSIX_W_OK POSIX_X_OK',
    'cal_days_in_month#0': 'CAL_GREGORIAN CAL_JULIAN CAL_JEWISH CAL_FRENCH', 'easter_days#1': 'CAL_EASTER_*',
    'easter_date#1': 'CAL_EASTER_*',
    'ftp_get#3': 'FTP_ASCII FTP_BINARY', 'ftp_put#3': 'FTP_ASCII FTP_BINARY',
    'ftp_fget#3': 'FTP_ASCII FTP_BINARY', 'ftp_fput#3': 'FTP_ASCII FTP_BINARY',
    'ftp_set_option#1': 'FTP_TIMEOUT_SEC FTP_AUTOSEEK FTP_USEPASVADDRESS',
    'finfo_open#0': 'FILEINFO_*', 'finfo::__construct#0': 'FILEINFO_*',
    'curl_setopt#1': 'CURLOPT_*', 'curl_getinfo#1': 'CURLINFO_*', 'curl_multi_setopt#1': 'CURLMOPT_*',
    'curl_share_setopt#1': 'CURLSHOPT_*',
    'image_type_to_mime_type#0': 'IMAGETYPE_*', 'image_type_to_extension#0': 'IMAGETYPE_*',
    'imagefilter#1': 'IMG_FILTER_*', 'imageflip#1': 'IMG_FLIP_*', 'imagecropauto#1': 'IMG_CROP_*',
    'imagefilledarc#8': 'IMG_ARC_*',
    'simplexml_load_string#2': 'LIBXML_*', 'simplexml_load_file#2': 'LIBXML_*',
    'DOMDocument::load#1': 'LIBXML_*', 'DOMDocument::loadXML#1': 'LIBXML_*',
    'DOMDocument::loadHTML#1': 'LIBXML_*', 'DOMDocument::loadHTMLFile#1': 'LIBXML_*',
    'DOMDocument::saveXML#1': 'LIBXML_NOEMPTYTAG',
    'mysqli_fetch_array#1': 'MYSQLI_ASSOC MYSQLI_NUM MYSQLI_BOTH',
    'mysqli_fetch_all#1': 'MYSQLI_ASSOC MYSQLI_NUM MYSQLI_BOTH',
    'mysqli_result::fetch_array#0': 'MYSQLI_ASSOC MYSQLI_NUM MYSQLI_BOTH',
    'mysqli_result::fetch_all#0': 'MYSQLI_ASSOC MYSQLI_NUM MYSQLI_BOTH',
    'mysqli_report#0': 'MYSQLI_REPORT_*',
    'mysqli_options#1': 'MYSQLI_OPT_* MYSQLI_INIT_COMMAND MYSQLI_READ_DEFAULT_*',
    'mysqli::options#0': 'MYSQLI_OPT_* MYSQLI_INIT_COMMAND MYSQLI_READ_DEFAULT_*',
    'mysqli_begin_transaction#1': 'MYSQLI_TRANS_START_*', 'mysqli::begin_transaction#0': 'MYSQLI_TRANS_START_*',
    'PDO::setAttribute#0': 'PDO::ATTR_*', 'PDO::getAttribute#0': 'PDO::ATTR_*',
    'PDO::setAttribute#1': 'PDO::ERRMODE_* PDO::CASE_* PDO::NULL_* PDO::FETCH_*',
    'PDO::query#1': 'PDO::FETCH_*', 'PDO::quote#1': 'PDO::PARAM_*',
    'PDOStatement::fetch#0': 'PDO::FETCH_* !PDO::FETCH_ORI_*', 'PDOStatement::fetch#1': 'PDO::FETCH_ORI_*',
    'PDOStatement::fetchAll#0': 'PDO::FETCH_* !PDO::FETCH_ORI_*',
    'PDOStatement::setFetchMode#0': 'PDO::FETCH_* !PDO::FETCH_ORI_*',
    'PDOStatement::bindValue#2': 'PDO::PARAM_*', 'PDOStatement::bindParam#2': 'PDO::PARAM_*',
    'PDOStatement::bindColumn#2': 'PDO::PARAM_*',
    'SQLite3::__construct#1': 'SQLITE3_OPEN_*', 'SQLite3::open#1': 'SQLITE3_OPEN_*',
    'SQLite3Result::fetchArray#0': 'SQLITE3_ASSOC SQLITE3_NUM SQLITE3_BOTH',
    'SQLite3Stmt::bindValue#2': 'SQLITE3_INTEGER SQLITE3_FLOAT SQLITE3_TEXT SQLITE3_BLOB SQLITE3_NULL',
    'SQLite3Stmt::bindParam#2': 'SQLITE3_INTEGER SQLITE3_FLOAT SQLITE3_TEXT SQLITE3_BLOB SQLITE3_NULL',
    'ZipArchive::open#1': 'ZipArchive::CREATE ZipArchive::EXCL ZipArchive::CHECKCONS ZipArchive::OVERWRITE '
                          'ZipArchive::RDONLY',
    'RecursiveIteratorIterator::__construct#1': 'RecursiveIteratorIterator::*',
    'FilesystemIterator::__construct#1': 'FilesystemIterator::*',
    'FilesystemIterator::setFlags#0': 'FilesystemIterator::*',
    'RecursiveDirectoryIterator::__construct#1': 'FilesystemIterator::*',
    'ArrayObject::__construct#1': 'ArrayObject::*', 'ArrayObject::setFlags#0': 'ArrayObject::*',
    'ArrayIterator::__construct#1': 'ArrayIterator::*', 'ArrayIterator::setFlags#0': 'ArrayIterator::*',
    'SplFileObject::setFlags#0': 'SplFileObject::*',
    'SplDoublyLinkedList::setIteratorMode#0': 'SplDoublyLinkedList::IT_*',
    'ReflectionClass::getMethods#0': 'ReflectionMethod::IS_*',
    'ReflectionClass::getProperties#0': 'ReflectionProperty::IS_*',
    'ReflectionClass::getReflectionConstants#0': 'ReflectionClassConstant::IS_*',
    'ReflectionClass::getAttributes#1': 'ReflectionAttribute::IS_INSTANCEOF',
    'ArrayObject::asort#0': 'SORT_* !SORT_ASC !SORT_DESC', 'ArrayObject::ksort#0': 'SORT_* !SORT_ASC !SORT_DESC',
    'ArrayIterator::asort#0': 'SORT_* !SORT_ASC !SORT_DESC', 'ArrayIterator::ksort#0': 'SORT_* !SORT_ASC !SORT_DESC',
    'Collator::sort#1': 'Collator::SORT_*', 'Collator::asort#1': 'Collator::SORT_*',
    'collator_sort#2': 'Collator::SORT_*', 'collator_asort#2': 'Collator::SORT_*',
    'gzcompress#2': 'ZLIB_ENCODING_*', 'gzdeflate#2': 'ZLIB_ENCODING_*', 'gzencode#2': 'ZLIB_ENCODING_*',
    'zlib_encode#1': 'ZLIB_ENCODING_*', 'deflate_init#0': 'ZLIB_ENCODING_*',
    'deflate_add#2': 'ZLIB_NO_FLUSH ZLIB_PARTIAL_FLUSH ZLIB_SYNC_FLUSH ZLIB_FULL_FLUSH ZLIB_BLOCK ZLIB_FINISH',
    'parse_ini_file#2': 'INI_SCANNER_*', 'parse_ini_string#2': 'INI_SCANNER_*',
    'mysqli_query#2': 'MYSQLI_STORE_RESULT MYSQLI_USE_RESULT MYSQLI_ASYNC',
    'mysqli::query#1': 'MYSQLI_STORE_RESULT MYSQLI_USE_RESULT MYSQLI_ASYNC',
    'ZipArchive::addFromString#2': 'ZipArchive::FL_*', 'ZipArchive::addFile#4': 'ZipArchive::FL_*',
    'Attribute::__construct#0': 'Attribute::TARGET_* Attribute::IS_REPEATABLE',
    'MultipleIterator::__construct#0': 'MultipleIterator::MIT_*',
    'MultipleIterator::setFlags#0': 'MultipleIterator::MIT_*',
    'CachingIterator::__construct#1': 'CachingIterator::*',
    'RegexIterator::__construct#2': 'RegexIterator::MATCH RegexIterator::GET_MATCH RegexIterator::ALL_MATCHES '
                                    'RegexIterator::SPLIT RegexIterator::REPLACE',
    'RegexIterator::__construct#3': 'RegexIterator::USE_KEY RegexIterator::INVERT_MATCH',
    'SQLite3::openBlob#4': 'SQLITE3_OPEN_*',
    'openssl_sign#3': 'OPENSSL_ALGO_*', 'openssl_verify#3': 'OPENSSL_ALGO_*',
    'openssl_private_encrypt#3': 'OPENSSL_*_PADDING', 'openssl_private_decrypt#3': 'OPENSSL_*_PADDING',
    'openssl_public_encrypt#3': 'OPENSSL_*_PADDING', 'openssl_public_decrypt#3': 'OPENSSL_*_PADDING',
    'ErrorException::__construct#2': 'E_*',
    'jddayofweek#1': 'CAL_DOW_*', 'date_sunrise#1': 'SUNFUNCS_RET_*', 'date_sunset#1': 'SUNFUNCS_RET_*',
    'grapheme_extract#2': 'GRAPHEME_EXTR_*', 'idn_to_ascii#1': 'IDNA_*', 'idn_to_utf8#1': 'IDNA_*',
    'pcntl_getpriority#1': 'PRIO_*', 'pcntl_setpriority#2': 'PRIO_*',
    'openssl_pkcs7_sign#5': 'PKCS7_*', 'openssl_pkcs7_encrypt#4': 'PKCS7_*',
}


def unpacked_paths(unpacked):
    ext_dirs = glob.glob(os.path.join(unpacked, 'usr', 'lib', 'php', '2*'))
    if len(ext_dirs) != 1:
        sys.exit('no PHP extension folder in %s/usr/lib/php' % unpacked)
    lib_dirs = glob.glob(os.path.join(unpacked, 'usr', 'lib', '*-linux-gnu'))
    return ext_dirs[0], lib_dirs


def php_setup(unpacked):
    """The php-cli arguments and environment that load the unpacked extensions."""
    ext_dir, lib_dirs = unpacked_paths(unpacked)
    args = []
    for e in EXTENSIONS:
        so = os.path.join(ext_dir, e + '.so')
        if not os.path.exists(so):
            sys.exit('missing extension ' + so)
        args += ['-d', 'extension=' + so]
    env = dict(os.environ)
    if lib_dirs:
        env['LD_LIBRARY_PATH'] = os.pathsep.join(lib_dirs + [env.get('LD_LIBRARY_PATH', '')])
    return args, env


def reflect(args, env):
    code = open(os.path.join(HERE, 'php_reflection.php'), encoding='utf-8').read()
    data = json.loads(php_output(code, args, env))
    missing = [e for e in EXTENSIONS if e not in data['extensions']]
    if missing:
        sys.exit('php-cli did not load: ' + ', '.join(missing))
    return data


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def server_keys():
    """The keys of $_SERVER that php -S fills for a GET with a path after the script and a
    query, and for a form POST, in the order the server gives them."""
    with tempfile.TemporaryDirectory() as docroot:
        with open(os.path.join(docroot, 'index.php'), 'w') as f:
            f.write('<?php echo json_encode(array_keys($_SERVER));\n')
        port = free_port()
        # No ini file and an empty environment: nothing of this machine reaches the keys.
        server = subprocess.Popen([shutil.which('php'), '-n', '-S', '127.0.0.1:%d' % port, '-t', docroot],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env={})
        try:
            base = 'http://127.0.0.1:%d/index.php' % port
            keys = []
            for attempt in range(50):
                try:
                    urllib.request.urlopen(base, timeout=2).read()
                    break
                except OSError:
                    time.sleep(0.1)
            else:
                sys.exit('php -S did not answer on port %d' % port)
            requests = [urllib.request.Request(base + '/extra/path?x=1', headers=REQUEST_HEADERS),
                        urllib.request.Request(base, data=b'a=1', headers=REQUEST_HEADERS)]
            for req in requests:
                for k in json.loads(urllib.request.urlopen(req, timeout=5).read()):
                    if k not in keys:
                        keys.append(k)
        finally:
            server.terminate()
            server.wait()
    for k in ('REQUEST_URI', 'PHP_SELF', 'SCRIPT_FILENAME', 'HTTP_HOST', 'CONTENT_TYPE'):
        if k not in keys:
            sys.exit('php -S gave no %s: %s' % (k, keys))
    return keys + [k for k in RFC3875 if k not in keys]


def expand_flags(data):
    """FLAGS with every word expanded to constant names, keyed by (class or '', function, position)."""
    globals_ = [c['name'] for c in data['constants']]
    class_consts = {c['name']: [k['name'] for k in c['constants']] for c in data['classes']}

    def names_for(word):
        if '::' in word:
            cls, pat = word.split('::', 1)
            pool = ['%s::%s' % (cls, n) for n in class_consts.get(cls, [])]
            pat = cls + '::' + pat
        else:
            pool = globals_
            pat = word
        if '*' in pat:
            rx = re.compile(re.escape(pat).replace(r'\*', '.*') + '$')
            return [n for n in pool if rx.match(n)]
        return [n for n in pool if n == pat]

    out = {}
    params = {('', f['name']): f['params'] for f in data['functions']}
    params.update({(c['name'], m['name']): m['params'] for c in data['classes'] for m in c['methods']})
    for key, words in FLAGS.items():
        func, pos = key.rsplit('#', 1)
        cls, _, name = func.rpartition('::')
        values, excluded = [], set()
        for w in words.split():
            found = names_for(w.lstrip('!'))
            if not found:
                sys.exit('%s: "%s" matches no constant' % (key, w))
            if w.startswith('!'):
                excluded.update(found)
            else:
                values += [n for n in found if n not in values]
        values = [v for v in values if v not in excluded]
        out[(cls, name, int(pos))] = values
        # A default written as constants names the family of its parameter: those constants
        # must be among the values, and no other parameter's default may be the one they fit.
        for i, p in enumerate(params.get((cls, name), [])):
            default = p['default'] or ''
            named = re.findall(r'[A-Za-z_]\w*(?:::\w+)?', default)
            if i == int(pos) and re.match(r'^[A-Z][\w:| ]*$', default) and not set(named) <= set(values):
                sys.exit('%s: the default %s is not among the values' % (key, default))
            if i != int(pos) and set(named) & set(values):
                sys.exit('%s: the values fit the default of parameter %d' % (key, i))
    return out


def param_text(p):
    prefix = ('&' if p['byref'] else '') + ('...' if p['variadic'] else '')
    return prefix + '$' + p['name']


def signature(name, f, modifiers=()):
    parts = []
    for p in f['params']:
        s = (p['type'] + ' ' if p['type'] else '') + param_text(p)
        if p['default'] not in (None, ''):
            s += ' = ' + p['default']
        elif p['optional'] and not p['variadic']:
            s += ' = ?'
        parts.append(s)
    head = ' '.join(list(modifiers) + [name])
    return head + '(' + ', '.join(parts) + ')' + (': ' + f['return'] if f['return'] else '')


def plural(n, word):
    return '%d %s%s' % (n, word, '' if n == 1 else 's')


def description(kind, f, owner=None):
    """A sentence about a function made from what Reflection tells."""
    total = len(f['params'])
    if any(p['variadic'] for p in f['params']):
        takes = 'at least ' + plural(f['required'], 'argument') if f['required'] else 'any number of arguments'
    elif total == 0:
        takes = 'no arguments'
    elif f['required'] == total:
        takes = plural(total, 'argument')
    else:
        takes = '%d to %s' % (f['required'], plural(total, 'argument'))
    where = ('the %s extension' % f['ext']) if f['ext'] else 'PHP'
    text = ('%s of %s' % (kind.capitalize(), owner) if owner else 'Built-in %s of %s' % (kind, where))
    text += '; takes %s' % takes
    if f['return']:
        text += '; returns %s%s' % ('a reference to ' if f['byref_return'] else '', f['return'])
    text += '.'
    byref = ['$' + p['name'] for p in f['params'] if p['byref']]
    if byref:
        text += ' Writes to %s, passed by reference.' % ', '.join(byref)
    if f['tentative']:
        text += ' The return type is tentative: a subclass may still declare another.'
    if f['deprecated']:
        text += ' Deprecated.'
    return text


def param_descr(p):
    if p['variadic']:
        return 'any number of values'
    notes = []
    if p['optional']:
        notes.append('optional' + (', default ' + p['default'] if p['default'] else ''))
    if p['byref']:
        notes.append('passed by reference')
    return '; '.join(notes)


# Return types PHP's own stubs document beyond what Reflection reports: php-src's
# Zend/zend_enum.stub.php gives UnitEnum::cases() "@return static[]" over its declared "array", the
# list of the enumeration's cases that foreach takes each case out of. The signature and the
# description keep the declared type.
DOC_RETURNS = {('UnitEnum', 'cases'): 'static[]'}


def write_function(t, name, f, version, flags, cls='', modifiers=()):
    # A static method is marked, so the list after "Class::" can offer it ("DateTime::createFromFormat").
    returns = DOC_RETURNS.get((cls, f['name']), f['return'])
    t.open('function', ('name', f['name']), ('return', returns), ('static', 'yes' if 'static' in modifiers else ''))
    owner = None
    kind = 'function'
    if cls:
        kind = ('static method' if 'static' in modifiers else 'method')
        owner = cls + ((' (the %s extension)' % f['ext']) if f['ext'] else '')
    t.empty('description', ('def', signature(name, f, modifiers)), ('ver', version),
            ('descr', description(kind, f, owner)), ('ret', f['return']))
    for i, p in enumerate(f['params']):
        values = flags.get((cls, f['name'], i), [])
        attrs = (('name', param_text(p)), ('type', p['type']), ('descr', param_descr(p)))
        if values:
            t.open('param', *attrs)
            for v in values:
                t.empty('flag', ('name', v))
            t.close('param')
        else:
            t.empty('param', *attrs)
    t.close('function')


def write_php_ac(data, keys, path):
    flags = expand_flags(data)
    used = set()
    release = 'PHP ' + data['php']

    def ver(ext):
        return release + (', ext/' + ext if ext else '')

    t = Table('gen_php_tables.py')
    t.comment('Built-in classes and interfaces of %s' % release)
    for c in data['classes']:
        t.open('class', ('name', c['name']))
        for p in c['parents']:
            t.empty('parent', ('name', p))
        for p in c['properties']:
            t.empty('property', ('name', p['name']), ('type', p['type']))
        for k in c['constants']:
            t.empty('const', ('name', k['name']))
        for m in c['methods']:
            used.update((c['name'], m['name'], i) for i in range(len(m['params'])))
            mods = [x for x in m['modifiers'] if x in ('public', 'protected', 'static', 'abstract', 'final')]
            write_function(t, c['name'] + '::' + m['name'], m, ver(m['ext'] or c['ext']), flags,
                           c['name'], mods)
        t.close('class')
    t.comment('Built-in functions')
    for f in data['functions']:
        used.update(('', f['name'], i) for i in range(len(f['params'])))
        write_function(t, f['name'], f, ver(f['ext']), flags)
    unused = [k for k in flags if k not in used]
    if unused:
        sys.exit('flags for parameters no function has: %s' % unused)
    t.comment('Global constants, by extension')
    ext = None
    for k in sorted(data['constants'], key=lambda k: (k['ext'], k['name'])):
        if k['ext'] != ext:
            ext = k['ext']
            t.comment('ext/' + ext)
        t.empty('const', ('name', k['name']))
    t.comment('Predefined variables; the keys of _SERVER from php -S and RFC 3875')
    for name, typ in SUPERGLOBALS:
        if name == '_SERVER':
            t.open('variable', ('name', name), ('type', typ))
            for k in keys:
                t.empty('item', ('name', k))
            t.close('variable')
        else:
            t.empty('variable', ('name', name), ('type', typ))
    t.write(path)


def docblock_tags(unpacked):
    """The tag names of ReflectionDocBlock's standard tag map, in the map's order."""
    base = os.path.join(unpacked, 'usr', 'share', 'php', 'phpDocumentor', 'Reflection')
    if not os.path.exists(os.path.join(base, 'DocBlock', 'StandardTagFactory.php')):
        sys.exit('no StandardTagFactory.php below ' + base)
    code = r'''<?php
spl_autoload_register(function ($c) {
    $p = %s . '/' . str_replace('\\', '/', substr($c, strlen('phpDocumentor\\Reflection\\'))) . '.php';
    if (strncmp($c, 'phpDocumentor\\Reflection\\', 25) === 0 && is_file($p)) require $p;
});
$r = new ReflectionClass('phpDocumentor\\Reflection\\DocBlock\\StandardTagFactory');
echo implode("\n", array_keys($r->getDefaultProperties()['tagHandlerMappings'])), "\n";
''' % json.dumps(base)
    tags = php_output(code).split()
    if 'param' not in tags or 'return' not in tags:
        sys.exit('unexpected tag map: %s' % tags)
    return tags


def write_phpdoc_ac(tags, path):
    t = Table('gen_php_tables.py')
    for name in tags:
        t.empty('el', ('name', name))
    t.write(path)


def reflect_php82(unpacked):
    """The Reflection dump of php-cli with the unpacked extensions; stops unless it is PHP 8.2."""
    args, env = php_setup(unpacked)
    data = reflect(args, env)
    if not data['php'].startswith('8.2.'):
        sys.exit('php-cli is %s; the tables are made from PHP 8.2' % data['php'])
    return data


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    unpacked = argv[1]
    require_package(unpacked, 'php-phpdocumentor-reflection-docblock', '5.3.0')
    data = reflect_php82(unpacked)
    keys = server_keys()
    out = os.path.join(ROOT, 'Data')
    write_php_ac(data, keys, os.path.join(out, 'php_ac.xml'))
    write_phpdoc_ac(docblock_tags(unpacked), os.path.join(out, 'phpdoc_ac.xml'))


if __name__ == '__main__':
    sys.exit(main(sys.argv))
