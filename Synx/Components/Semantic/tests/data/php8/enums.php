<?php
// Enumerations (PHP 8.1): pure and backed, cases, constants, methods, static methods, interfaces
// and traits, case names that are keywords.
declare(strict_types=1);

interface HasColor
{
    public function color(): string;
}

trait Labels
{
    public function label(): string
    {
        return ucfirst(strtolower($this->name));
    }
}

enum Status
{
    case Active;
    case Inactive;
    case Default;

    public function isActive(): bool
    {
        return $this === self::Active;
    }
}

enum Suit: string implements HasColor, \JsonSerializable
{
    use Labels;

    case Hearts = 'H';
    case Diamonds = 'D';
    case Clubs = 'C';
    case Spades = 'S';

    const Wild = self::Spades;
    public const RED = [self::Hearts, self::Diamonds];

    public function color(): string
    {
        return match ($this) {
            self::Hearts, self::Diamonds => 'Red',
            self::Clubs, self::Spades => 'Black',
        };
    }

    public static function fromChar(string $c): self
    {
        return self::from($c);
    }

    public function jsonSerialize(): mixed
    {
        return $this->value;
    }
}

enum Level : int
{
    case Low = 1 << 0;
    case High = 1 << 1;
    case List = 4;

    public static function max(): self { return self::List; }
}

function describe(Suit $suit): string
{
    return $suit->label() . ' of ' . $suit->color() . ' ' . Suit::Wild->name . Suit::class;
}

$enum = Status::Active;
echo describe(Suit::fromChar('H')), $enum->name;
