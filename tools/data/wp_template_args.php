<?php
// Facts about the string arguments of the functions outside classes in the PHP files named on the
// command line, read with PHP's own tokenizer (token_get_all: the files are only tokenised, never
// included or run). Prints one JSON object, function name -> {
//   "first":  the first parameter's name,
//   "query":  [[key, value], ...] of the array literal its first parameter is merged with
//             through wp_parse_args (given there, or assigned to the variable given there);
//             value: a string, an integer, true or false, or null for anything else,
//   "cases":  the string cases of a switch over its first parameter, in order,
//   "passes": the functions a body of one statement calls with its first parameter as their
//             first argument }.
// Used by gen_blogstead_tables.py.

function significant(array $tokens): array
{
    $out = [];
    foreach ($tokens as $t) {
        if (is_array($t) && in_array($t[0], [T_WHITESPACE, T_COMMENT, T_DOC_COMMENT], true)) {
            continue;
        }
        $out[] = $t;
    }
    return $out;
}

function is_tok($t, $kind, $text = null): bool
{
    if (is_array($t)) {
        return $t[0] === $kind && ($text === null || strcasecmp($t[1], $text) === 0);
    }
    return $kind === null && $t === $text;
}

function text($t): string
{
    return is_array($t) ? $t[1] : $t;
}

// The index of the token that closes the bracket opened at $i.
function closing(array $toks, int $i): int
{
    $depth = 0;
    for ($n = $i, $count = count($toks); $n < $count; ++$n) {
        $s = text($toks[$n]);
        if (!is_array($toks[$n]) && ($s === '(' || $s === '[' || $s === '{')) {
            ++$depth;
        } elseif (is_array($toks[$n]) && in_array($toks[$n][0], [T_CURLY_OPEN, T_DOLLAR_OPEN_CURLY_BRACES, T_ATTRIBUTE], true)) {
            ++$depth;
        } elseif (!is_array($toks[$n]) && ($s === ')' || $s === ']' || $s === '}')) {
            if (--$depth === 0) {
                return $n;
            }
        }
    }
    return count($toks) - 1;
}

function unquote(string $s): string
{
    $q = $s[0];
    $body = substr($s, 1, -1);
    return $q === "'" ? str_replace(["\\'", '\\\\'], ["'", '\\'], $body) : stripcslashes($body);
}

// The key => value pairs of the array literal whose "array(" or "[" stands at $i.
function literal(array $toks, int $i): ?array
{
    if (is_tok($toks[$i], T_ARRAY) && text($toks[$i + 1] ?? '') === '(') {
        $open = $i + 1;
    } elseif (!is_array($toks[$i]) && $toks[$i] === '[') {
        $open = $i;
    } else {
        return null;
    }
    $close = closing($toks, $open);
    $pairs = [];
    for ($n = $open + 1; $n < $close; ++$n) {
        if (is_tok($toks[$n], T_CONSTANT_ENCAPSED_STRING) && is_tok($toks[$n + 1], T_DOUBLE_ARROW)) {
            $key = unquote($toks[$n][1]);
            $v = $toks[$n + 2];
            $after = text($toks[$n + 3] ?? '');
            $value = null;
            if ($after === ',' || $n + 3 === $close) {
                if (is_tok($v, T_CONSTANT_ENCAPSED_STRING)) {
                    $value = unquote($v[1]);
                } elseif (is_tok($v, T_LNUMBER)) {
                    $value = (int) $v[1];
                } elseif (is_tok($v, T_STRING, 'true')) {
                    $value = true;
                } elseif (is_tok($v, T_STRING, 'false')) {
                    $value = false;
                }
            }
            $pairs[] = [$key, $value];
            $n += 2;
        } elseif (!is_array($toks[$n]) && in_array($toks[$n], ['(', '['], true)) {
            // A nested array's keys are not the function's.
            $n = closing($toks, $n);
        } elseif (is_tok($toks[$n], T_ARRAY)) {
            $n = closing($toks, $n + 1);
        }
    }
    return $pairs;
}

function facts(array $toks, int $from, int $to, string $first): array
{
    $query = null;
    $cases = [];
    $passes = [];
    $assigned = [];
    // A body of one statement (bloginfo's "echo get_bloginfo( $show, 'display' );") hands its
    // argument on; a longer one may do anything with it first.
    $statements = 0;
    for ($n = $from; $n < $to; ++$n) {
        if (!is_array($toks[$n]) && in_array($toks[$n], ['(', '[', '{'], true)) {
            $n = closing($toks, $n);
        } elseif (text($toks[$n]) === ';') {
            ++$statements;
        }
    }
    $sole = $statements === 1;
    for ($n = $from; $n < $to; ++$n) {
        $t = $toks[$n];
        // $name = array( ... ) anywhere in the body: a literal wp_parse_args may be given by name.
        if (is_tok($t, T_VARIABLE) && text($toks[$n + 1]) === '=' && ($pairs = literal($toks, $n + 2)) !== null) {
            $assigned[$t[1]] = $assigned[$t[1]] ?? $pairs;
        }
        if (is_tok($t, T_STRING) && text($toks[$n + 1] ?? '') === '(' && is_tok($toks[$n + 2] ?? '', T_VARIABLE, $first)) {
            $next = text($toks[$n + 3] ?? '');
            $callee = strtolower($t[1]);
            if ($callee === 'wp_parse_args' && $next === ',' && $query === null) {
                $arg = $toks[$n + 4];
                if (is_tok($arg, T_VARIABLE)) {
                    $query = $assigned[$arg[1]] ?? null;
                } else {
                    $query = literal($toks, $n + 4);
                }
            } elseif (($next === ',' || $next === ')') && $sole) {
                $passes[] = $callee;
            }
        }
        if (is_tok($t, T_SWITCH) && text($toks[$n + 1]) === '(' && is_tok($toks[$n + 2], T_VARIABLE, $first)
            && text($toks[$n + 3]) === ')' && text($toks[$n + 4]) === '{') {
            $end = closing($toks, $n + 4);
            for ($c = $n + 5; $c < $end; ++$c) {
                if (!is_array($toks[$c]) && in_array($toks[$c], ['(', '[', '{'], true)) {
                    // Only the switch's own cases.
                    $c = closing($toks, $c);
                } elseif (is_tok($toks[$c], T_CASE) && is_tok($toks[$c + 1], T_CONSTANT_ENCAPSED_STRING)) {
                    $word = unquote($toks[$c + 1][1]);
                    if (!in_array($word, $cases, true)) {
                        $cases[] = $word;
                    }
                }
            }
        }
    }
    return ['first' => $first, 'query' => $query, 'cases' => $cases, 'passes' => array_values(array_unique($passes))];
}

$result = [];
foreach (array_slice($argv, 1) as $file) {
    $toks = significant(token_get_all(file_get_contents($file)));
    $count = count($toks);
    for ($i = 0; $i < $count; ++$i) {
        // Classes, interfaces and traits are stepped over whole: their methods are not functions.
        if (is_tok($toks[$i], T_CLASS) || is_tok($toks[$i], T_INTERFACE) || is_tok($toks[$i], T_TRAIT)) {
            if ($i > 0 && is_tok($toks[$i - 1], T_DOUBLE_COLON)) {
                continue;
            }
            for ($b = $i; $b < $count && text($toks[$b]) !== '{'; ++$b) {
            }
            $i = closing($toks, $b);
            continue;
        }
        if (!is_tok($toks[$i], T_FUNCTION)) {
            continue;
        }
        $nameAt = $i + 1;
        if (text($toks[$nameAt]) === '&') {
            ++$nameAt;
        }
        if (!is_tok($toks[$nameAt], T_STRING) || text($toks[$nameAt + 1]) !== '(') {
            continue;
        }
        $name = strtolower($toks[$nameAt][1]);
        $paramsEnd = closing($toks, $nameAt + 1);
        $first = null;
        for ($p = $nameAt + 2; $p < $paramsEnd; ++$p) {
            if (is_tok($toks[$p], T_VARIABLE)) {
                $first = $toks[$p][1];
                break;
            }
        }
        for ($b = $paramsEnd; $b < $count && text($toks[$b]) !== '{' && text($toks[$b]) !== ';'; ++$b) {
        }
        if ($b >= $count || text($toks[$b]) === ';') {
            continue;
        }
        $end = closing($toks, $b);
        if ($first !== null && !isset($result[$name])) {
            $result[$name] = facts($toks, $b + 1, $end, $first);
        }
        $i = $end;
    }
}
ksort($result, SORT_STRING);
echo json_encode($result, JSON_UNESCAPED_SLASHES | JSON_UNESCAPED_UNICODE), "\n";
