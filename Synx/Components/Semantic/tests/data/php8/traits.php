<?php
// Traits (PHP 5.4 to 8.2): methods, properties, constants of traits (8.2), abstract and static
// members, a trait using traits, and classes whose "use" settles conflicts.
namespace App\Traits;

trait Greets
{
    public string $greeting = 'Hello';

    public function hello(): string
    {
        return $this->greeting;
    }

    abstract protected function name(): string;
}

trait Counts
{
    public const START = 0;
    private static int $count = self::START;

    public static function increment(): int
    {
        return ++self::$count;
    }

    public function hello(): string
    {
        return 'count ' . self::$count;
    }
}

trait Both
{
    use Greets, Counts {
        Greets::hello insteadof Counts;
        Counts::hello as protected countHello;
        increment as public bump;
    }

    final public function describe(): string
    {
        return $this->hello() . ' ' . $this->countHello();
    }
}

class Person
{
    use Both;
    use Greets, Counts {
        Counts::hello insteadof Greets;
        Greets::hello as private greet;
        name as protected;
    }

    public function __construct(private string $who)
    {
    }

    protected function name(): string
    {
        return $this->who;
    }
}

final class Robot extends Person
{
    use Counts { increment as protected; }

    public function serial(): int
    {
        return static::increment();
    }
}
