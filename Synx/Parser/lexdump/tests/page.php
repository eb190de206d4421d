<p class="<?= $class ?>">Hi</p>
<?php
/**
 * @param int $n
 */
function twice(int $n): int { return $n * 2; } // ?>
<style>b { color: <?php echo "red"; ?> }</style>
<?php echo <<<EOT
Total: {$n}
EOT;
