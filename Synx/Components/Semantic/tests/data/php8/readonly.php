<?php
// Read-only properties (PHP 8.1) and classes (PHP 8.2), promoted constructor parameters, and a
// function named readonly, as PHP still allows one.
readonly class Point
{
    public function __construct(public int $x, public int $y = 0)
    {
    }

    public function withX(int $x): static
    {
        return new static($x, $this->y);
    }
}

final readonly class Money
{
    public const CURRENCY = 'EUR';

    public function __construct(public string $amount) {}
}

class User
{
    public readonly int $id;
    protected readonly ?string $email;

    public function __construct(int $id, public readonly string $name, readonly array $roles = [])
    {
        $this->id = $id;
    }
}

abstract readonly class Shape
{
    abstract public function area(): float;
}

function readonly($readonly_value, $current = true, $display = true)
{
    return $readonly_value === $current ? ' readonly' : '';
}

echo readonly(true), (new Point(1))->withX(2)->x;
