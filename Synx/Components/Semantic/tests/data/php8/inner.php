<?php
// Functions declared in the body of another function, a method or a closure (PHP makes them
// global once the body runs), among closures, arrow functions and imported names.
namespace Inner;

use function strlen;
use function Other\{helper, other};
use const PHP_EOL;

function outer(array $items)
{
    $filter = function ($item) use ($items) {
        function fromClosure($x)
        {
            return $x;
        }
        return in_array($item, $items, true);
    };

    function inner_one($a)
    {
        function inner_of_inner()
        {
            return 2;
        }
        return $a;
    }

    if (!function_exists('inner_two')) {
        function inner_two(&$ref): ?string
        {
            return null;
        }
    }

    function &inner_by_reference(array &$a)
    {
        return $a;
    }

    $double = fn($x) => $x * 2;
    return array_map($double, array_filter($items, $filter));
}

class Exporter
{
    public function export(): void
    {
        function exporter_inner(): string
        {
            return 'x';
        }

        $cb = static function () {
            return 1;
        };
    }

    public function after(): void {}
}

if (!function_exists('conditional_top')) {
    function conditional_top()
    {
        function conditional_inner()
        {
        }
    }
}
