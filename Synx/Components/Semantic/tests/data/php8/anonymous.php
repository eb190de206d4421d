<?php
// Anonymous classes (PHP 7 to 8.2): their members belong to no class a name reaches, neither to
// the class nor to the function around them.
interface Logger
{
    public function log(string $message): void;
}

abstract class Base
{
    public function __construct(protected array $options = [])
    {
    }
}

class Factory
{
    public function logger(string $prefix): Logger
    {
        return new class($prefix, ['level' => fn($x) => $x * 2]) extends Base implements Logger {
            const LEVEL = 'info';

            public function __construct(private string $prefix, array $options)
            {
                parent::__construct($options);
            }

            public function log(string $message): void
            {
                echo $this->prefix, $message;
            }
        };
    }

    public function nested(): object
    {
        return new class {
            public function inner(): object
            {
                return new class() {
                    public function innermost(): int { return 1; }
                };
            }
        };
    }

    public function afterTheAnonymousClasses(): void
    {
        $handler = new class(function () { return [1, 2]; }) {
            public function __construct(private \Closure $f) {}
            public function run(): array { return ($this->f)(); }
        };
        $handler->run();
    }
}

function makeCounter(): object
{
    return new #[\AllowDynamicProperties] class {
        public int $n = 0;
        public function next(): int { return ++$this->n; }
    };
}

$top = new class implements Logger {
    public function log(string $message): void {}
};
$top->log(Factory::class);
