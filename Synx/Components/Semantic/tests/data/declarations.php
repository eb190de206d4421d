<?php
// Every declaration PHP itself reads in the PHP files named on the command line, or in the
// folders named there (every *.php file below them), by PHP's own tokenizer: one line per
// declaration, "kind<TAB>owner<TAB>name<TAB>file<TAB>line", kinds class, interface, trait, enum,
// function, method, const, case, define and property. The owner of a method, a constant, a case or a
// property is its class,
// interface, trait or enum; functions, class-like declarations and constants of the file's top
// level have none, nor has a constant that a define() with a literal name declares in the file's
// own code ("define", outside every function: a body may never run). A function declared in another function's body (or a closure's) is a function
// of its own with no owner, as running the body makes it. An anonymous class and all it holds
// are no declaration of a name. Lines count from 1: a class-like declaration's or a function's
// is that of its keyword, a constant's, a case's or a property's that of its name. A property is a
// variable directly in a class body, or a constructor's parameter with a modifier before it
// ("public", "protected", "private", "readonly"), as PHP promotes it; its name without the "$".
//
// A file PHP cannot parse is read without the parser's help (its tokens as they come) and named
// on the standard error.

const NAME = '/^[A-Za-z_\x80-\xff][A-Za-z0-9_\x80-\xff]*$/';

function significant(array $tokens, int $i): int
{
    $n = count($tokens);
    while ($i < $n && is_array($tokens[$i]) &&
           in_array($tokens[$i][0], [T_WHITESPACE, T_COMMENT, T_DOC_COMMENT], true))
        ++$i;
    return $i;
}

function text($token): string
{
    return is_array($token) ? $token[1] : $token;
}

function line(array $tokens, int $i): int
{
    // A one-character token has no line of its own: the next one with a line tells it.
    for ($n = count($tokens); $i < $n; ++$i)
        if (is_array($tokens[$i]))
            return $tokens[$i][2];
    return 0;
}

function emit(string $kind, string $owner, string $name, string $file, int $line): void
{
    echo $kind, "\t", $owner, "\t", $name, "\t", $file, "\t", $line, "\n";
}

function declarations(string $file): void
{
    $code = file_get_contents($file);
    if ($code === false)
        return;
    try {
        $tokens = token_get_all($code, TOKEN_PARSE);
    } catch (ParseError $e) {
        fwrite(STDERR, "$file: " . $e->getMessage() . " (line " . $e->getLine() . ")\n");
        $tokens = token_get_all($code);
    }
    // The scopes open here, innermost last: kind (class, anonymous, function), name, and the
    // brace depth inside its body (null until its "{" comes).
    $scopes = [];
    $depth = 0;
    $n = count($tokens);
    $prev = null;
    for ($i = 0; $i < $n; ++$i) {
        $t = $tokens[$i];
        $id = is_array($t) ? $t[0] : null;
        if ($id === T_WHITESPACE || $id === T_COMMENT || $id === T_DOC_COMMENT)
            continue;
        $s = text($t);
        $top = $scopes ? $scopes[count($scopes) - 1] : null;
        $inAnonymous = false;
        foreach ($scopes as $scope)
            $inAnonymous = $inAnonymous || $scope['kind'] === 'anonymous';
        // Directly in a class body: its members.
        $class = $top && $top['kind'] === 'class' && $top['depth'] === $depth ? $top : null;
        if ($top && $top['kind'] === 'function' && $top['depth'] === null && ($top['constructorOf'] ?? '') !== '') {
            // A constructor's parameter list, up to its body: a parameter with a modifier is a
            // property of the class too.
            $k = count($scopes) - 1;
            if ($s === '(' || $s === '[')
                ++$scopes[$k]['nesting'];
            elseif ($s === ')' || $s === ']')
                --$scopes[$k]['nesting'];
            elseif ($scopes[$k]['nesting'] === 1) {
                if ($s === ',')
                    $scopes[$k]['modifier'] = false;
                elseif (in_array($id, [T_PUBLIC, T_PROTECTED, T_PRIVATE, T_READONLY], true))
                    $scopes[$k]['modifier'] = true;
                elseif ($id === T_VARIABLE && $scopes[$k]['modifier'] && !$inAnonymous)
                    emit('property', $top['constructorOf'], substr($s, 1), $file, $t[2]);
            }
        }
        if ($class && $id === T_VARIABLE && !$inAnonymous)
            emit('property', $class['name'], substr($s, 1), $file, $t[2]);
        if ($s === '{' || $id === T_CURLY_OPEN || $id === T_DOLLAR_OPEN_CURLY_BRACES) {
            ++$depth;
            if ($s === '{' && $top && $top['depth'] === null)
                $scopes[count($scopes) - 1]['depth'] = $depth;
        } elseif ($s === '}') {
            if ($top && $top['depth'] === $depth)
                array_pop($scopes);
            --$depth;
        } elseif ($s === ';' && $top && $top['depth'] === null && $top['kind'] === 'function') {
            // An abstract method, or one of an interface.
            array_pop($scopes);
        } elseif ($id === T_USE && !$class && ($prev === null || text($prev) !== ')')) {
            // "use Name;", "use function name;", "use const NAME;" name what is declared elsewhere
            // (a closure's "use (...)" follows its parameters' ")").
            while ($i < $n && text($tokens[$i]) !== ';')
                ++$i;
        } elseif (in_array($id, [T_CLASS, T_INTERFACE, T_TRAIT, T_ENUM], true) &&
                  !($prev && is_array($prev) && $prev[0] === T_DOUBLE_COLON)) {
            $j = significant($tokens, $i + 1);
            $next = $j < $n ? $tokens[$j] : null;
            if ($prev && is_array($prev) && $prev[0] === T_NEW || !$next || !preg_match(NAME, text($next))) {
                $scopes[] = ['kind' => 'anonymous', 'name' => '', 'depth' => null];
            } else {
                $kind = [T_CLASS => 'class', T_INTERFACE => 'interface', T_TRAIT => 'trait', T_ENUM => 'enum'][$id];
                if (!$inAnonymous)
                    emit($kind, '', text($next), $file, $t[2]);
                $scopes[] = ['kind' => 'class', 'name' => text($next), 'depth' => null];
                $i = $j;
            }
        } elseif ($id === T_FUNCTION) {
            $j = significant($tokens, $i + 1);
            if ($j < $n && text($tokens[$j]) === '&')
                $j = significant($tokens, $j + 1);
            $next = $j < $n ? $tokens[$j] : null;
            $constructorOf = '';
            if ($next && $next !== '(' && preg_match(NAME, text($next))) {
                if (!$inAnonymous)
                    emit($class ? 'method' : 'function', $class ? $class['name'] : '', text($next), $file, $t[2]);
                if ($class && strtolower(text($next)) === '__construct')
                    $constructorOf = $class['name'];
                $i = $j;
            }
            $scopes[] = ['kind' => 'function', 'name' => '', 'depth' => null, 'constructorOf' => $constructorOf,
                         'nesting' => 0, 'modifier' => false];
        } elseif ($id === T_STRING && strtolower($s) === 'define' && !$top &&
                  !($prev && is_array($prev) && in_array($prev[0], [T_OBJECT_OPERATOR, T_NULLSAFE_OBJECT_OPERATOR,
                                                                     T_DOUBLE_COLON, T_NEW, T_FUNCTION], true))) {
            // define('NAME', value) in the file's own code (not in a body that may never run).
            $j = significant($tokens, $i + 1);
            $k = $j < $n && text($tokens[$j]) === '(' ? significant($tokens, $j + 1) : $n;
            if ($k < $n && is_array($tokens[$k]) && $tokens[$k][0] === T_CONSTANT_ENCAPSED_STRING && !$inAnonymous)
                emit('define', '', stripcslashes(substr($tokens[$k][1], 1, -1)), $file, $tokens[$k][2]);
        } elseif (($id === T_CONST || $id === T_CASE) && ($class || !$top)) {
            // "const A = 1, B = 2;": each name before its "=", outside brackets.
            $nesting = 0;
            $expectName = true;
            for ($j = $i + 1; $j < $n; ++$j) {
                $u = $tokens[$j];
                $us = text($u);
                if (is_array($u) && in_array($u[0], [T_WHITESPACE, T_COMMENT, T_DOC_COMMENT], true))
                    continue;
                if ($us === ';' || ($id === T_CASE && $us === ':'))
                    break;
                if ($us === '(' || $us === '[' || $us === '{')
                    ++$nesting;
                elseif ($us === ')' || $us === ']' || $us === '}')
                    --$nesting;
                elseif ($us === ',' && $nesting === 0)
                    $expectName = true;
                elseif ($expectName && preg_match(NAME, $us)) {
                    $k = significant($tokens, $j + 1);
                    // A typed constant names its type first.
                    if ($k < $n && preg_match(NAME, text($tokens[$k])))
                        continue;
                    if (!$inAnonymous)
                        emit($id === T_CASE ? 'case' : 'const', $class ? $class['name'] : '', $us, $file, $u[2]);
                    $expectName = false;
                }
            }
            $i = $j - 1;
            $t = $tokens[$i];
        }
        $prev = $t;
    }
}

$files = [];
foreach (array_slice($argv, 1) as $arg) {
    if (is_dir($arg)) {
        $it = new RecursiveIteratorIterator(new RecursiveDirectoryIterator($arg, FilesystemIterator::SKIP_DOTS));
        foreach ($it as $f)
            if ($f->isFile() && substr($f->getFilename(), -4) === '.php')
                $files[] = $f->getPathname();
    } else
        $files[] = $arg;
}
sort($files);
foreach ($files as $f)
    declarations($f);
