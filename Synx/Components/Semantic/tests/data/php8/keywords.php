<?php
// Methods and constants named after keywords (PHP 7 on), and keywords after -> and :: that
// declare nothing.
class Collection
{
    const LIST = 'list';
    const PRINT = 'print', FUNCTION = 'function';
    public const NEW = 'new', DEFAULT = ['a' => 1, 'b' => [2, 3]];

    public function list(): array
    {
        return [];
    }

    public function print(): void
    {
    }

    public static function new(): static
    {
        return new static();
    }

    public function function(): string
    {
        return __FUNCTION__;
    }

    public function class(): string
    {
        return static::class;
    }

    public function include(string $file): void
    {
    }

    public function enum(): string
    {
        return 'enum';
    }

    public function readonly(): bool
    {
        return true;
    }

    protected function match(int $x): int
    {
        return match ($x) { 1 => 2, default => 0 };
    }

    public function use(): self { return $this; }
}

class Caller
{
    public function run(Collection $c, ?object $o): string
    {
        $c->list();
        $c->print();
        $c->function();
        $name = $c->class() . Collection::class . $o?->class . $o::class;
        Collection::new()->include('x');
        $x = $o->function ?? $o->enum ?? $o->trait;
        return $name . Collection::LIST . Collection::FUNCTION;
    }
}

function enum(string $name): string
{
    return $name;
}

echo enum('x'), (new Caller)->run(new Collection, null);
