<?php
class Box { public $items = []; protected $label = "box"; private $n = 3; }
function show(array $list, Box $box) {
    $count = count($list);
    return $count;
}
$list = ["one" => 1, "два" => 2.5, 3 => [true, null]];
$list["self"] = &$list;
$box = new Box();
$box->items[] = $box;
$text = "caf\xE9";
show($list, $box);
echo "done\n";
