<?php

declare(strict_types=1);

namespace Acme\Billing;

use Acme\Billing\Contracts\InvoiceRepository;
use Acme\Billing\Events\{InvoicePaid, InvoiceVoided};
use Closure;
use InvalidArgumentException;

use function array_filter;
use function array_map;
use function sprintf;

use const PHP_EOL;

/**
 * The states an invoice passes through.
 *
 * @example
 *     $status = Status::from('paid');
 *     if ($status->isFinal()) {
 *         archive($invoice);
 *     }
 */
enum Status: string
{
    case Draft = 'draft';
    case Sent = 'sent';
    case Paid = 'paid';
    case Void = 'void';

    public function isFinal(): bool
    {
        return match ($this) {
            self::Paid, self::Void => true,
            default => false,
        };
    }

    public function label(): string
    {
        return ucfirst($this->value);
    }
}

interface HasTotal
{
    public function total(): int;
}

trait Timestamps
{
    protected ?\DateTimeImmutable $createdAt = null;

    public function touch(): void
    {
        $this->createdAt = new \DateTimeImmutable();
    }
}

#[\Attribute(\Attribute::TARGET_CLASS)]
final class Entity
{
    public function __construct(public string $table)
    {
    }
}

/**
 * One invoice with its lines.
 */
#[Entity('invoices')]
final class Invoice implements HasTotal, \JsonSerializable
{
    use Timestamps;

    public const CURRENCY = 'EUR';
    private const MAX_LINES = 100;

    /** @var array<int, array{sku: string, qty: int, price: int}> */
    private array $lines = [];

    private static int $count = 0;

    public function __construct(
        private readonly string $number,
        private Status $status = Status::Draft,
        protected ?string $note = null,
    ) {
        self::$count++;
    }

    public function addLine(string $sku, int $qty, int $price): static
    {
        if ($qty <= 0) {
            throw new InvalidArgumentException(sprintf('Bad quantity %d for %s', $qty, $sku));
        } elseif (count($this->lines) >= self::MAX_LINES) {
            throw new \OverflowException('Too many lines');
        } else {
            $this->lines[] = ['sku' => $sku, 'qty' => $qty, 'price' => $price];
        }

        return $this;
    }

    public function total(): int
    {
        $total = 0;
        foreach ($this->lines as $index => $line) {
            $total += $line['qty'] * $line['price'];
        }

        for ($i = 0; $i < count($this->lines); $i++) {
            $total -= $this->discountFor($i);
        }

        return max(0, $total);
    }

    private function discountFor(int $index): int
    {
        $line = $this->lines[$index] ?? null;
        if ($line === null) {
            return 0;
        }

        switch ($line['sku'][0]) {
            case 'A':
                return (int) ($line['price'] * 0.1);
            case 'B':
            case 'C':
                return 5;
            default:
                return 0;
        }
    }

    public function status(): Status
    {
        return $this->status;
    }

    public function pay(InvoiceRepository $repository, ?Closure $notify = null): void
    {
        if ($this->status->isFinal()) {
            return;
        }

        $this->status = Status::Paid;
        try {
            $repository->save($this);
        } catch (\RuntimeException | \LogicException $e) {
            $this->status = Status::Sent;
            throw $e;
        } finally {
            $notify?->__invoke(new InvoicePaid($this->number));
        }
    }

    public function void(): void
    {
        $this->status = Status::Void;
        $event = new InvoiceVoided($this->number);
        unset($event);
    }

    public function jsonSerialize(): mixed
    {
        return [
            'number' => $this->number,
            'status' => $this->status->value,
            'lines' => array_map(
                static fn(array $line): array => $line + ['total' => $line['qty'] * $line['price']],
                $this->lines
            ),
            'note' => $this->note ?? '',
        ];
    }
}

abstract class Report
{
    abstract protected function rows(): iterable;

    public function render(): string
    {
        $out = '';
        foreach ($this->rows() as $row) {
            $out .= implode("\t", $row) . PHP_EOL;
        }

        return $out;
    }
}

final class OverdueReport extends Report
{
    /**
     * @param list<Invoice> $invoices
     */
    public function __construct(private array $invoices, private int $days = 30)
    {
    }

    protected function rows(): iterable
    {
        $open = array_filter(
            $this->invoices,
            function (Invoice $invoice) use (&$count): bool {
                $count = ($count ?? 0) + 1;

                return !$invoice->status()->isFinal();
            }
        );

        foreach ($open as $invoice) {
            yield [$invoice->jsonSerialize()['number'], (string) $invoice->total()];
        }
    }
}

function format_amount(int $cents, string $currency = Invoice::CURRENCY): string
{
    $sign = $cents < 0 ? '-' : '';
    $cents = abs($cents);

    return sprintf('%s%d.%02d %s', $sign, intdiv($cents, 100), $cents % 100, $currency);
}

function retry(callable $action, int $times = 3): mixed
{
    $attempt = 0;
    do {
        try {
            return $action();
        } catch (\Throwable $e) {
            $attempt++;
        }
    } while ($attempt < $times);

    while (true) {
        break;
    }

    throw new \RuntimeException('Gave up after ' . $times . ' attempts');
}

$handler = new class implements HasTotal {
    public function total(): int
    {
        return -1;
    }
};

$double = fn(int $x): int => $x * 2;
$compose = static function (callable ...$steps): Closure {
    return static function ($value) use ($steps) {
        foreach ($steps as $step) {
            $value = $step($value);
        }

        return $value;
    };
};

$result = match (true) {
    $handler->total() < 0 => 'negative',
    $handler->total() === 0 => 'zero',
    default => 'positive',
};

$matrix = [
    [1, 2, 3],
    [4, 5, 6],
];

$config = [
    'name' => 'billing',
    'retries' => 3,
    'nested' => [
        'enabled' => true,
        'level' => -2,
    ],
];

if (isset($config['name']) && $config['retries'] > 0 || !empty($matrix)) {
    $label = $config['name'] . ':' . $result;
} elseif ($double(2) !== 4) {
    $label = null;
} else {
    $label = 'none';
}

$total = $compose($double, $double)(3);
$message = <<<EOT
    Invoice total: {$total}
      indented line
    EOT;

/*
 * A block comment with its own stars,
 * kept as written.
 */
echo $label, $message, PHP_EOL;
