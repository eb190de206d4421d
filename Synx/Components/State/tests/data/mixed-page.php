<?php
/**
 * A page template: a list of posts with their comments.
 *
 * @param \Shop\Catalog\Item $item The item shown.
 * @return string|null
 * @property Title $title
 */
declare(strict_types=1);

namespace Shop\Pages;

require_once __DIR__ . '/bootstrap.php';

interface Renderer
{
    public function render(array $rows): string;
}

abstract class Page extends Base implements Renderer
{
    var $title;
    private static $count = 0;

    public function __construct(private Catalog $catalog)
    {
        self::$count++;
        $this->title = "Items of {$catalog->name} ({$catalog->rows[0]['id']})";
    }

    function &rows(): array
    {
        return $this->catalog->rows;
    }
}

$total = 0;
foreach ($items as $key => $item) {
    $total += $item['price'] * $item["count"]; // sum ?> still code? no: PHP ends here
?>
<!DOCTYPE html>
<html lang="<?= $lang ?>">
<head>
  <title><?php echo htmlspecialchars($title, ENT_QUOTES); ?></title>
  <style>
    body { color: <?php echo $color; ?>; margin: 0 }
    .item:hover { background: #eee; }
  </style>
  <script>
    var total = <?php echo json_encode($total); ?>;
    function show(id) { return document.getElementById(id); }
  </script>
</head>
<body class='page <?php echo $class ?>' style="border: <?= $border ?>px solid">
<?php if ($total > 0 && !empty($items)): ?>
  <ul>
  <?php foreach ($items as $i => $item): ?>
    <li id="item-<?= $i ?>" onclick="javascript:show('item-<?= $i ?>')"><?= $item['name'] ?></li>
  <?php endforeach; ?>
  </ul>
<?php else: ?>
  <p>No items &amp; nothing to show.</p>
<?php endif;
# a hash comment
$sql = <<<SQL
SELECT * FROM items WHERE id = $id
  AND name <> 'x'
SQL;
$raw = <<<'RAW'
  <?php not code ?> {$x}
  RAW;
$msg = sprintf('%s: %d', "Total \"items\"", $total) . PHP_EOL;
/* a block comment ?> with a closer **/
print $msg;
?>
<footer><a href="/?p=<?php echo (int) $page; ?>&amp;x=1">next</a></footer>
</body>
</html>
