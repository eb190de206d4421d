<?php
// PHP 8.0 to 8.2 syntax around plain declarations: attributes, constructor promotion, union,
// intersection and DNF types, match, the nullsafe operator, named arguments, static and never
// return types, new in initializers, first-class callables, strings with braces.
namespace App\Http;

const VERSION = '1.0', RELEASED = true;

use Attribute;

#[Attribute(Attribute::TARGET_CLASS | Attribute::TARGET_METHOD)]
final class Route
{
    public function __construct(
        public string $path,
        public array $methods = ['GET'],
        public ?string $name = null,
    ) {
    }
}

interface Renderable
{
    const FORMAT = 'html';

    public function render(): string;
}

interface Countable2 extends \Countable, Renderable
{
}

#[Route('/users/{id}', methods: ['GET', 'HEAD'])]
class Controller implements Renderable
{
    private const CACHE_KEY = "users:{id}";

    public function __construct(private Logger $logger = new NullLogger())
    {
    }

    #[Route(path: '/show')]
    public function show(int|string $id, (Countable&Renderable)|null $extra = null): static|null
    {
        $name = $this->logger?->name() ?? "{$id}";
        $text = "id {$id} and ${name}";
        $len = strlen(...);
        $result = match (true) {
            $id > 0 => $len($text),
            default => throw new \InvalidArgumentException(message: 'bad'),
        };
        return $result ? $this : null;
    }

    public function render(): string
    {
        return <<<HTML
            <div>{$this->show(1)}</div>
            HTML;
    }

    public function fail(): never
    {
        throw new \RuntimeException();
    }
}

class NullLogger extends Logger {}

abstract class Logger
{
    abstract public function name(): string;

    public static function make(): static { return new static(); }
}
