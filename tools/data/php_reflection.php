<?php
// Dumps what this php-cli knows about its built-in definitions as JSON on standard output,
// for tools/data/gen_php_tables.py: internal classes and interfaces, functions with their
// parameters, global constants by extension. Only Reflection and get_defined_constants are
// asked; nothing here is typed in by hand.

function type_text(?ReflectionType $t): string
{
    if ($t === null) return '';
    // The string form spells unions, intersections and nullable types as PHP declares them.
    return (string)$t;
}

function default_text(ReflectionParameter $p): ?string
{
    if (!$p->isDefaultValueAvailable()) return $p->isOptional() ? '' : null;
    // Reflection's own text of the parameter keeps a default as the declaration writes it
    // ("ENT_QUOTES | ENT_SUBSTITUTE | ENT_HTML401" rather than 11).
    if (preg_match('/ = (.*) \]$/s', (string)$p, $m)) return $m[1];
    try {
        if ($p->isDefaultValueConstant()) return $p->getDefaultValueConstantName();
        $v = $p->getDefaultValue();
    } catch (Throwable $e) {
        return '';
    }
    if ($v === null) return 'null';
    if (is_bool($v)) return $v ? 'true' : 'false';
    if (is_array($v)) return $v === [] ? '[]' : '[...]';
    if (is_string($v)) return "'" . addcslashes($v, "'\\\0..\37") . "'";
    return var_export($v, true);
}

function function_data(ReflectionFunctionAbstract $f): array
{
    $params = [];
    foreach ($f->getParameters() as $p) {
        $params[] = [
            'name' => $p->getName(),
            'type' => type_text($p->getType()),
            'default' => default_text($p),
            'optional' => $p->isOptional(),
            'variadic' => $p->isVariadic(),
            'byref' => $p->isPassedByReference(),
        ];
    }
    $ret = type_text($f->getReturnType());
    $tentative = false;
    if ($ret === '' && $f->hasTentativeReturnType()) {
        $ret = type_text($f->getTentativeReturnType());
        $tentative = true;
    }
    return [
        'name' => $f->getName(),
        'ext' => $f->getExtensionName() ?: '',
        'return' => $ret,
        'tentative' => $tentative,
        'deprecated' => $f->isDeprecated(),
        'byref_return' => $f->returnsReference(),
        'required' => $f->getNumberOfRequiredParameters(),
        'params' => $params,
    ];
}

function modifiers(int $m): array
{
    return Reflection::getModifierNames($m);
}

function own_properties(ReflectionClass $rc): array
{
    $props = [];
    foreach ($rc->getProperties(ReflectionProperty::IS_PUBLIC | ReflectionProperty::IS_PROTECTED) as $p) {
        if ($p->getDeclaringClass()->getName() !== $rc->getName()) continue;
        $props[] = ['name' => $p->getName(), 'type' => type_text($p->getType()),
                    'modifiers' => modifiers($p->getModifiers())];
    }
    return $props;
}

// A case's "name" (and a backed case's "value") PHP declares on each enumeration, on neither
// UnitEnum nor BackedEnum; only enumerations can implement those, so every value of either
// type has them. They are read from enumerations declared here and given to the interfaces.
enum QmReflectedPure { case A; }
enum QmReflectedString: string { case A = 'a'; }
enum QmReflectedInt: int { case A = 1; }

function case_properties(): array
{
    $unit = own_properties(new ReflectionEnum(QmReflectedPure::class));
    $unitNames = array_column($unit, 'name');
    $backed = [];
    foreach ([QmReflectedString::class, QmReflectedInt::class] as $e) {
        foreach (own_properties(new ReflectionEnum($e)) as $p) {
            if (in_array($p['name'], $unitNames, true)) continue;
            // One property of each backing type: the interface's is their union.
            if (isset($backed[$p['name']])) $backed[$p['name']]['type'] .= '|' . $p['type'];
            else $backed[$p['name']] = $p;
        }
    }
    return ['UnitEnum' => $unit, 'BackedEnum' => array_values($backed)];
}

$extVersions = [];
foreach (get_loaded_extensions() as $e) $extVersions[strtolower($e)] = phpversion($e) ?: '';

$functions = [];
$names = get_defined_functions()['internal'];
sort($names);
foreach ($names as $n) $functions[] = function_data(new ReflectionFunction($n));

$classes = [];
$caseProperties = case_properties();
$all = array_merge(get_declared_classes(), get_declared_interfaces());
sort($all);
foreach ($all as $c) {
    $rc = new ReflectionClass($c);
    if (!$rc->isInternal()) continue;
    // The parents a class names itself: its base class, then the interfaces it adds, without
    // those it has through its base class or through another interface it lists.
    $parent = $rc->getParentClass();
    $inherited = $parent ? $parent->getInterfaceNames() : [];
    $own = array_values(array_diff($rc->getInterfaceNames(), $inherited));
    $implied = [];
    foreach ($own as $i) $implied = array_merge($implied, (new ReflectionClass($i))->getInterfaceNames());
    $own = array_values(array_diff($own, $implied));
    $parents = $parent ? array_merge([$parent->getName()], $own) : $own;

    $props = own_properties($rc);
    $consts = [];
    foreach ($rc->getReflectionConstants(ReflectionClassConstant::IS_PUBLIC) as $k) {
        if ($k->getDeclaringClass()->getName() !== $rc->getName()) continue;
        $consts[] = ['name' => $k->getName(), 'value' => is_scalar($k->getValue()) ? $k->getValue() : null];
    }
    $methods = [];
    foreach ($rc->getMethods(ReflectionMethod::IS_PUBLIC | ReflectionMethod::IS_PROTECTED) as $m) {
        if ($m->getDeclaringClass()->getName() !== $rc->getName()) continue;
        $d = function_data($m);
        $d['modifiers'] = modifiers($m->getModifiers());
        $methods[] = $d;
    }
    $classes[] = [
        'name' => $rc->getName(),
        'ext' => $rc->getExtensionName() ?: '',
        'kind' => $rc->isInterface() ? 'interface' : ($rc->isEnum() ? 'enum' : ($rc->isTrait() ? 'trait' : 'class')),
        'abstract' => $rc->isAbstract() && !$rc->isInterface(),
        'final' => $rc->isFinal(),
        'parents' => $parents,
        'properties' => array_merge($props, $caseProperties[$rc->getName()] ?? []),
        'constants' => $consts,
        'methods' => $methods,
    ];
}

$constants = [];
foreach (get_defined_constants(true) as $ext => $list) {
    if ($ext === 'user') continue;
    foreach ($list as $name => $value)
        $constants[] = ['name' => $name, 'ext' => strtolower($ext),
                        'value' => is_scalar($value) ? $value : null];
}

echo json_encode([
    'php' => PHP_VERSION,
    'extensions' => $extVersions,
    'functions' => $functions,
    'classes' => $classes,
    'constants' => $constants,
], JSON_PRETTY_PRINT | JSON_UNESCAPED_SLASHES | JSON_PARTIAL_OUTPUT_ON_ERROR | JSON_INVALID_UTF8_SUBSTITUTE), "\n";
